#pragma once

#include "Base.h"
#include "ExportRHS.h"
#include "Fiches.h"
#include "Groupage.h"
#include "ImportRHS.h"

#include <QString>

#include <functional>
#include <memory>

class LotFichiers;

// The summary service: the one door through which the rest of the program reaches the weekly summaries. A
// caller makes one for one operation, sets its connection strings, calls one member and drops it. Messages
// and questions go through the interlocutor its creator gives.
class Class1
{
public:
    explicit Class1(Groupage::Interlocuteur& interlocuteur);
    Class1(const Class1&) = delete;
    Class1& operator=(const Class1&) = delete;

    // The main database's connection string, used by the service and handed on to the entry form. Not checked.
    void ConnAdo(const QString& sChaine);
    // The connection string handed on to the entry form. Not checked.
    void Connx(const QString& sChaine);
    // The stay and movement given by the stay and movement card.
    void DeclarSM(const TableauSM& sChaine);

    // Opens an entry form on the movement: iMethode 1 on its first free Monday, 2 on the stored summary sKeyRhs
    // (its week then its presence days). Each step that fails is skipped and the next one runs; nothing is
    // reported. iView is not used. A new week on a movement without a free Monday opens nothing and says so; false
    // then. avantMontrer runs once the form is ready, just before it shows (the stay card closes there).
    bool Ajouter(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs = {}, int iView = 0,
                 int iMethode = 0, const std::function<void()>& avantMontrer = {});

    // Writes the RHS file sDir/sFichier of the stored summaries in the format choice iFormat (1 "M01", 2 "M02",
    // 3 "M03", 4 each in its own, 5 "M04"), grouped when iFmt_Grp is 0; NbEcrit receives the number of lines and
    // nonExportes the summaries left out because their line cannot be written (ExportRHS), which the caller tells.
    // sDtDeb and sDtFin ("YYYYWW"), both given, bound the weeks; with sDtDeb the selection stays in Table1, less
    // what was left out. Nothing written: no file, 0. Throws Erreur when the file cannot be written; an older file
    // is then kept. Given a lot, the file joins it and the caller puts the lot in place.
    void Exporter(const QString& sFichier, const QString& sDir, qint32& NbEcrit, const QString& sDtDeb,
                  const QString& sDtFin, int iFormat, int iFmt_Grp, ExportRHS::NonExportes& nonExportes,
                  LotFichiers* lot = nullptr);

    // Imports the RHS file sDir/sFichier: asks whether to regroup it, stores its summaries by stay and says how it
    // ended, then opens the import report. Every question and message of the import, the storing's included, goes
    // to the interlocutor given.
    void Importer(const QString& sFichier, const QString& sDir, Groupage::Interlocuteur& interlocuteur);

    // Regroups the file year by year into $rhs.grp of the work folder (sFicIn becomes the ungrouped copy of a
    // grouped file, iPosition 89) and opens the four groups' error listings, $log_import.txt of dossierJournal
    // (blank: the work folder). Throws Erreur, with an empty description when the grouping bridge said why.
    void Import_Merge(QString& sFicIn, qint16 iPosition, const QString& dossierJournal = {});

    // The one door of the summaries into the main database (ImportRHS): iMode 0 a grouped file of the work
    // folder (iMethode 3), 1 a summary saved as new, iMethode 2 a correction. Fic_Sej becomes the path of the
    // file's ".txt" copy, then the copy's name once it was parsed. sejourNouveau: the stay of a summary saved as
    // new is created by this save (ImportRHS).
    ResultatImport Import_Fic_Sejour(QString& Fic_Sej, int iMode = 0, int iMethode = 0, const QString& sAnnee = {},
                                     const QString& NumAdminSej = {}, bool sejourNouveau = false);
    // Deletes the summary of the movement that sKeyRhs (week and presence days) names; iOK 1 once deleted.
    void Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK);
    // Offers to carry the activity type of the summary just saved over to the later weeks of its movement.
    // Throws Erreur.
    void ModifTypeActiv();

private:
    // True when the work table does not exist in the service's open database.
    [[nodiscard]] bool TableAbsente(const QString& table) const;
    void OuvrirConnexion();

    Groupage::Interlocuteur& m_interlocuteur;
    // Vantor.ini of the program folder, for the members that read settings.
    const QString m_sFichierIni;
    QString m_sConnAdo;
    QString m_sConnx;
    FicheSM m_ficheSM;
    // Open only while an operation on the main database runs.
    std::unique_ptr<Base::Connexion> m_connexion;
};
