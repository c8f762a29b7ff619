#include "Administrer.h"

#include "Ansi.h"
#include "Avis.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "ListeUtilisateurs.h"
#include "TextesErreurs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kIllisible = QStringLiteral("Ligne illisible dans le fichier des utilisateurs.");

void initialiserSodium()
{
    static const int etat = sodium_init();
    if (etat < 0)
        throw Erreur(QStringLiteral("La bibliothèque de chiffrement n'a pas pu être initialisée."));
}

// The password is hashed in upper case so that the check stays blind to letter case.
QByteArray clair(const QString& motDePasse)
{
    return motDePasse.toUpper().toUtf8();
}

QString hacher(const QString& motDePasse)
{
    initialiserSodium();
    QByteArray octets = clair(motDePasse);
    char sortie[crypto_pwhash_STRBYTES];
    const int r = crypto_pwhash_str(sortie, octets.constData(), static_cast<unsigned long long>(octets.size()),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(octets.data(), static_cast<size_t>(octets.size()));
    if (r != 0)
        throw Erreur(7, QStringLiteral("Mémoire insuffisante pour protéger le mot de passe."));
    return QString::fromLatin1(sortie);
}

// Older files hold the password in the decimal coding: digits only (a hash line never is).
bool estCodee(const QString& ligne)
{
    for (const QChar c : ligne) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Compares digests so the time taken does not depend on where the texts differ.
bool egaux(const QByteArray& a, const QByteArray& b)
{
    unsigned char ha[crypto_generichash_BYTES];
    unsigned char hb[crypto_generichash_BYTES];
    crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.constData()),
                       static_cast<unsigned long long>(a.size()), nullptr, 0);
    crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.constData()),
                       static_cast<unsigned long long>(b.size()), nullptr, 0);
    return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

bool motDePasseCorrespond(const QString& ligne, const QString& tape)
{
    initialiserSodium();
    QByteArray octets = clair(tape);
    bool ok = false;
    if (estCodee(ligne)) {
        QByteArray stocke = clair(Administrer::DecoderTexteBis(ligne));
        ok = egaux(stocke, octets);
        sodium_memzero(stocke.data(), static_cast<size_t>(stocke.size()));
    } else if (ligne.startsWith(QLatin1String("$argon2"))) {
        const QByteArray hash = ligne.toLatin1();
        // Only the cost the program itself writes is worked out: a line naming another could make the login
        // run for ever or take all the memory.
        if (crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            sodium_memzero(octets.data(), static_cast<size_t>(octets.size()));
            throw Erreur(13, kIllisible);
        }
        ok = crypto_pwhash_str_verify(hash.constData(), octets.constData(),
                                      static_cast<unsigned long long>(octets.size())) == 0;
    } else {
        sodium_memzero(octets.data(), static_cast<size_t>(octets.size()));
        throw Erreur(13, kIllisible);
    }
    sodium_memzero(octets.data(), static_cast<size_t>(octets.size()));
    return ok;
}

QString lireLigne(QIODevice& flux)
{
    QByteArray octets = flux.readLine();
    while (octets.endsWith('\n') || octets.endsWith('\r'))
        octets.chop(1);
    return Ansi::decoder(octets);
}

QString fichierProvisoire()
{
    return Administrer::fichierUtilisateurs() + QStringLiteral("$$");
}

