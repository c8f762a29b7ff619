#include "OperationsDisque.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace OperationsDisque {

namespace {

// The digest's length in bytes (BLAKE2b of 256 bits), and the pieces a file is read in.
constexpr qsizetype kOctetsEmpreinte = 32;
constexpr qsizetype kMorceau = 1 << 20;

bool estSuffixe(QStringView suffixe)
{
    return suffixe.size() == kLongueurSuffixe && std::all_of(suffixe.begin(), suffixe.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
           });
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
    return QByteArray::number(taille) + ':' + empreinte.toHex();
}

std::optional<Identite> Identite::lire(const QByteArray& texte)
{
    const QList<QByteArray> champs = texte.split(':');
    if (champs.size() != 2 || champs[1].size() != 2 * kOctetsEmpreinte)
        return std::nullopt;
    bool ok = false;
    Identite i{champs[0].toLongLong(&ok), QByteArray::fromHex(champs[1])};
    // Only the forms texte() writes: lower-case digits, a size of a file or -1 for a link.
    if (!ok || i.taille < -1 || i.empreinte.toHex() != champs[1] || QByteArray::number(i.taille) != champs[0])
        return std::nullopt;
    return i;
}

struct Empreinte::Etat
{
    QCryptographicHash hachage{QCryptographicHash::Blake2b_256};
    qint64 taille = 0;
};

Empreinte::Empreinte() : m_etat(std::make_unique<Etat>()) {}

Empreinte::~Empreinte() = default;

void Empreinte::ajouter(QByteArrayView octets)
{
    m_etat->hachage.addData(octets);
    m_etat->taille += octets.size();
}

Identite Empreinte::identite() const
{
    return {m_etat->taille, m_etat->hachage.result()};
}

namespace {

// Whatever stands under the name; its bytes read when lire says so for its size.
Present examinerSi(const QByteArray& chemin, const std::function<bool(qint64)>& lire)
{
    Present p;
    struct stat st = {};
    if (::lstat(chemin.constData(), &st) != 0) {
        // A folder that cannot be looked into may hold the name: only a name surely missing is nothing.
        p.existe = errno != ENOENT && errno != ENOTDIR;
        if (p.existe)
            p.code = errno;
        return p;
    }
    p.existe = true;
    if (S_ISLNK(st.st_mode)) {
        QByteArray lien(st.st_size + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(chemin.constData(), lien.data(), static_cast<size_t>(lien.size()));
        if (n < 0 || n >= lien.size()) {
            // A link changed meanwhile (longer than it was) is read again at the next look.
            p.code = n < 0 ? errno : EAGAIN;
            return p;
        }
        Empreinte e;
        e.ajouter(QByteArrayView(lien.constData(), n));
        p.identite = Identite{-1, e.identite().empreinte};
        return p;
    }
    if (!S_ISREG(st.st_mode))
        return p;
    if (!lire(st.st_size)) {
        p.identite = Identite{static_cast<qint64>(st.st_size), {}};
        return p;
    }
    // Never blocked by a special file put there meanwhile, never through a link.
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Replaced meanwhile by a link or a special file: that is what stands there now, which is no file of the set.
    if (fd < 0 && errno != ELOOP && errno != ENXIO) {
        p.code = errno;
        return p;
    }
    if (fd < 0)
        return p;
    // A special file is no file of the set; bytes that cannot be read are not known.
    errno = 0;
    p.identite = identite(fd);
    if (!p.identite)
        p.code = errno;
    ::close(fd);
    return p;
}

} // namespace

std::optional<Identite> identite(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    Empreinte e;
    std::unique_ptr<char[]> tampon = std::make_unique_for_overwrite<char[]>(kMorceau);
    for (off_t position = 0;;) {
        const ssize_t n = ::pread(fd, tampon.get(), kMorceau, position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return e.identite();
        e.ajouter(QByteArrayView(tampon.get(), n));
        position += n;
    }
}

Present examiner(const QByteArray& chemin, const QList<qint64>& tailles)
{
    return examinerSi(chemin, [&tailles](qint64 taille) { return tailles.contains(taille); });
}

std::optional<Identite> identite(const QByteArray& chemin)
{
    return examinerSi(chemin, [](qint64) { return true; }).identite;
}

} // namespace OperationsDisque
