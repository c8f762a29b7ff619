#include "ComptesUtilisateurs.h"

#include "Administrer.h"
#include "Erreur.h"

#include "Ansi.h"
#include "TextesErreurs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

ComptesUtilisateurs::ComptesUtilisateurs(Groupage::Interlocuteur& interlocuteur) : m_interlocuteur(interlocuteur) {}

void ComptesUtilisateurs::dire(const QString& texte, Icone icone)
{
    m_interlocuteur.message(texte, QStringLiteral("Information"), icone);
}

bool ComptesUtilisateurs::Charger()
{
    m_liste.removeRows(0, m_liste.rowCount());
    m_orpheline = false;
    const QString chemin = Administrer::fichierUtilisateurs();
    auto octets = Ansi::lireOctets(chemin);
    if (!octets) {
        m_complete = false;
        dire(QStringLiteral("Le fichier des utilisateurs n'a pas pu être lu."));
        return false;
    }
    QBuffer flux(&*octets);
    flux.open(QIODevice::ReadOnly);
    Administrer::RemplirListeUtilisateurs(m_liste, flux);
    // The filling stops quietly at a line that does not decode: what follows it is not listed.
    m_complete = flux.atEnd();
    if (!m_complete) {
        dire(QStringLiteral("Le fichier des utilisateurs contient une ligne illisible : les comptes qui la suivent "
                            "ne sont pas listés, et aucun compte ne peut être supprimé."));
        return false;
    }
    m_orpheline = Ansi::decouperOctets(*octets).size() % 2 != 0;
    if (m_orpheline)
        dire(kOrpheline.arg(QDir::toNativeSeparators(chemin)));
    return true;
}

int ComptesUtilisateurs::Ajouter(const QString& nom, const QString& motDePasse)
{
    if (nom.trimmed().isEmpty() || motDePasse.trimmed().isEmpty())
        return 0;
    // A users file gone since the list was read is not made anew from one account: it would make that account
    // the administrator, and the list would show accounts the file no longer holds.
    const QString chemin = Administrer::fichierUtilisateurs();
    if (!QFileInfo(chemin).isFile()) {
        dire(QStringLiteral("Le fichier des utilisateurs est introuvable : aucun compte n'y est ajouté."));
        return -1;
    }
    // Listed before it is written: a list lacking an account of the file would drop it at the next rewrite.
    const int ligne = m_liste.rowCount();
    try {
        Administrer::AjouterUtilisateurListe(m_liste, nom, motDePasse);
    } catch (const Erreur& e) {
        dire(e.description());
        return -1;
    }

    // After a lone name line the new account's lines would pair with the wrong neighbours: the file is written
    // again without that line.
    if (const auto octets = Ansi::lireOctets(chemin); octets && Ansi::decouperOctets(*octets).size() % 2 != 0) {
        const auto lignes = Ansi::decouperOctets(*octets);
        QByteArray nouveau = octets->left(lignes.back().data() - octets->constData());
        std::optional<QByteArray> compte;
        try {
            compte = Ansi::encoderLignes({Administrer::CoderTexte(nom), m_liste.ligneMotDePasse(ligne)});
        } catch (const Erreur&) {
        }
        QString erreur;
        if (!compte || !Administrer::ReecrireUtilisateurs(nouveau + *compte, &erreur)) {
            m_liste.removeRows(ligne, 1);
            dire(kNonAjoute + (erreur.isEmpty() ? QString() : QStringLiteral("\r\n") + erreur));
            return -1;
        }
        m_orpheline = false;
        dire(kOrphelineRetiree.arg(QDir::toNativeSeparators(chemin)), Icone::Information);
        return 1;
    }

    QFile f(chemin);
    qint64 taille = 0;
    int resultat = -1;
    QString cause;
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        cause = TextesErreurs::descriptionFichier(f);
    } else {
        taille = f.size();
        bool ok = true;
        // A last line without its line ending would take the new name line as its end.
        if (taille > 0 && f.seek(taille - 1) && f.read(1) != "\n")
            ok = f.write("\r\n") == 2;
        ok = ok && f.seek(f.size());
        resultat = ok ? Administrer::AjouterUtilisateur(nom, motDePasse, f) : -1;
        if (resultat != 1) {
            cause = f.error() != QFileDevice::NoError ? TextesErreurs::descriptionFichier(f) : QString();
        } else if (::fsync(f.handle()) != 0) {
            cause = QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                        .arg(QDir::toNativeSeparators(chemin), TextesErreurs::systeme(errno));
            resultat = -1;
        }
        // Both lines or none: a name line alone would pair every later account with the wrong password.
        if (resultat != 1)
            f.resize(taille);
        f.close();
    }
    if (resultat != 1) {
        m_liste.removeRows(ligne, 1);
        dire(kNonAjoute + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause));
        return -1;
    }
    return 1;
}

ComptesUtilisateurs::Suppression ComptesUtilisateurs::Supprimer(int ligne)
{
    if (m_liste.rowCount() <= 1) {
        dire(kUnSeul, Icone::Information);
        return Suppression::Refusee;
    }
    // Without a selected row nothing is guessed: the first row is the administrator.
    if (ligne < 0 || ligne >= m_liste.rowCount())
        return Suppression::Aucune;
    if (!m_complete) {
        dire(QStringLiteral("Le fichier des utilisateurs n'a pas été lu en entier : aucun compte ne peut en être "
                            "supprimé."));
        return Suppression::Refusee;
    }
    m_liste.removeRows(ligne, 1);
    QString erreur;
    if (Administrer::EnregistrerUtilisateurs(m_liste, &erreur) == 1 && Administrer::RemplacerUtilisateurs(&erreur)) {
        // The rewrite holds the listed accounts only: a lone name line that ended the file is gone.
        if (m_orpheline)
            dire(kOrphelineRetiree.arg(QDir::toNativeSeparators(Administrer::fichierUtilisateurs())),
                 Icone::Information);
        m_orpheline = false;
        return Suppression::Faite;
    }
    QFile::remove(Administrer::fichierUtilisateurs() + QStringLiteral("$$"));
    dire(kNonReecrit + QStringLiteral("\r\n") + erreur);
    (void)Charger();
    return Suppression::Echouee;
}
