#include "OperationsDisque.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OperationsDisque {

namespace {

bool estSuffixe(QStringView suffixe)
{
    return suffixe.size() == kLongueurSuffixe && std::all_of(suffixe.begin(), suffixe.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
           });
}

std::optional<Identite> identiteDe(const struct stat& st)
{
    return Identite{static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
                    static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

QByteArray suffixeAleatoire()
{
    static constexpr char kLettres[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffixe(kLongueurSuffixe, Qt::Uninitialized);
    for (char& c : suffixe)
        c = kLettres[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kLettres) - 1))];
    return suffixe;
}

QByteArray dossierDe(const QByteArray& chemin)
{
    return chemin.left(chemin.lastIndexOf('/'));
}

QByteArray nomTravail(const QByteArray& dossier, const QByteArray& cible)
{
    const QByteArray nom = cible.mid(cible.lastIndexOf('/') + 1);
    return dossier + "/." + nom + '~' + suffixeAleatoire();
}

bool estNomTravail(const QString& nom, const QString& nomCible)
{
    // "." + the target's name (at least one character) + "~" + the suffix.
    if (nom.size() < kLongueurSuffixe + 3 || !nom.startsWith(u'.') || nom.at(nom.size() - kLongueurSuffixe - 1) != u'~')
        return false;
    if (!nomCible.isEmpty() && QStringView(nom).sliced(1, nom.size() - kLongueurSuffixe - 2) != nomCible)
        return false;
    return estSuffixe(QStringView(nom).last(kLongueurSuffixe));
}

void tenir(int fd)
{
    // A disk without such locks (some shares) holds nothing: its work files are left to the next write alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

void retirerRestes(const QByteArray& dossier, const QByteArray& cible)
{
    const QString nomCible = cible.isEmpty() ? QString() : QFile::decodeName(cible.mid(cible.lastIndexOf('/') + 1));
    const QDir d(QFile::decodeName(dossier));
    for (const QString& nom : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!estNomTravail(nom, nomCible))
            continue;
        const QByteArray chemin = QFile::encodeName(d.filePath(nom));
        const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        // Its writer still has it: the file is on its way to its name.
        const bool libre = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
        if (libre)
            ::unlink(chemin.constData());
        ::close(fd);
    }
}

bool sansSecondNom(int code)
{
    return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK;
}

int nommerSansRemplacer(const QByteArray& source, const QByteArray& cible, bool exclusif)
{
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, cible.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A disk without that rename (network shares): a second name, which is refused when the target exists, then
    // the first name goes.
    if (::link(source.constData(), cible.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (!sansSecondNom(errno))
        return errno;
    struct stat st = {};
    if (!exclusif) {
        if (::lstat(cible.constData(), &st) == 0)
            return EEXIST;
        return ::rename(source.constData(), cible.constData()) == 0 ? 0 : errno;
    }
    // Neither (FAT behind some drivers): the target's name is taken by an exclusive creation, which no other file
    // can win meanwhile, and the whole file is renamed over that empty one of its own.
    const int fd = ::open(cible.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(source.constData(), cible.constData()) != 0) {
        const int e = errno;
        ::unlink(cible.constData());
        return e;
    }
    return 0;
}

void synchroniserDossier(const QByteArray& dossier)
{
    const int d = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return;
    // The rename reaches the disk with the folder; a folder that cannot be synced changes nothing to the file.
    (void)::fsync(d);
    ::close(d);
}

QByteArray Identite::texte() const
{
    return QByteArray::number(inode) + ':' + QByteArray::number(taille) + ':' + QByteArray::number(modification);
}

std::optional<Identite> Identite::lire(const QByteArray& texte)
{
    const QList<QByteArray> champs = texte.split(':');
    if (champs.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    Identite i{champs[0].toULongLong(&ok[0]), champs[1].toLongLong(&ok[1]), champs[2].toLongLong(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return i;
}

std::optional<Identite> identite(const QByteArray& chemin)
{
    struct stat st = {};
    if (::lstat(chemin.constData(), &st) != 0)
        return std::nullopt;
    return identiteDe(st);
}

std::optional<Identite> identite(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return identiteDe(st);
}

} // namespace OperationsDisque
