#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the folder and volume lists of the folder dialog show.
namespace Dossiers {

struct Element
{
    QString chemin;
    QString nom;
    // Depth from the root; the folders leading to the current one are open, its sub-folders are not.
    int niveau = 0;
    bool ouvert = false;
};

// The root, each folder down to the current one, then the current folder's visible sub-folders in name
// order (case ignored).
[[nodiscard]] std::vector<Element> contenu(const QString& courant);

// Root paths of the mounted volumes that can hold files, in order.
[[nodiscard]] QStringList volumes();

// Root path of the volume that holds the path.
[[nodiscard]] QString volumeDe(const QString& chemin);

// The volume is mounted and its root can be listed.
[[nodiscard]] bool lisible(const QString& racine);

} // namespace Dossiers
