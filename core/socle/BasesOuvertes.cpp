#include "BasesOuvertes.h"

#include "Erreur.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Ouvertes
{
    QMutex verrou;
    QHash<QString, int> parFichier;
};

Ouvertes& ouvertes()
{
    static Ouvertes o;
    return o;
}

} // namespace

namespace BasesOuvertes {

void debut(const QString& fichierCanonique)
{
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    ++o.parFichier[fichierCanonique];
}

bool fin(const QString& fichierCanonique)
{
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    const auto i = o.parFichier.find(fichierCanonique);
    if (i == o.parFichier.end() || --i.value() > 0)
        return false;
    o.parFichier.erase(i);
    return true;
}

bool contient(const QString& chemin)
{
    if (chemin.isEmpty())
        return false;
    // The canonical path is resolved by name: no descriptor of the file is opened to learn it.
    const QString canonique = QFileInfo(chemin).canonicalFilePath();
    if (canonique.isEmpty())
        return false;
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    return o.parFichier.contains(canonique);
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
