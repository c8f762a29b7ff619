#pragma once

#include "Fiches.h"
#include "Groupage.h"
#include "ImportRHS.h"

#include <QString>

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
    // reported. iView is not used.
    void Ajouter(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs = {}, int iView = 0,
                 int iMethode = 0);

    // The one door of the summaries into the main database (ImportRHS): iMode 0 a grouped file of the work
    // folder (iMethode 3), 1 a summary saved as new, iMethode 2 a correction. Fic_Sej becomes the path of the
    // file's ".txt" copy, then the copy's name once it was parsed.
    ResultatImport Import_Fic_Sejour(QString& Fic_Sej, int iMode = 0, int iMethode = 0, const QString& sAnnee = {},
                                     const QString& NumAdminSej = {});
    // Deletes the summary of the movement that sKeyRhs (week and presence days) names; iOK 1 once deleted.
    void Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK);
    // Offers to carry the activity type of the summary just saved over to the later weeks of its movement.
    // Throws Erreur.
    void ModifTypeActiv();

private:
    Groupage::Interlocuteur& m_interlocuteur;
    // Vantor.ini of the program folder, for the members that read settings.
    const QString m_sFichierIni;
    QString m_sConnAdo;
    QString m_sConnx;
    FicheSM m_ficheSM;
};
