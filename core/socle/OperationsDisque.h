#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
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

// What a path is when it is one of the program's own files ("le fichier des utilisateurs"), "" otherwise: judged on
// the bytes given, as the system resolves them.
using Protection = std::function<QString(const QByteArray&)>;

// How a file is known again after a stop: its size and a digest of its bytes. Neither its inode nor its times: a disk
// mounted again (FAT, a share without the server's inode numbers) gives the same file other ones, and another file
// may take a freed inode with the same size within the same second. A symbolic link is known by the path it holds.
struct Identite
{
    // The size in bytes; -1 for a symbolic link.
    qint64 taille = 0;
    QByteArray empreinte;

    friend bool operator==(const Identite&, const Identite&) = default;

    [[nodiscard]] QByteArray texte() const;
    [[nodiscard]] static std::optional<Identite> lire(const QByteArray& texte);
};

// The digest of bytes as Identite keeps it, computed piece by piece.
class Empreinte
{
public:
    Empreinte();
    ~Empreinte();
    Empreinte(const Empreinte&) = delete;
    Empreinte& operator=(const Empreinte&) = delete;
    void ajouter(QByteArrayView octets);
    [[nodiscard]] Identite identite() const;

private:
    struct Etat;
    std::unique_ptr<Etat> m_etat;
};

// What stands under a name: nothing, or what can be known of it.
struct Present
{
    // Something has the name (a file, a link, a folder, or an entry that cannot be looked at).
    bool existe = false;
    // Its identity, when it is a file or a link whose bytes could be read.
    std::optional<Identite> identite;
    // The system's error number when what stands under the name could not be looked at or read (a share whose session
    // expired, a failing disk): nothing is known of it. 0 otherwise.
    int code = 0;
};

// What stands under the name, not following a link. A file is read only when its size is one of those given (the
// sizes of the files it may be): another size gives its identity without a digest, which no file's identity equals.
[[nodiscard]] Present examiner(const QByteArray& chemin, const QList<qint64>& tailles);
// The identity of the file or link of that name, read whole; none when there is no such file or it cannot be read.
[[nodiscard]] std::optional<Identite> identite(const QByteArray& chemin);
// The identity of the open file, read whole from its start.
[[nodiscard]] std::optional<Identite> identite(int fd);

} // namespace OperationsDisque
