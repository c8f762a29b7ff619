#include "BasesOuvertes.h"

#include "Erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

#include <optional>
#include <utility>

namespace {

// A file as the system knows it, whatever name reaches it: a second name (a hard link) is the same file.
using Identite = std::pair<quint64, quint64>;

// Asked of the path (stat): no descriptor of the file is opened to learn it.
std::optional<Identite> identite(const QString& chemin)
{
    struct stat s = {};
    if (chemin.isEmpty() || ::stat(QFile::encodeName(chemin).constData(), &s) != 0)
        return std::nullopt;
    return Identite{static_cast<quint64>(s.st_dev), static_cast<quint64>(s.st_ino)};
}

struct Ouverte
{
    QString fichier;
    std::optional<Identite> id;
};

struct Ouvertes
{
    QMutex verrou;
    QHash<QString, int> parFichier;
    QHash<QString, Ouverte> fichierDe;
};

Ouvertes& ouvertes()
{
    static Ouvertes o;
    return o;
}

} // namespace

namespace BasesOuvertes {

void debut(const QString& connexion, const QString& fichierCanonique)
{
    const std::optional<Identite> id = identite(fichierCanonique);
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    o.fichierDe.insert(connexion, {fichierCanonique, id});
    ++o.parFichier[fichierCanonique];
}

QString fin(const QString& connexion)
{
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    const QString fichier = o.fichierDe.take(connexion).fichier;
    const auto i = o.parFichier.find(fichier);
    if (fichier.isEmpty() || i == o.parFichier.end() || --i.value() > 0)
        return {};
    o.parFichier.erase(i);
    return fichier;
}

bool contient(const QString& chemin)
{
    if (chemin.isEmpty())
        return false;
    // The canonical path is resolved by name: no descriptor of the file is opened to learn it.
    const QString canonique = QFileInfo(chemin).canonicalFilePath();
    if (canonique.isEmpty())
        return false;
    const std::optional<Identite> id = identite(canonique);
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    if (o.parFichier.contains(canonique))
        return true;
    if (!id)
        return false;
    for (const Ouverte& ouverte : std::as_const(o.fichierDe))
        if (ouverte.id == id)
            return true;
    return false;
}

QString refus(const QString& chemin)
{
    return QStringLiteral("Le fichier %1 est la base de données ouverte par le logiciel : choisissez un autre "
                          "fichier.")
        .arg(QDir::toNativeSeparators(chemin));
}

void verifier(const QString& chemin)
{
    if (contient(chemin))
        throw Erreur(75, refus(chemin));
}

} // namespace BasesOuvertes
