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
    QHash<QString, QString> fichierDe;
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
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    o.fichierDe.insert(connexion, fichierCanonique);
    ++o.parFichier[fichierCanonique];
}

QString fin(const QString& connexion)
{
    Ouvertes& o = ouvertes();
    const QMutexLocker garde(&o.verrou);
    const QString fichier = o.fichierDe.take(connexion);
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
