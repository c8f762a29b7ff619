/*
 * Deletes one stored weekly summary after backing up its whole week, and carries a saved activity
 * type forward to later weeks. Each operation opens a new Base::Connexion from the stored
 * connection string and talks to the user through the interlocutor. Supprimer splits the key,
 * writes the XML backup, then deletes; it reports failures as messages and does not throw.
 * ModifTypeActiv reads the first row of Table2 and counts the RHS rows that would change. It asks
 * only when that count is not zero, then updates them with the same condition.
 */
#include "ResumesStockes.h"

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichiersTravail.h"
#include "SauvegardeXml.h"

#include <QDir>
#include <QSqlRecord>

#include <memory>

namespace {

const QString kInformation = QStringLiteral("Information");

} // namespace

ResumesStockes::ResumesStockes(const QString& connexion, Groupage::Interlocuteur& interlocuteur)
    : m_connexion(connexion), m_interlocuteur(interlocuteur)
{
}

void ResumesStockes::DecouperCleRhs(const QString& cle, QString& semaine, QString& jours)
{
    // "0520071111100" gives week "052007" and days "1111100"; a shorter key only gives shorter or
    // empty parts.
    semaine = cle.left(6);
    jours = cle.mid(6, 7);
}

QString ResumesStockes::nomSauvegarde(const QDateTime& moment)
{
    // The name is precise to the second, for example "suppr_sauv_14032007_093005.xml".
    return QStringLiteral("suppr_sauv_") + moment.toString(QStringLiteral("ddMMyyyy_HHmmss")) + QStringLiteral(".xml");
}

void ResumesStockes::Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK)
{
    (void)sKeyPatient;
    iOK = 0;
    const auto erreur = [this](const Erreur& e) {
        m_interlocuteur.message(QString::number(e.numero()) + QStringLiteral("\r\n") + e.description(),
                                QStringLiteral("Erreur"), Icone::Exclamation);
    };
    QString semaine;
    QString jours;
    DecouperCleRhs(sKeyRhs, semaine, jours);
    // Declared outside the try so that the deletion reuses the connection that did the backup.
    std::unique_ptr<Base::Connexion> c;
    try {
        c = std::make_unique<Base::Connexion>(m_connexion);
        // Every summary of the week is kept, whatever its presence days: the key may name a row that is not
        // the one the user meant.
        Base::Requete lire(*c, QStringLiteral("SELECT * FROM RHS WHERE IdMvt = ? AND NumSem = ? ORDER BY IdRhs"));
        lire.executer({sKeyMvt, semaine});
        QList<QSqlRecord> lignes;
        while (lire.suivant())
            lignes << lire.ligne();
        // Each deletion keeps its own backup; one made in the same second is never overwritten.
        const QString sauvegarde =
            QDir(FichiersTravail::dossierTemp()).filePath(nomSauvegarde(Environnement::maintenant()));
        SauvegardeXml::ecrire(sauvegarde, QStringLiteral("RHS"), lire.ligne(), lignes);
    } catch (const Erreur& e) {
        erreur(e);
        return;
    }
    // Reached only after the backup is written; if the deletion fails, the backup stays.
    try {
        const QSqlQuery q = c->executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt = ? AND NumSem = ? AND Jours = ?"),
                                        {sKeyMvt, semaine, jours});
        // No row matched the days of the key: the user is told and iOK stays 0.
        if (q.numRowsAffected() < 1) {
            m_interlocuteur.message(QStringLiteral("Aucun RHS ne correspond à cette clé : rien n'a été supprimé."),
                                    kInformation, Icone::Information);
            return;
        }
    } catch (const Erreur& e) {
        erreur(e);
        return;
    }
    m_interlocuteur.traiterEvenements();
    m_interlocuteur.message(QStringLiteral("Suppression terminée."), kInformation, Icone::Information);
    iOK = 1;
}

void ResumesStockes::ModifTypeActiv()
{
    const Base::Connexion c(m_connexion);
    if (!BaseCatalogue::tableExiste(c, QStringLiteral("Table2")))
        throw Erreur(QStringLiteral("La table de travail Table2 n'existe pas."));
    QSqlQuery q = c.executer(QStringLiteral("SELECT IdMvt, NumSem, TypeActiv FROM Table2 ORDER BY rowid LIMIT 1"));
    if (!q.next())
        return;
    const QString idMvt = q.value(0).toString();
    const QString numSem = q.value(1).toString();
    const QString type = q.value(2).toString();
    // Releases the read before the next statements run on the same connection.
    q.finish();
    // Weeks compare as their two-digit numbers, within the year of the saved week only.
    const QString condition = QStringLiteral(
        "WHERE IdMvt = ? AND substr(NumSem, 3, 4) = ? AND substr(NumSem, 1, 2) > ? AND TypeActiv IS NOT NULL "
        "AND trim(TypeActiv) <> '' AND TypeActiv <> ?");
    // Saved week "052008" gives year "2008" (SQL substr(NumSem, 3, 4) picks the same characters)
    // and week "05". With both sides two digits, the text comparison "06" > "05" follows the
    // numeric order.
    const QVariantList valeurs = {idMvt, numSem.mid(2, 4), numSem.left(2), type};
    Base::Requete compte(c, QStringLiteral("SELECT count(*) FROM RHS ") + condition);
    compte.executer(valeurs);
    // With no row to change, the user is not asked at all.
    if (!compte.suivant() || compte.valeur(0).toLongLong() == 0)
        return;
    compte.finir();
    if (m_interlocuteur.question(
            QStringLiteral("Voulez-vous mettre à jour le type d'activité des RHS des semaines suivantes?"),
            kInformation, Icone::Aucune, Groupage::Interlocuteur::Boutons::OuiNon,
            Groupage::Interlocuteur::Reponse::Oui) != Groupage::Interlocuteur::Reponse::Oui)
        return;
    // The new type binds to the SET placeholder, then the condition's four values fill the WHERE
    // in order: movement, year, week and excluded type.
    c.executer(QStringLiteral("UPDATE RHS SET TypeActiv = ? ") + condition, QVariantList{type} + valeurs);
}
