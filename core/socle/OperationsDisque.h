#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// What the checked writer and the sets of files share on the disk: the names of their work files, the renames that
// never replace another file, and how a file is known again after a stop. Paths are the system's bytes.
namespace OperationsDisque {

// The random part of a work name.
constexpr qsizetype kLongueurSuffixe = 8;

[[nodiscard]] QByteArray suffixeAleatoire();

// A name beside the target that no other file of the folder takes for its own: hidden, and marked as a copy
// (".<name>~" and eight letters or digits).
[[nodiscard]] QByteArray nomTravail(const QByteArray& dossier, const QByteArray& cible);

// True when the name (without its folder) is a work name of the checked writer, for that target's name or, when
// none is given, for any.
[[nodiscard]] bool estNomTravail(const QString& nom, const QString& nomCible = {});

// Removes the work files that a process stopped between naming its file and renaming it left in the folder, those
// of one target or, when none is given, of any; a work file still held open by its writer is left to it.
void retirerRestes(const QByteArray& dossier, const QByteArray& cible = {});

// Holds the file open for its writer, so that retirerRestes() leaves it alone while the writer lives.
void tenir(int fd);

// A disk that gives a file no second name (FAT, many network shares).
[[nodiscard]] bool sansSecondNom(int code);

// Gives the file the target's name only while no file has that name, in one step where the disk allows it. The
// system's error number, 0 when done. With exclusif, a disk without such a rename takes the target's name by an
// exclusive creation first (never lost to another file, but left empty by a stop before the rename); without it,
// the rename is a plain one there.
[[nodiscard]] int nommerSansRemplacer(const QByteArray& source, const QByteArray& cible, bool exclusif);

// Syncs the folder, so that the renames made in it reach the disk.
void synchroniserDossier(const QByteArray& dossier);

[[nodiscard]] QByteArray dossierDe(const QByteArray& chemin);

// How a file is known again after a stop: its inode, size and last change of content. The device is left out: a
// network share gets another one at each mount.
struct Identite
{
    quint64 inode = 0;
    qint64 taille = 0;
    qint64 modification = 0;

    friend bool operator==(const Identite&, const Identite&) = default;

    [[nodiscard]] QByteArray texte() const;
    [[nodiscard]] static std::optional<Identite> lire(const QByteArray& texte);
};

// The identity of the file of that name, not following a link; none when there is no such file.
[[nodiscard]] std::optional<Identite> identite(const QByteArray& chemin);
[[nodiscard]] std::optional<Identite> identite(int fd);

} // namespace OperationsDisque
