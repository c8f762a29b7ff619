#pragma once

#include "OperationsDisque.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The journal of a set of files: one line per target, written whole before the set's first rename, read back by
// the next start when the run stopped. Paths are the system's bytes, percent-encoded.
namespace JournalLot {

// One target of a set: a file renamed over it, or the target removed. An older file keeps a second name, beside it,
// until the set is whole.
struct Pas
{
    bool retrait = false;
    bool existait = false;
    QByteArray cible;
    // The older file's second name (a name no work file of the target ever takes).
    QByteArray ancien;
    // The name the new file has beside the target before its rename (none for a removal).
    QByteArray travail;
    // How the older file, and the new one, are known again.
    std::optional<OperationsDisque::Identite> ancienne;
    std::optional<OperationsDisque::Identite> nouvelle;
};

[[nodiscard]] QByteArray ecrire(const std::vector<Pas>& pas);

// The steps, or none when the journal is damaged or names a file elsewhere than its target's folder: only clean
// absolute paths, and second and work names beside their own target.
[[nodiscard]] std::optional<std::vector<Pas>> lire(const QByteArray& octets);

// What a journal that cannot be read may still name: the target of each line that gives one.
[[nodiscard]] QList<QByteArray> ciblesLisibles(const QByteArray& octets);

// The older file's second name for the target.
[[nodiscard]] QByteArray nomAncien(const QByteArray& cible);

[[nodiscard]] QString nomNatif(const QByteArray& chemin);

// "a, b et c".
[[nodiscard]] QString listeNoms(const QList<QByteArray>& chemins);

} // namespace JournalLot
