#include "FichierRemplace.h"

#include "BasesOuvertes.h"
#include "OperationsDisque.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OperationsDisque;

namespace {

// Written to the disk in pieces of this size: a file of any length takes no more memory than that.
constexpr qsizetype kTampon = 1 << 20;

mode_t droitsDe(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

} // namespace

FichierRemplace::FichierRemplace(const QString& cible, Mode mode, QFileDevice::Permissions permissions)
    : m_cible(cible), m_mode(mode)
{
    // A link is followed to the file it names, which is the one replaced; the link stays.
    QFileInfo info(QFileInfo(cible).absoluteFilePath());
    for (int n = 0; mode == Mode::Remplacer && n < 40 && info.isSymLink(); ++n)
        info.setFile(info.symLinkTarget());
    m_cibleNative = QFile::encodeName(info.absoluteFilePath());
    m_dossier = QFile::encodeName(info.absolutePath());

    // A database this process is connected to would be replaced under its connections: what they write next
    // would go to a file no longer there.
    if (BasesOuvertes::contient(info.absoluteFilePath())) {
        m_base = true;
        echouer(EBUSY);
        return;
    }
    struct stat st = {};
    const bool existe = ::lstat(m_cibleNative.constData(), &st) == 0;
    if (existe) {
        if (mode == Mode::Creer) {
            echouer(EEXIST);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            echouer(EISDIR);
            return;
        }
        if (::access(m_cibleNative.constData(), W_OK) != 0) {
            echouer(errno);
            return;
        }
    }
    const bool droitsFixes = existe || permissions;
    const mode_t droits = existe ? (st.st_mode & 07777) : droitsFixes ? droitsDe(permissions) : 0666;
    // Without /proc an unnamed file could not be given its name at the end: a named one stands in.
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::open(m_dossier.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, droitsFixes ? 0600 : 0666);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            echouer(errno);
            return;
        }
    }
    for (int essai = 0; m_fd < 0 && essai < 100; ++essai) {
        m_nomTravail = nomTravail(m_dossier, m_cibleNative);
        (void)m_inscription.noter(m_nomTravail);
        m_fd = ::open(m_nomTravail.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, droitsFixes ? 0600 : 0666);
        if (m_fd < 0) {
            const int e = errno;
            m_inscription.effacer();
            m_nomTravail.clear();
            if (e != EEXIST) {
                echouer(e);
                return;
            }
        }
    }
    if (m_fd < 0) {
        echouer(EEXIST);
        return;
    }
    if (droitsFixes && ::fchmod(m_fd, droits) != 0)
        echouer(errno);
}

FichierRemplace::~FichierRemplace()
{
    if (m_etat != Etat::Place)
        abandonner();
}

bool FichierRemplace::echouer(int code)
{
    if (m_code == 0)
        m_code = code != 0 ? code : EIO;
    return false;
}

bool FichierRemplace::ecrire(QByteArrayView octets)
{
    if (m_code != 0 || m_etat != Etat::Ouvert)
        return echouer(EBADF);
    if (octets.isEmpty())
        return true;
    // What would overfill the buffer goes after a flush, and a piece as large as the buffer straight to the disk:
    // copied into it, it would only be written from there.
    if (m_rempli + octets.size() > kTampon) {
        if (!viderTampon())
            return false;
        if (octets.size() >= kTampon)
            return ecrireDisque(octets);
    }
    // One buffer for the whole file, taken at the first bytes: a buffer given back at each flush grew again by
    // copies, which cost more than the writes themselves on a file of many lines.
    if (!m_tampon)
        m_tampon = std::make_unique_for_overwrite<char[]>(kTampon);
    std::memcpy(m_tampon.get() + m_rempli, octets.data(), static_cast<size_t>(octets.size()));
    m_rempli += octets.size();
    return true;
}

bool FichierRemplace::viderTampon()
{
    if (!ecrireDisque(QByteArrayView(m_tampon.get(), m_rempli)))
        return false;
    m_rempli = 0;
    return true;
}

bool FichierRemplace::ecrireDisque(QByteArrayView octets)
{
    const char* p = octets.data();
    qsizetype reste = octets.size();
    while (reste > 0) {
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(reste));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return echouer(errno);
        // Nothing written and no error: the disk takes no more.
        if (n == 0)
            return echouer(ENOSPC);
        if (m_empreinte)
            m_empreinte->ajouter(QByteArrayView(p, n));
        p += n;
        reste -= n;
    }
    return true;
}

