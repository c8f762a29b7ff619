#pragma once

#include "OperationsDisque.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The journal of a set of files: one line per target, written whole before the set's first rename, read back by
// the next start when the run stopped. Paths are the system's bytes, percent-encoded; each file of the set is known
// by its size and the digest of its bytes.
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
    // What the older file, and the new one, hold.
    std::optional<OperationsDisque::Identite> ancienne;
    std::optional<OperationsDisque::Identite> nouvelle;
};

[[nodiscard]] QByteArray ecrire(const std::vector<Pas>& pas);

// The steps, or none when the bytes are not a whole journal of this version.
[[nodiscard]] std::optional<std::vector<Pas>> lire(const QByteArray& octets);

// A journal of an earlier version, which knew the files by their inode numbers: this one cannot judge its files.
[[nodiscard]] bool ancienneVersion(const QByteArray& octets);

// What in the steps the program never writes, as said after "Le journal … nomme " ("deux fois le fichier …"), or ""
// when it could have written them all: clean absolute paths that the system's bytes and the program's text give
// alike, each target once, second and work names of the target's own beside it.
[[nodiscard]] QString refus(const std::vector<Pas>& pas);

// What a journal that cannot be read may still name: the target of each line that gives one, and the names beside
// them that the set may have left (second and work names).
[[nodiscard]] QList<QByteArray> ciblesLisibles(const QByteArray& octets);
[[nodiscard]] QList<QByteArray> nomsLisiblesACote(const QByteArray& octets);

// The older file's second name for the target.
[[nodiscard]] QByteArray nomAncien(const QByteArray& cible);

[[nodiscard]] QString nomNatif(const QByteArray& chemin);

// "a, b et c".
[[nodiscard]] QString listeNoms(const QList<QByteArray>& chemins);

} // namespace JournalLot
