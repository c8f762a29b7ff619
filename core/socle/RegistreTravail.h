#pragma once

#include "OperationsDisque.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The register of the work names the program makes beside the files it writes (a checked writer's file on its way
// to its target's name): one entry per name in the program folder, made before the name is, and held by its writer
// under a lock as long as the name may stand. The next start removes the names whose writer is gone, and only
// those: a hidden file of the same shape that the program did not note is never touched.
namespace RegistreTravail {

// One work name noted; its entry goes with the object, once the name is gone (renamed into place or removed).
class Inscription
{
public:
    Inscription() = default;
    ~Inscription();
    Inscription(const Inscription&) = delete;
    Inscription& operator=(const Inscription&) = delete;

    // Notes the path in the register of the program folder, in place of the one noted before. False when the
    // register cannot take it: the name may still be made, and a stop then leaves it where nothing removes it.
    bool noter(const QByteArray& chemin);
    // The name is gone: so is its entry.
    void effacer();

private:
    int m_fd = -1;
    QByteArray m_entree;
};

// Removes the work names of the folder's register whose writer is gone, each with its entry. A name is kept, and
// told in one sentence, when its writer cannot be known to be gone (the lock of its entry refused for another cause
// than being held), when it is no work name or one of the program's own files, or when its removal is refused. The
// entry of a name whose folder is not there (a disk not mounted) waits for it.
[[nodiscard]] QStringList nettoyer(const QString& dossierRegistre, const OperationsDisque::Protection& protection);

// An entry's bytes, and the path they name; none when they are not a whole entry (a stop while it was written).
[[nodiscard]] QByteArray ecrireEntree(const QByteArray& chemin);
[[nodiscard]] std::optional<QByteArray> lireEntree(const QByteArray& octets);

} // namespace RegistreTravail
