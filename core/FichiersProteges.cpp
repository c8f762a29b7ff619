/*
 * Decides whether a path names one of the program's own files. proteges() lists each such file as
 * system bytes with the words that describe it, adding the three journal names of each database.
 * natureParmi() returns the description of the first entry that memeFichier() matches.
 * memeFichier() first compares the resolved folder and the case-blind name, then falls back to
 * device and inode. The QString overload makes the path absolute and clean before encoding it, and
 * protection() wraps the list in a function that builds it only once.
 */
#include "FichiersProteges.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Reglages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The folder as the system resolves it, and the name in it; bytes throughout.
struct Place
{
    QByteArray dossier;
    QByteArray nom;
};

// Only the folder goes through realpath, so the file itself need not exist; when the folder cannot
// be resolved, its unresolved spelling is kept. For example, "/a/b" gives folder "/a" and name
// "b", while "/x" has its slash at 0 and gives folder "/".
Place placeDe(const QByteArray& chemin)
{
    const QByteArray absolu = chemin.startsWith('/') ? chemin : QFile::encodeName(QDir::currentPath()) + '/' + chemin;
    const qsizetype barre = absolu.lastIndexOf('/');
    const QByteArray dossier = barre == 0 ? QByteArray("/") : absolu.left(barre);
    char resolu[PATH_MAX];
    return {::realpath(dossier.constData(), resolu) ? QByteArray(resolu) : dossier, absolu.mid(barre + 1)};
}

// Names compared without regard to case: as text when both are text, as bytes (ASCII letters) otherwise.
bool memeNom(const QByteArray& a, const QByteArray& b)
{
    const QString ta = QFile::decodeName(a);
    const QString tb = QFile::decodeName(b);
    // A name whose bytes do not decode back to the same bytes is compared as bytes, with only
    // ASCII letters folded.
    if (QFile::encodeName(ta) == a && QFile::encodeName(tb) == b)
        return ta.compare(tb, Qt::CaseInsensitive) == 0;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool memeFichier(const QByteArray& a, const QByteArray& b)
{
    const Place pa = placeDe(a);
    const Place pb = placeDe(b);
    // The first test matches a target that does not exist yet. The stat test, which follows
    // symbolic links, matches hard links and links to a listed file, but only when both exist.
    if (pa.dossier == pb.dossier && memeNom(pa.nom, pb.nom))
        return true;
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

using Proteges = std::vector<std::pair<QByteArray, QString>>;

Proteges proteges()
{
    Proteges liste;
    const auto base = [&liste](const QString& chemin, const QString& nature) {
        const QString c = chemin.trimmed();
        // A blank setting adds no entry, so an empty path can never match through it.
        if (c.isEmpty())
            return;
        liste.emplace_back(QFile::encodeName(c), nature);
        // Its journal holds changes not yet in the file: replacing it loses them as surely.
        for (const char* suffixe : {"-wal", "-shm", "-journal"})
            liste.emplace_back(QFile::encodeName(c + QLatin1String(suffixe)), nature);
    };
    const QString principale = QStringLiteral("la base de données principale");
    const QString catalogue = QStringLiteral("le catalogue des codes");
    base(Reglages::cheminBase(), principale);
    base(Reglages::cheminCatalogue(), catalogue);
    // Where the program keeps them by default: a program folder restored without its settings still holds them.
    base(Reglages::baseParDefaut(), principale);
    base(Reglages::cimParDefaut(), catalogue);
    liste.emplace_back(QFile::encodeName(Environnement::fichierProgramme(QStringLiteral("Vantor.psw"))),
                       QStringLiteral("le fichier des utilisateurs"));
    liste.emplace_back(QFile::encodeName(Environnement::fichierIni()), QStringLiteral("le fichier de paramètres"));
    return liste;
}

QString natureParmi(const Proteges& liste, const QByteArray& chemin)
{
    if (chemin.trimmed().isEmpty())
        return {};
    // The first match in list order wins, so the paths named by the settings come before the
    // default places.
    for (const auto& [protege, nature] : liste) {
        if (memeFichier(chemin, protege))
            return nature;
    }
    return {};
}

} // namespace

namespace FichiersProteges {

QString nature(const QByteArray& chemin)
{
    return natureParmi(proteges(), chemin);
}

OperationsDisque::Protection protection()
{
    // The list sits behind a shared_ptr, so every copy of the returned function shares one list.
    // It is built at the first path judged, not when protection() is called, so the settings are
    // read at that moment.
    return [liste = std::make_shared<std::optional<Proteges>>()](const QByteArray& chemin) {
        if (!*liste)
            *liste = proteges();
        return natureParmi(**liste, chemin);
    };
}

QString nature(const QString& chemin)
{
    if (chemin.trimmed().isEmpty())
        return {};
    // cleanPath removes ".." textually before encoding; placeDe then resolves links in the folder.
    return nature(QFile::encodeName(QDir::cleanPath(QFileInfo(chemin).absoluteFilePath())));
}

void refuser(const QString& chemin)
{
    const QString n = nature(chemin);
    if (!n.isEmpty())
        throw Erreur(QStringLiteral("Le fichier %1 est un fichier du logiciel (%2) : il ne peut pas être remplacé. "
                                    "Choisissez un autre nom de fichier.")
                         .arg(QDir::toNativeSeparators(chemin), n));
}

} // namespace FichiersProteges
