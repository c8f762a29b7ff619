/*
 * Carries out the patient service: each operation opens a connection for that call from the kept
 * string and reads the patient's row with the one query kLigne. Visualiser copies it into
 * m_patient and loads the card with it, Supprimer writes it to an XML backup before deleting the
 * patient with his stays, movements and summaries in one transaction, and Imprimer prints it. The
 * transfer members each hand the string to a new TransfertPatients.
 */
#include "Class4.h"

#include "Base.h"
#include "CartePatient.h"
#include "Environnement.h"
#include "Impression.h"
#include "Reglages.h"
#include "SauvegardeXml.h"
#include "Semaines.h"
#include "TextesErreurs.h"
#include "TransfertPatients.h"

#include <QDir>
#include <QFile>

namespace {

// The one row read by key, shared so every member sees the same columns.
const QString kLigne = QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT "
                                      "WHERE IdPat = ?");

QString texte(const QSqlRecord& ligne, const char* colonne)
{
    const QVariant v = ligne.value(QLatin1String(colonne));
    // A NULL column gives an empty QString.
    return v.isNull() ? QString() : v.toString();
}

} // namespace

Class4::Class4(Groupage::Interlocuteur& interlocuteur) : m_interlocuteur(interlocuteur) {}

void Class4::Connexion(const QString& sChaine)
{
    m_sConnexion = sChaine;
}

void Class4::LireEnregistrement(const QSqlRecord& ligne)
{
    m_patient.Nom = texte(ligne, "Nom");
    m_patient.Prenom = texte(ligne, "Prenom");
    m_patient.CodeGeo = texte(ligne, "CodeGeo");
    m_patient.Sexe = texte(ligne, "Sexe");
    m_patient.Archiver = texte(ligne, "Archiver");
    m_patient.IdPat = texte(ligne, "IdPat");
    // The card takes the birth date as dd/mm/yyyy; the stored form goes through
    // Semaines::dateAvecBarres.
    m_patient.DateN = Semaines::dateAvecBarres(texte(ligne, "DateN"));
}

void Class4::Ajouter()
{
    Fabrique<CartePatient>::Nouvelle carte = Fabrique<CartePatient>::creer();
    // Mode, Connexion, then Ajouter, in the order the card requires for adding.
    carte->Mode(1);
    carte->Connexion(m_sConnexion);
    carte->Ajouter();
    carte.montrer();
    // The saved flag is cleared once montrer has returned.
    carte->effacerEnregistre();
}

void Class4::Visualiser(const QString& sCle, int iMode)
{
    {
        // The scope closes this connection before the card opens; the card keeps only its own.
        const Base::Connexion connexion(m_sConnexion);
        Base::Requete q(connexion, kLigne);
        q.executer({sCle});
        // An unknown key returns with nothing opened and m_patient unchanged.
        if (!q.suivant())
            return;
        LireEnregistrement(q.ligne());
    }
    TableauPatient tableau;
    Module6::PatientVersTableau(m_patient, tableau);
    Fabrique<CartePatient>::Nouvelle carte = Fabrique<CartePatient>::creer();
    // DeclarPAT, Mode, Connexion, then Charger, the order the card requires for viewing or
    // correcting.
    carte->DeclarPAT(tableau);
    carte->Mode(iMode);
    carte->Connexion(m_sConnexion);
    carte->Charger();
    carte->effacerEnregistre();
    // Only mode 0 disables saving; modes 1 and 2 leave it possible.
    if (iMode == 0)
        carte->interdireEnregistrer();
    carte.montrer();
}

