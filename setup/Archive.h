#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Extraction of the update packages (standard ZIP archives) into a folder that nothing in them may leave.
// The whole archive is checked first, names and data, every entry read to its end so that a damaged one
// fails its checksum: one bad entry and nothing is written. Each file is then written beside its target
// under a temporary name and renamed over it once every file of the archive is ready.
namespace Archive {

enum class Mode {
    // Entries land under the target with their recorded folders.
    AvecDossiers,
    // Entries land straight in the target, their recorded folders ignored.
    SansDossiers,
};

// What an entry name leads to: a path relative to the target with "/" separators, or why it is refused.
struct Nom
{
    QString chemin;
    QString refus;
    bool dossier = false;
};

// Names are read with "\" as a separator too. Absolute names, drive-prefixed names, empty names and any
// ".." part are refused; without folders only the last part counts.
[[nodiscard]] Nom analyserNom(const QString& nom, Mode mode);

struct Bilan
{
    // The folder the files went to (the target, or its sub-folder as found on disk).
    QString dossier;
    // Files written, in the order of the archive.
    QStringList ecrits;
    // What failed, one line each, in the user's words.
    QStringList echecs;
    [[nodiscard]] bool reussi() const { return echecs.isEmpty(); }
};

// Checks the archive against the target without writing anything. sousDossier (e.g. "lib") is created
// under the target when needed, and bounded by the target as well.
[[nodiscard]] Bilan verifier(const QString& archive, const QString& cible, Mode mode, const QString& sousDossier = {});

// Checks, then writes. Existing files are always replaced; an entry whose name differs only in case from
// an existing file replaces that file.
[[nodiscard]] Bilan extraire(const QString& archive, const QString& cible, Mode mode, const QString& sousDossier = {});

// The check of an archive held in memory (same rules as verifier).
[[nodiscard]] Bilan verifierOctets(const QByteArray& octets, const QString& nomArchive, const QString& cible, Mode mode,
                                   const QString& sousDossier = {});

} // namespace Archive
