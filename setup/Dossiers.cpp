/*
 * Feeds the folder dialog: contenu turns a path into breadcrumb rows followed by the current
 * folder's sub-folders, and the volume functions give the roots it can switch to. Every function
 * asks the file system afresh, so nothing is kept between calls.
 */
#include "Dossiers.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace Dossiers {

std::vector<Element> contenu(const QString& courant)
{
    std::vector<Element> elements;
    // A relative path is made absolute and cleaned first, so "/usr/./share/" yields the parts
    // "usr" and "share".
    const QString propre = QDir::cleanPath(QFileInfo(courant).absoluteFilePath());
    const QStringList parties = propre.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    elements.push_back({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString chemin;
    for (qsizetype i = 0; i < parties.size(); ++i) {
        chemin += QLatin1Char('/') + parties.at(i);
        elements.push_back({chemin, parties.at(i), static_cast<int>(i) + 1, true});
    }
    QStringList sous = QDir(propre).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator ordre;
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(sous.begin(), sous.end(), [&](const QString& a, const QString& b) { return ordre.compare(a, b) < 0; });
    // Sub-folders sit one level below the current folder: for "/usr/share" the rows are "/" at 0,
    // "/usr" at 1, "/usr/share" at 2, and its sub-folders at 3.
    const int niveau = static_cast<int>(parties.size()) + 1;
    for (const QString& s : sous)
        elements.push_back({QDir(propre).filePath(s), s, niveau, false});
    return elements;
}

QStringList volumes()
{
    QStringList racines;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && !racines.contains(v.rootPath()))
            racines << v.rootPath();
    }
    std::sort(racines.begin(), racines.end());
    return racines;
}

QString volumeDe(const QString& chemin)
{
    const QStorageInfo v(chemin);
    return v.isValid() ? v.rootPath() : QStringLiteral("/");
}

bool lisible(const QString& racine)
{
    const QStorageInfo v(racine);
    const QFileInfo info(racine);
    return v.isValid() && v.isReady() && info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace Dossiers
