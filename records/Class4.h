#pragma once

#include "Fiches.h"
#include "Groupage.h"

#include <QSqlRecord>
#include <QString>

// The patient service: every action on one patient goes through it (create, view or correct on the patient
// card, delete, print). A caller makes one for one operation, sets its connection string, calls one member and
// drops it; the card it opens lives on until the user closes it. Questions go through the interlocutor its
// creator gives.
class Class4
{
public:
    explicit Class4(Groupage::Interlocuteur& interlocuteur);
    Class4(const Class4&) = delete;
    Class4& operator=(const Class4&) = delete;

    // The main database's connection string, used by every operation. Not checked here: an operation on a
    // database that cannot be opened throws Erreur.
    void Connexion(const QString& sChaine);

    // Opens the card on the patient: iMode 2 to correct him, 0 only to look at him ("&Enregistrer" disabled). A
    // key naming no patient opens nothing.
    void Visualiser(const QString& sCle, int iMode = 0);
    // Deletes the patient with his stays, movements and summaries once the user agrees and his row is saved in an
    // XML backup of the Sauver folder. iRet 1 when he was deleted, 0 otherwise (a key naming no patient, Cancel).
    // A backup that cannot be written stops everything before any deletion, and a deletion that fails leaves
    // every row in place: Erreur reaches the caller then, iRet 0.
    void Supprimer(const QString& sCle, int& iRet);
    // Nothing to undo: the backup is never read back.
    void AnnulSupprimer(const QString& sFichier);
    // Writes the patient's page into the work folder and has the desktop open it. A key naming no patient prints
    // nothing; a page that cannot be written throws Erreur.
    void Imprimer(const QString& sCle);
    // Opens the card for a new patient.
    void Ajouter();

    // The patient file (TransfertPatients): every patient to the file sFichier of the folder sDir, iRet the
    // lines written; a failure throws Erreur naming its cause and the patient, iRet 0 and no file written.
    void Exporter(const QString& sFichier, const QString& sDir, int& iRet);
    // Imports the patient file at that path with its report Import_Pat.err in the work folder; iRet 0 when no
    // line was accepted, else the patients not inserted. Other failures throw Erreur, PATIENT left as it was.
    void Importer(const QString& sFichier, int& iRet);
    // 0 when the main database has that table, -1 otherwise.
    [[nodiscard]] int TestTblExist(const QString& nomTable) const;

private:
    // The patient's row into the current patient.
    void LireEnregistrement(const QSqlRecord& ligne);

    Groupage::Interlocuteur& m_interlocuteur;
    QString m_sConnexion;
    EnrPatient m_patient;
};
