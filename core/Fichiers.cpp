#include "Fichiers.h"

#include "Base.h"
#include "BasesOuvertes.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <unistd.h>

namespace {

// Appends to sortie the record of a line written as one quoted value, or the line itself when it is not one
// (no quotes around it, or a quote inside that is not doubled), so that a record beginning with a quote is never
// cut; then CR LF. Bytes, not text: in the file's one-byte code page the quote is the byte 0x22 and no other
// byte holds it.
void ajouterNue(QByteArrayView ligne, QByteArray& sortie)
{
    const qsizetype n = ligne.size();
    if (n >= 2 && ligne.front() == '"' && ligne.back() == '"') {
        const qsizetype debut = sortie.size();
        qsizetype i = 1;
        for (; i < n - 1; ++i) {
            if (ligne[i] == '"') {
                if (i + 1 >= n - 1 || ligne[i + 1] != '"')
                    break;
                ++i;
            }
            sortie += ligne[i];
        }
        if (i >= n - 1) {
            sortie += "\r\n";
            return;
        }
        sortie.truncate(debut);
    }
    sortie.append(ligne);
    sortie += "\r\n";
}

} // namespace

namespace Module6 {

bool CompacterBase(const QString& chemin, const QString& motDePasse, QString* cause)
{
    Q_UNUSED(motDePasse);
    try {
        Base::Connexion c(chemin);
        // A file another connection is writing is not waited for: the command reports the failure.
        c.executer(QStringLiteral("PRAGMA busy_timeout = 0"));
        // VACUUM rewrites the file inside one transaction: a failure leaves the database as it was.
        c.executer(QStringLiteral("VACUUM"));
        // Gives the freed space back at once; a reader still open only delays it.
        QSqlQuery q(c.db());
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return true;
    } catch (const Erreur& e) {
        if (cause)
            *cause = e.description();
        return false;
    }
}

void CopierFichier(const QString& source, const QString& cible)
{
    const QFileInfo s(source);
    if (!s.isFile())
        throw Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(source));
    const QFileInfo c(cible);
    if (c.exists() && s.canonicalFilePath() == c.canonicalFilePath())
        return;
    BasesOuvertes::verifier(source);
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        throw Erreur(
            70,
            QStringLiteral("Lecture impossible de %1 :\r\n%2").arg(source, TextesErreurs::descriptionFichier(entree)));
    FichierRemplace sortie(cible, FichierRemplace::Mode::Remplacer,
                           c.exists() ? QFileDevice::Permissions() : s.permissions());
    while (!entree.atEnd()) {
        const QByteArray bloc = entree.read(1 << 20);
        if (bloc.isEmpty() && entree.error() != QFileDevice::NoError)
            break;
        if (!sortie.ecrire(bloc))
            break;
    }
    if (entree.error() != QFileDevice::NoError) {
        sortie.abandonner();
        throw Erreur(
            70,
            QStringLiteral("Lecture impossible de %1 :\r\n%2").arg(source, TextesErreurs::descriptionFichier(entree)));
    }
    if (!sortie.valider())
        throw Erreur(75, sortie.erreur());
}

void CopierFichierRef(const QString& source, const QString& cible)
{
    CopierFichier(source, cible);
}

void CopierFichierTravail(const QString& source, const QString& cible)
{
    const QFileInfo s(source);
    const QFileInfo c(cible);
    if (s.isFile() && !(c.exists() && s.canonicalFilePath() == c.canonicalFilePath())) {
        BasesOuvertes::verifier(source);
        // The link takes a name of its own beside the target, then replaces the target in one rename; one that a
        // run stopped between the two left behind goes now.
        const QDir dossier = c.absoluteDir();
        for (const QString& reste :
             dossier.entryList({c.fileName() + QStringLiteral(".*.lien")}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dossier.filePath(reste));
        const QByteArray depuis = QFile::encodeName(source);
        for (int essai = 0; essai < 8; ++essai) {
            const QByteArray lien = QFile::encodeName(
                cible +
                QStringLiteral(".%1.lien").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            if (::link(depuis.constData(), lien.constData()) != 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            if (::rename(lien.constData(), QFile::encodeName(cible).constData()) == 0)
                return;
            ::unlink(lien.constData());
            break;
        }
    }
    CopierFichier(source, cible);
}

bool FichierExiste(const QString& chemin)
{
    return !chemin.isEmpty() && QFileInfo(Environnement::trouverFichier(chemin)).isFile();
}

void RetirerGuillemets(const QString& nom, const QString& dossier, int& compteur)
{
    const QString chemin = Environnement::trouverFichier(QDir(dossier).filePath(nom));
    if (!QFileInfo(chemin).isFile())
        return;
    // A work copy that a former version left beside the file goes first.
    const QString restee = Environnement::trouverFichier(chemin + QLatin1Char('$'));
    if (QFileInfo::exists(restee) && !QFile::remove(restee))
        throw Erreur(75, QStringLiteral("Impossible de supprimer %1.").arg(restee));

    QFile entree(chemin);
    if (!entree.open(QIODevice::ReadOnly))
        throw Erreur(70, QStringLiteral("Lecture impossible de %1.").arg(chemin));
    const QByteArray lu = entree.readAll();
    if (entree.error() != QFileDevice::NoError)
        throw Erreur(70, QStringLiteral("Lecture impossible de %1.").arg(chemin));
    entree.close();
    // Lines end with CR LF or LF alone; a final line ending does not add an empty line.
    QByteArray octets;
    octets.reserve(lu.size() + lu.size() / 64);
    int nombre = 0;
    for (qsizetype debut = 0; debut < lu.size(); ++nombre) {
        qsizetype fin = lu.indexOf('\n', debut);
        const qsizetype suite = fin < 0 ? lu.size() : fin + 1;
        if (fin < 0)
            fin = lu.size();
        const qsizetype longueur = fin - debut - (fin > debut && lu[fin - 1] == '\r' ? 1 : 0);
        ajouterNue(QByteArrayView(lu).sliced(debut, longueur), octets);
        debut = suite;
    }

    QString erreur;
    if (!FichierRemplace::remplacer(chemin, octets, &erreur))
        throw Erreur(75, erreur);
    compteur += nombre;
}

} // namespace Module6