bool FichierRemplace::preparer()
{
    if (m_etat == Etat::Prepare && m_code == 0)
        return true;
    if (m_code != 0 || m_etat != Etat::Ouvert)
        return echouer(EBADF);
    if (!viderTampon())
        return false;
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return echouer(errno);
    m_etat = Etat::Prepare;
    return true;
}

bool FichierRemplace::nommer()
{
    if (m_code != 0 || m_etat != Etat::Prepare)
        return echouer(EBADF);
    // A file that replaces its target gets a name beside it first, so that the rename is the one step a reader
    // sees; one that must not replace another is given its own name at once, by renommer().
    if (!m_nomTravail.isEmpty() || m_mode == Mode::Creer)
        return true;
    const QByteArray fd = "/proc/self/fd/" + QByteArray::number(m_fd);
    // A name given out beforehand (a set's journal records it) is the one taken, or none.
    for (int essai = 0; essai < (m_nomPrevu.isEmpty() ? 100 : 1); ++essai) {
        const QByteArray nom = m_nomPrevu.isEmpty() ? nomTravail(m_dossier, m_cibleNative) : m_nomPrevu;
        (void)m_inscription.noter(nom);
        if (::linkat(AT_FDCWD, fd.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_nomTravail = nom;
            return true;
        }
        const int e = errno;
        m_inscription.effacer();
        if (e != EEXIST)
            return echouer(e);
    }
    return echouer(EEXIST);
}

void FichierRemplace::suivreEmpreinte()
{
    m_empreinte = std::make_unique<Empreinte>();
}

std::optional<Identite> FichierRemplace::identite() const
{
    if (!m_empreinte || m_etat != Etat::Prepare || m_code != 0)
        return std::nullopt;
    return m_empreinte->identite();
}

QByteArray FichierRemplace::nomPrevu(int& code)
{
    code = 0;
    if (!m_nomTravail.isEmpty() || m_mode == Mode::Creer)
        return m_nomTravail;
    for (;;) {
        if (m_nomPrevu.isEmpty())
            m_nomPrevu = nomTravail(m_dossier, m_cibleNative);
        const Present present = OperationsDisque::examiner(m_nomPrevu, {});
        if (!present.existe)
            return m_nomPrevu;
        m_nomPrevu.clear();
        // A name that cannot be looked at (longer than the disk takes) cannot be made either.
        if (present.code != 0) {
            code = present.code;
            return {};
        }
    }
}

bool FichierRemplace::renommer()
{
    if (!nommer())
        return false;
    if (m_mode == Mode::Creer) {
        // The name is given only while no file has it: never over another file.
        int code = 0;
        if (!m_nomTravail.isEmpty())
            code = nommerSansRemplacer(m_nomTravail, m_cibleNative, true);
        else if (::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(m_fd)).constData(), AT_FDCWD,
                          m_cibleNative.constData(), AT_SYMLINK_FOLLOW) != 0)
            code = errno;
        if (code != 0)
            return echouer(code);
    } else if (::rename(m_nomTravail.constData(), m_cibleNative.constData()) != 0) {
        return echouer(errno);
    }
    m_nomTravail.clear();
    m_inscription.effacer();
    fermer();
    m_etat = Etat::Place;
    return true;
}

bool FichierRemplace::placer()
{
    if (!renommer())
        return false;
    synchroniserDossier(m_dossier);
    return true;
}

bool FichierRemplace::valider()
{
    return preparer() && placer();
}

void FichierRemplace::abandonner()
{
    fermer();
    if (!m_nomTravail.isEmpty()) {
        ::unlink(m_nomTravail.constData());
        m_nomTravail.clear();
    }
    m_inscription.effacer();
    m_tampon.reset();
    m_rempli = 0;
    if (m_etat != Etat::Place)
        m_etat = Etat::Abandonne;
}

void FichierRemplace::fermer()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString FichierRemplace::cause() const
{
    if (m_base)
        return QStringLiteral("c'est la base de données ouverte par le logiciel");
    return TextesErreurs::systeme(m_code);
}

QString FichierRemplace::erreur() const
{
    const QString nom = QDir::toNativeSeparators(m_cible);
    if (m_base)
        return BasesOuvertes::refus(m_cible);
    if (m_code == EEXIST && m_mode == Mode::Creer)
        return QStringLiteral("Le fichier %1 existe déjà.").arg(nom);
    return QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.").arg(nom, cause());
}

bool FichierRemplace::remplacer(const QString& cible, QByteArrayView octets, QString* erreur, Mode mode,
                                QFileDevice::Permissions permissions)
{
    FichierRemplace f(cible, mode, permissions);
    if (f.ecrire(octets) && f.valider())
        return true;
    if (erreur)
        *erreur = f.erreur();
    return false;
}
