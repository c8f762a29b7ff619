#include "FichiersProteges.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Reglages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

// The folder as the system resolves it, and the name in it.
struct Place
{
    QString dossier;
    QString nom;
};

Place placeDe(const QString& chemin)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()));
    const QString dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
    return {dossier.isEmpty() ? info.absolutePath() : dossier, info.fileName()};
}

bool memeFichier(const QString& a, const QString& b)
{
    const Place pa = placeDe(a);
    const Place pb = placeDe(b);
    if (pa.dossier == pb.dossier && pa.nom.compare(pb.nom, Qt::CaseInsensitive) == 0)
        return true;
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<std::pair<QString, QString>> proteges()
{
    std::vector<std::pair<QString, QString>> liste;
    const auto base = [&liste](const QString& chemin, const QString& nature) {
        if (chemin.trimmed().isEmpty())
            return;
        liste.emplace_back(chemin.trimmed(), nature);
        // Its journal holds changes not yet in the file: replacing it loses them as surely.
        for (const char* suffixe : {"-wal", "-shm", "-journal"})
            liste.emplace_back(chemin.trimmed() + QLatin1String(suffixe), nature);
    };
    base(Reglages::cheminBase(), QStringLiteral("la base de données principale"));
    base(Reglages::cheminCatalogue(), QStringLiteral("le catalogue des codes"));
    liste.emplace_back(Environnement::fichierProgramme(QStringLiteral("Vantor.psw")),
                       QStringLiteral("le fichier des utilisateurs"));
    liste.emplace_back(Environnement::fichierIni(), QStringLiteral("le fichier de paramètres"));
    return liste;
}

} // namespace

namespace FichiersProteges {

QString nature(const QString& chemin)
{
    if (chemin.trimmed().isEmpty())
        return {};
    for (const auto& [protege, nature] : proteges()) {
        if (memeFichier(chemin, protege))
            return nature;
    }
    return {};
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