void Class4::Supprimer(const QString& sCle, int& iRet)
{
    // Set first, so every early return and every throw leaves iRet 0.
    iRet = 0;
    const Base::Connexion connexion(m_sConnexion);
    QSqlRecord ligne;
    {
        Base::Requete q(connexion, kLigne);
        q.executer({sCle});
        // A missing patient ends here, before the question is asked.
        if (!q.suivant())
            return;
        ligne = q.ligne();
    }
    using Interlocuteur = Groupage::Interlocuteur;
    // Any answer but Ok returns with nothing written or deleted.
    if (m_interlocuteur.question(QStringLiteral("Attention !!! vous allez également détruire les données liées au "
                                                "patient.\r\nContinuer ??"),
                                 QStringLiteral("Information"), Icone::Question, Interlocuteur::Boutons::OkAnnuler,
                                 Interlocuteur::Reponse::Ok) != Interlocuteur::Reponse::Ok)
        return;

    // The backup comes first: without it, nothing is deleted.
    const QString sauver = Reglages::fichier(Reglages::Cle::kSauver).trimmed();
    // Thrown before any backup or deletion.
    if (sauver.isEmpty())
        throw Erreur(SauvegardeXml::kEcritureImpossible,
                     QStringLiteral("Le dossier des sauvegardes n'est pas indiqué."));
    const QString dossier = Environnement::trouverFichier(sauver);
    const QString nom =
        Environnement::maintenant().toString(QStringLiteral("ddMMyyyy_HHmmss")) + QStringLiteral(".xml");
    const QString sauvegarde = QDir(dossier).filePath(nom);
    // A backup that cannot be written throws here, before the transaction starts.
    SauvegardeXml::ecrire(sauvegarde, QStringLiteral("PATIENT"), ligne, {ligne});

    try {
        // The summaries are found through the movements and the movements through the stays, so
        // RHS, MVT and SEJOUR are deleted in that order.
        Base::Transaction t(connexion);
        connexion.executer(QStringLiteral("DELETE FROM PATIENT WHERE IdPat = ?"), {sCle});
        connexion.executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt IN (SELECT MVT.IdMvt FROM MVT "
                                          "JOIN SEJOUR ON MVT.IdSejour = SEJOUR.IdSejour WHERE SEJOUR.NumAdmin = ?)"),
                           {sCle});
        connexion.executer(
            QStringLiteral("DELETE FROM MVT WHERE IdSejour IN (SELECT IdSejour FROM SEJOUR WHERE NumAdmin = ?)"),
            {sCle});
        connexion.executer(QStringLiteral("DELETE FROM SEJOUR WHERE NumAdmin = ?"), {sCle});
        t.valider();
    } catch (const Erreur& e) {
        // A backup stands for a deletion that was done: the one of a deletion that did not happen goes.
        const QString reste = QFile::remove(sauvegarde)
                                  ? QString()
                                  : QStringLiteral("\r\nLa sauvegarde %1 n'a pas pu être effacée.")
                                        .arg(QDir::toNativeSeparators(sauvegarde));
        // The message names the database cause and, when the backup could not be removed, its
        // path; only Erreur is caught, so any other exception leaves the backup.
        throw Erreur(e.numero(),
                     QStringLiteral("Le patient n'a pas été supprimé : %1.").arg(TextesErreurs::base(e.numero())) +
                         reste);
    }
    // Reached only after the commit.
    iRet = 1;
}

void Class4::AnnulSupprimer(const QString& sFichier)
{
    (void)sFichier;
}

void Class4::Imprimer(const QString& sCle)
{
    QSqlRecord ligne;
    {
        const Base::Connexion connexion(m_sConnexion);
        Base::Requete q(connexion, kLigne);
        q.executer({sCle});
        if (!q.suivant())
            return;
        ligne = q.ligne();
    }
    // The row is printed as read; m_patient is left untouched.
    Module6::ImprimerPatient(ligne);
}

void Class4::Exporter(const QString& sFichier, const QString& sDir, int& iRet)
{
    // A new transfer object on the connection string for each call.
    TransfertPatients(m_sConnexion).Exporter(sFichier, sDir, iRet);
}

void Class4::Importer(const QString& sFichier, int& iRet)
{
    TransfertPatients(m_sConnexion).Importer(sFichier, iRet);
}

int Class4::TestTblExist(const QString& nomTable) const
{
    return TransfertPatients(m_sConnexion).TestTblExist(nomTable);
}
