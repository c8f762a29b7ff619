#include "RegistreTravail.h"

#include "Environnement.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegistreTravail {

namespace {

const QString kPrefixe = QStringLiteral("Travail-");
const QString kSuffixe = QStringLiteral(".reg");
// More than a path of the system's longest, each byte percent-encoded.
constexpr qsizetype kTailleMax = 3 * PATH_MAX + 1;

// The entry's lock, taken without waiting: 0, or the system's error number (EWOULDBLOCK while another holds it).
int verrou(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool ecrireTout(int fd, const QByteArray& octets)
{
    qsizetype fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + fait, static_cast<size_t>(octets.size() - fait));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fait += n;
    }
    return true;
}

// The entry's bytes, read through the descriptor that holds its lock: on a share that emulates locks per process
// (NFS), closing another descriptor of the file would drop it.
std::optional<QByteArray> lire(int fd)
{
    QByteArray octets;
    char tampon[4096];
    // Longer than any entry: not one.
    while (octets.size() <= kTailleMax) {
        const ssize_t n = ::read(fd, tampon, sizeof(tampon));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return octets;
        octets.append(tampon, n);
    }
    return octets;
}

bool existe(const QByteArray& chemin)
{
    struct stat st = {};
    return ::lstat(chemin.constData(), &st) == 0;
}

QString natif(const QByteArray& chemin)
{
    return QDir::toNativeSeparators(QFile::decodeName(chemin));
}

bool dossierLa(const QByteArray& chemin)
{
    struct stat st = {};
    return ::stat(OperationsDisque::dossierDe(chemin).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What becomes of one entry whose writer is gone: its name removed, then the entry; a sentence when something stays.
QString retirer(const QByteArray& entree, const QByteArray& octets, const OperationsDisque::Protection& protection)
{
    const std::optional<QByteArray> chemin = lireEntree(octets);
    // Written in part (the beginning of an entry, an empty file included): the name was never made, since it is made
    // only once its entry is whole.
    const bool enPartie =
        !octets.contains('\n') && std::all_of(octets.begin(), octets.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (!chemin && enPartie) {
        ::unlink(entree.constData());
        return {};
    }
    if (!chemin)
        return QStringLiteral("Le registre %1 ne nomme pas un fichier de travail du logiciel : rien n'a été retiré ; "
                              "supprimez ce registre.")
            .arg(natif(entree));
    const QString nom = QFile::decodeName(chemin->mid(chemin->lastIndexOf('/') + 1));
    const QString nature = protection ? protection(*chemin) : QString();
    if (!OperationsDisque::estNomTravail(nom) || !nature.isEmpty())
        return QStringLiteral("Le registre %1 nomme %2, qui n'est pas un fichier de travail du logiciel : rien n'a été "
                              "retiré ; supprimez ce registre.")
            .arg(natif(entree), natif(*chemin));
    if (::unlink(chemin->constData()) != 0 && errno != ENOENT)
        return QStringLiteral("Le fichier de travail %1 n'a pas pu être retiré : %2.")
            .arg(natif(*chemin), TextesErreurs::systeme(errno));
    // A folder not there may be a disk not mounted yet: the name may still stand on it.
    if (dossierLa(*chemin))
        ::unlink(entree.constData());
    return {};
}

} // namespace

QByteArray ecrireEntree(const QByteArray& chemin)
{
    return chemin.toPercentEncoding("/") + '\n';
}

std::optional<QByteArray> lireEntree(const QByteArray& octets)
{
    if (!octets.endsWith('\n') || octets.count('\n') != 1)
        return std::nullopt;
    const QByteArray chemin = QByteArray::fromPercentEncoding(octets.chopped(1));
    if (!chemin.startsWith('/') || chemin.endsWith('/') || chemin.contains('\0') || ecrireEntree(chemin) != octets)
        return std::nullopt;
    return chemin;
}

Inscription::~Inscription()
{
    effacer();
}

bool Inscription::noter(const QByteArray& chemin)
{
    effacer();
    const QByteArray dossier = QFile::encodeName(Environnement::dossierProgramme());
    for (int essai = 0; essai < 100; ++essai) {
        const QByteArray entree = dossier + '/' + QFile::encodeName(kPrefixe) + OperationsDisque::suffixeAleatoire() +
                                  QFile::encodeName(kSuffixe);
        const int fd = ::open(entree.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Held from before its content: an entry whose lock is free names nothing of a living writer. The start may
        // have found it before it was held, and taken it away as one left empty: another one, then. A disk without
        // locks holds nothing, and the start leaves what it cannot judge.
        const int code = verrou(fd);
        struct stat st = {};
        if (code == EWOULDBLOCK || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (!ecrireTout(fd, ecrireEntree(chemin))) {
            ::unlink(entree.constData());
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_entree = entree;
        return true;
    }
    return false;
}

void Inscription::effacer()
{
    if (m_fd < 0)
        return;
    ::unlink(m_entree.constData());
    ::close(m_fd);
    m_fd = -1;
    m_entree.clear();
}

QStringList nettoyer(const QString& dossierRegistre, const OperationsDisque::Protection& protection)
{
    QStringList phrases;
    const QDir d(dossierRegistre);
    for (const QString& nom : d.entryList({kPrefixe + QLatin1Char('*') + kSuffixe}, QDir::Files | QDir::Hidden)) {
        const QByteArray entree = QFile::encodeName(d.filePath(nom));
        // Open for writing: some shares (NFS) give an exclusive lock only on such a descriptor.
        const int fd = ::open(entree.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const int code = verrou(fd);
        if (code == EWOULDBLOCK) {
            // Its writer lives: the name is on its way to its target.
        } else if (code != 0) {
            const std::optional<QByteArray> octets = lire(fd);
            const std::optional<QByteArray> chemin = octets ? lireEntree(*octets) : std::nullopt;
            if (chemin && existe(*chemin))
                phrases << QStringLiteral("Le fichier de travail %1 a été laissé : le logiciel ne peut pas savoir si "
                                          "l'écriture qui l'a fait est finie (son verrou est refusé : %2).")
                               .arg(natif(*chemin), TextesErreurs::systeme(code));
        } else if (const std::optional<QByteArray> octets = lire(fd)) {
            if (const QString phrase = retirer(entree, *octets, protection); !phrase.isEmpty())
                phrases << phrase;
        }
        ::close(fd);
    }
    return phrases;
}

} // namespace RegistreTravail