// Writes "Vantor.psw$$", readable by its owner only, every write, the flush and the sync checked; on a failure
// nothing is left of it, and the sentence naming the cause goes to *erreur.
bool ecrireProvisoire(const QByteArray& octets, QString* erreur)
{
    const QString cible = fichierProvisoire();
    if (::unlink(QFile::encodeName(cible).constData()) != 0 && errno != ENOENT) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier %1 ne peut pas être supprimé : %2.")
                          .arg(QDir::toNativeSeparators(cible), TextesErreurs::systeme(errno));
        return false;
    }
    // Owner-only, and named only once whole.
    return FichierRemplace::remplacer(cible, octets, erreur, FichierRemplace::Mode::Creer,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

namespace Administrer {

QString fichierUtilisateurs()
{
    return Environnement::fichierProgramme(QStringLiteral("Vantor.psw"));
}

QString CoderTexte(const QString& texte)
{
    const auto octets = Ansi::encoder(texte);
    if (!octets)
        throw Erreur(5,
                     QStringLiteral("Un nom d'utilisateur ne peut contenir que des caractères du jeu Windows-1252."));
    QString code;
    code.reserve(octets->size() * 3);
    for (const char o : *octets)
        code += QStringLiteral("%1").arg(static_cast<unsigned char>(o), 3, 10, QLatin1Char('0'));
    return code;
}

QString DecoderTexte(const QString& ligne)
{
    if (ligne.size() % 3 != 0)
        throw Erreur(13, kIllisible);
    QByteArray octets;
    octets.reserve(ligne.size() / 3);
    for (qsizetype i = 0; i < ligne.size(); i += 3) {
        int valeur = 0;
        for (qsizetype j = i; j < i + 3; ++j) {
            const QChar c = ligne[j];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                throw Erreur(13, kIllisible);
            valeur = valeur * 10 + (c.unicode() - '0');
        }
        if (valeur > 255)
            throw Erreur(13, kIllisible);
        octets += static_cast<char>(valeur);
    }
    return Ansi::decoder(octets);
}

QString DecoderTexteBis(const QString& ligne)
{
    return DecoderTexte(ligne);
}

int VerifierUtilisateur(const QString& nom, const QString& motDePasse)
{
    const auto octets = Ansi::lireOctets(fichierUtilisateurs());
    if (!octets)
        return -1;
    const std::vector<QByteArrayView> lignes = Ansi::decouperOctets(*octets);
    const auto ligne = [&lignes](std::size_t i) { return Ansi::decoder(lignes[i].toByteArray()); };
    try {
        // A last name line without its password line is no account.
        for (std::size_t i = 0; i + 1 < lignes.size(); i += 2) {
            if (DecoderTexte(ligne(i)).compare(nom, Qt::CaseInsensitive) != 0)
                continue;
            const QString stockee = ligne(i + 1);
            if (!motDePasseCorrespond(stockee, motDePasse))
                continue;
            if (estCodee(stockee)) {
                // The password is known now: its reversible line becomes a hash. Only that line changes, so a
                // file ending with a lone name line is never shifted; a failed rewrite keeps the file and the login.
                QString erreur;
                try {
                    const QByteArray hache = hacher(DecoderTexteBis(stockee)).toLatin1();
                    QByteArray nouveau = *octets;
                    nouveau.replace(lignes[i + 1].data() - octets->constData(), lignes[i + 1].size(), hache);
                    (void)ReecrireUtilisateurs(nouveau, &erreur);
                } catch (const Erreur& e) {
                    erreur = e.description();
                }
                // The login goes on; the user knows the password is still stored reversibly, and why.
                if (!erreur.isEmpty())
                    Avis::afficher(QStringLiteral("Le mot de passe de ce compte reste enregistré sous sa forme "
                                                  "ancienne, réversible : le fichier des utilisateurs n'a pas pu "
                                                  "être réécrit.\r\n%1\r\nIl sera protégé à la prochaine connexion "
                                                  "de ce compte.")
                                       .arg(erreur),
                                   QStringLiteral("Information"), Icone::Exclamation);
            }
            return i == 0 ? 1 : 2;
        }
    } catch (const Erreur&) {
        return -1;
    }
    return 0;
}

void RemplirListeUtilisateurs(ListeUtilisateurs& liste, QIODevice& flux)
{
    try {
        while (!flux.atEnd()) {
            const QString nom = DecoderTexte(lireLigne(flux));
            if (flux.atEnd())
                return;
            liste.ajouter(nom, lireLigne(flux));
        }
    } catch (const Erreur&) {
        // The accounts read so far stay listed.
    }
}

void AjouterUtilisateurListe(ListeUtilisateurs& liste, const QString& nom, const QString& motDePasse)
{
    (void)CoderTexte(nom);
    liste.ajouter(nom, hacher(motDePasse));
}

int AjouterUtilisateur(const QString& nom, const QString& motDePasse, QIODevice& flux)
{
    if (nom.trimmed().isEmpty() || motDePasse.trimmed().isEmpty())
        return 0;
    try {
        const auto octets = Ansi::encoderLignes({CoderTexte(nom), hacher(motDePasse)});
        if (!octets || flux.write(*octets) != octets->size())
            return -1;
    } catch (const Erreur&) {
        return -1;
    }
    return 1;
}

int EnregistrerUtilisateurs(const ListeUtilisateurs& liste, QString* erreur)
{
    QStringList lignes;
    try {
        for (int i = 0; i < liste.rowCount(); ++i) {
            const QString ligne = liste.ligneMotDePasse(i);
            lignes << CoderTexte(liste.nom(i)) << (estCodee(ligne) ? hacher(DecoderTexteBis(ligne)) : ligne);
        }
    } catch (const Erreur& e) {
        if (erreur)
            *erreur = e.description();
        return -1;
    }
    const auto octets = Ansi::encoderLignes(lignes);
    if (!octets) {
        if (erreur)
            *erreur = QStringLiteral("Un nom d'utilisateur ne peut contenir que des caractères du jeu Windows-1252.");
        return -1;
    }
    return ecrireProvisoire(*octets, erreur) ? 1 : -1;
}

bool RemplacerUtilisateurs(QString* erreur)
{
    const QString source = fichierProvisoire();
    const QString cible = fichierUtilisateurs();
    const auto echec = [&](int code) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier des utilisateurs %1 ne peut pas être remplacé : %2.")
                          .arg(QDir::toNativeSeparators(cible), TextesErreurs::systeme(code));
        return false;
    };
    if (!QFileInfo(source).isFile())
        return echec(ENOENT);
    // rename() replaces the target in one step: a reader sees the old file or the new one, never a mix.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(cible).constData()) != 0)
        return echec(errno);
    return true;
}

bool ReecrireUtilisateurs(const QByteArray& octets, QString* erreur)
{
    if (ecrireProvisoire(octets, erreur) && RemplacerUtilisateurs(erreur))
        return true;
    QFile::remove(fichierProvisoire());
    return false;
}

void RetirerCopieTravail()
{
    QFile::remove(fichierProvisoire());
}

namespace {

// An empty users file without settings: a first start stopped between the creation of the file's name and the
// rename of the whole file over it (on a disk that gives neither second names nor a rename that refuses to replace).
bool premierLancementInterrompu()
{
    const QFileInfo psw(fichierUtilisateurs());
    return psw.isFile() && !psw.isSymLink() && psw.size() == 0 && !QFileInfo::exists(Environnement::fichierIni());
}

} // namespace

bool PremierLancement()
{
    return (!QFileInfo::exists(fichierUtilisateurs()) && !QFileInfo::exists(Environnement::fichierIni())) ||
           premierLancementInterrompu();
}

int CreerAdministrateur(const QString& nom, const QString& motDePasse, QString* erreur)
{
    if (!PremierLancement()) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier des utilisateurs ou le fichier des réglages existe déjà : ce n'est "
                                     "pas un premier lancement.");
        return -1;
    }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    const int r = AjouterUtilisateur(nom, motDePasse, tampon);
    if (r == -1 && erreur)
        *erreur = QStringLiteral("Le nom ou le mot de passe ne peut pas être enregistré (un caractère hors du jeu "
                                 "Windows-1252, ou la mémoire manque).");
    if (r != 1)
        return r;
    // The empty name an interrupted first start left holds no account: it goes, and the creation takes the name
    // again as on a first start.
    if (premierLancementInterrompu() && ::unlink(QFile::encodeName(fichierUtilisateurs()).constData()) != 0 &&
        errno != ENOENT) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier %1 ne peut pas être supprimé : %2.")
                          .arg(QDir::toNativeSeparators(fichierUtilisateurs()), TextesErreurs::systeme(errno));
        return -1;
    }
    // Owner-only from its first byte, and never over a users file made meanwhile.
    return FichierRemplace::remplacer(fichierUtilisateurs(), octets, erreur, FichierRemplace::Mode::Creer,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)
               ? 1
               : -1;
}

} // namespace Administrer
