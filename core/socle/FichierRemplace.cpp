#include "FichierRemplace.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr qsizetype kLongueurSuffixe = 8;

QByteArray suffixeAleatoire()
{
    static constexpr char kLettres[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffixe(kLongueurSuffixe, Qt::Uninitialized);
    for (char& c : suffixe)
        c = kLettres[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kLettres) - 1))];
    return suffixe;
}

// A name beside the target that no other file of the folder takes for its own: hidden, and marked as a copy.
QByteArray nomTravail(const QByteArray& dossier, const QByteArray& cible)
{
    const QByteArray nom = cible.mid(cible.lastIndexOf('/') + 1);
    return dossier + "/." + nom + '~' + suffixeAleatoire();
}

// The work names of the target that a process killed between giving its file a name and renaming it left behind:
// the new content whole, under a hidden name. The next write of the target takes them away.
void retirerRestes(const QByteArray& dossier, const QByteArray& cible)
{
    const QByteArray debut = nomTravail(dossier, cible).chopped(kLongueurSuffixe);
    const QString nomDebut = QFile::decodeName(debut.mid(debut.lastIndexOf('/') + 1));
    const QDir d(QFile::decodeName(dossier));
    for (const QString& nom : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (nom.size() != nomDebut.size() + kLongueurSuffixe || !nom.startsWith(nomDebut))
            continue;
        const QStringView suffixe = QStringView(nom).sliced(nomDebut.size());
        if (std::all_of(suffixe.begin(), suffixe.end(),
                        [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }))
            ::unlink(QFile::encodeName(d.filePath(nom)).constData());
    }
}

// A disk that gives a file no second name (FAT, many network shares).
bool sansSecondNom(int code)
{
    return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK;
}

// Gives the work file the target's name only while no file has that name, in one step where the disk allows it.
// The system's error number, 0 when done.
int nommerSansRemplacer(const QByteArray& travail, const QByteArray& cible)
{
    if (::renameat2(AT_FDCWD, travail.constData(), AT_FDCWD, cible.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A disk without that rename (network shares): a second name, which is refused when the target exists, then
    // the first name goes.
    if (::link(travail.constData(), cible.constData()) == 0) {
        ::unlink(travail.constData());
        return 0;
    }
    if (!sansSecondNom(errno))
        return errno;
    // Neither (FAT behind some drivers): the target's name is taken by an exclusive creation, which no other file
    // can win meanwhile, and the whole file is renamed over that empty one of its own.
    const int fd = ::open(cible.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(travail.constData(), cible.constData()) != 0) {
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
    retirerRestes(m_dossier, m_cibleNative);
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
        m_fd = ::open(m_nomTravail.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, droitsFixes ? 0600 : 0666);
        if (m_fd < 0) {
            const int e = errno;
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
    for (int essai = 0; essai < 100; ++essai) {
        const QByteArray nom = nomTravail(m_dossier, m_cibleNative);
        if (::linkat(AT_FDCWD, fd.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_nomTravail = nom;
            return true;
        }
        if (errno != EEXIST)
            return echouer(errno);
    }
    return echouer(EEXIST);
}

bool FichierRemplace::renommer()
{
    if (!nommer())
        return false;
    if (m_mode == Mode::Creer) {
        // The name is given only while no file has it: never over another file.
        int code = 0;
        if (!m_nomTravail.isEmpty())
            code = nommerSansRemplacer(m_nomTravail, m_cibleNative);
        else if (::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(m_fd)).constData(), AT_FDCWD,
                          m_cibleNative.constData(), AT_SYMLINK_FOLLOW) != 0)
            code = errno;
        if (code != 0)
            return echouer(code);
    } else if (::rename(m_nomTravail.constData(), m_cibleNative.constData()) != 0) {
        return echouer(errno);
    }
    m_nomTravail.clear();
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

namespace {

std::function<void(int)> g_temoin;

constexpr char kEnteteJournal[] = "Vantor lot 1";
const QString kPrefixeJournal = QStringLiteral("Lot-");
const QString kJournalEnCours = QStringLiteral(".jnl");
const QString kJournalFini = QStringLiteral(".fin");

QStringList motifsJournaux()
{
    return {kPrefixeJournal + QLatin1Char('*') + kJournalEnCours, kPrefixeJournal + QLatin1Char('*') + kJournalFini};
}

// One step of a set: a file renamed over its target, or a target removed. An older file keeps a second name, beside
// it, until the set is whole: the name the journal gives it, which no work file of the target ever takes.
struct Pas
{
    bool retrait = false;
    bool existait = false;
    QByteArray cible;
    QByteArray ancien;
    FichierRemplace* fichier = nullptr;
};

QByteArray nomAncien(const QByteArray& cible)
{
    const qsizetype barre = cible.lastIndexOf('/');
    return nomTravail(cible.left(barre), cible) + ".anc";
}

bool existe(const QByteArray& chemin)
{
    struct stat st = {};
    return ::lstat(chemin.constData(), &st) == 0;
}

QByteArray ecrireJournal(const std::vector<Pas>& pas)
{
    QByteArray j = QByteArray(kEnteteJournal) + '\n';
    for (const Pas& p : pas)
        j += QByteArray(p.retrait ? "R " : "F ") + (p.existait ? "1 " : "0 ") + p.cible.toPercentEncoding() + ' ' +
             p.ancien.toPercentEncoding() + '\n';
    return j;
}

std::optional<std::vector<Pas>> lireJournal(const QByteArray& octets)
{
    const QList<QByteArray> lignes = octets.split('\n');
    if (lignes.size() < 2 || lignes.front() != kEnteteJournal || !lignes.back().isEmpty())
        return std::nullopt;
    std::vector<Pas> pas;
    for (qsizetype i = 1; i + 1 < lignes.size(); ++i) {
        const QList<QByteArray> champs = lignes[i].split(' ');
        if (champs.size() != 4 || (champs[0] != "F" && champs[0] != "R") || (champs[1] != "0" && champs[1] != "1"))
            return std::nullopt;
        Pas p{champs[0] == "R", champs[1] == "1", QByteArray::fromPercentEncoding(champs[2]),
              QByteArray::fromPercentEncoding(champs[3])};
        // Only absolute names, and a second name beside its own target: a journal never moves a file elsewhere.
        const qsizetype barre = p.cible.lastIndexOf('/');
        if (!p.cible.startsWith('/') || barre < 0 || !p.ancien.startsWith(p.cible.left(barre + 1) + '.') ||
            !p.ancien.endsWith(".anc") || p.ancien.indexOf('/', barre + 1) >= 0)
            return std::nullopt;
        pas.push_back(std::move(p));
    }
    return pas;
}

QString nomNatif(const QByteArray& chemin)
{
    return QDir::toNativeSeparators(QFile::decodeName(chemin));
}

QString listeNoms(const std::vector<const Pas*>& pas)
{
    QStringList noms;
    for (const Pas* p : pas)
        noms << nomNatif(p->cible);
    if (noms.size() < 2)
        return noms.join(QString());
    const QString dernier = noms.takeLast();
    return noms.join(QStringLiteral(", ")) + QStringLiteral(" et ") + dernier;
}

QString listeNoms(const std::vector<Pas>& pas)
{
    std::vector<const Pas*> tous;
    for (const Pas& p : pas)
        tous.push_back(&p);
    return listeNoms(tous);
}

// Puts each target back as it was before the set: its older file under its own name again, or no file where
// there was none; the work files of the targets go. The steps not yet made change nothing, so a run stopped at
// any point (this one's included) is undone alike. The targets that could not be put back, with the cause.
std::vector<std::pair<const Pas*, int>> defaire(const std::vector<Pas>& pas)
{
    std::vector<std::pair<const Pas*, int>> echecs;
    for (auto it = pas.rbegin(); it != pas.rend(); ++it) {
        const Pas& p = *it;
        struct stat st = {};
        const QByteArray dossier = p.cible.left(p.cible.lastIndexOf('/'));
        // A folder gone (a disk taken away) says nothing of its files: the set waits for it.
        if (::stat(dossier.constData(), &st) != 0) {
            echecs.emplace_back(&p, errno);
            continue;
        }
        if (!p.retrait)
            retirerRestes(dossier, p.cible);
        if (existe(p.ancien)) {
            if (::rename(p.ancien.constData(), p.cible.constData()) != 0) {
                echecs.emplace_back(&p, errno);
                continue;
            }
            // Both names of one file: the rename left them as they were.
            if (existe(p.ancien))
                ::unlink(p.ancien.constData());
        } else if (!p.retrait && !p.existait && ::lstat(p.cible.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                   ::unlink(p.cible.constData()) != 0) {
            // Where there was no file, the new one goes (a folder made there meanwhile is not the set's).
            echecs.emplace_back(&p, errno);
        }
    }
    return echecs;
}

// Every file of the set in place: the older files' second names and any work file go.
void finir(const std::vector<Pas>& pas)
{
    for (const Pas& p : pas) {
        ::unlink(p.ancien.constData());
        if (!p.retrait)
            retirerRestes(p.cible.left(p.cible.lastIndexOf('/')), p.cible);
    }
}

// What could not be put back, and when it will be.
QString nonRemis(const std::vector<std::pair<const Pas*, int>>& echecs)
{
    QStringList phrases;
    for (const auto& [p, code] : echecs)
        phrases << QStringLiteral("Le fichier %1 n'a pas pu être remis dans son état précédent : %2.")
                       .arg(nomNatif(p->cible), TextesErreurs::systeme(code));
    return phrases.join(QStringLiteral("\r\n"));
}

void temoin(int& etape)
{
    if (g_temoin)
        g_temoin(etape);
    ++etape;
}

} // namespace

LotFichiers::LotFichiers(QString dossierJournal) : m_dossierJournal(std::move(dossierJournal)) {}

void LotFichiers::definirTemoin(std::function<void(int)> temoin)
{
    g_temoin = std::move(temoin);
}

FichierRemplace& LotFichiers::fichier(const QString& cible)
{
    m_fichiers.push_back(std::make_unique<FichierRemplace>(cible));
    return *m_fichiers.back();
}

void LotFichiers::retirer(const QString& cible)
{
    m_retraits << cible;
}

bool LotFichiers::placer()
{
    m_erreur.clear();
    std::vector<Pas> pas;
    for (const auto& f : m_fichiers) {
        if (!f->abandonne())
            pas.push_back({false, false, f->m_cibleNative, {}, f.get()});
    }
    for (const QString& r : std::as_const(m_retraits))
        pas.push_back({true, false, QFile::encodeName(QFileInfo(r).absoluteFilePath()), {}, nullptr});
    const bool ensemble = pas.size() > 1;
    const auto echec = [&](const QString& cause, const QString& suite) {
        m_erreur = ensemble ? cause + QStringLiteral("\r\n") + suite : cause;
        return false;
    };
    const QString aucun = QStringLiteral("Aucun fichier n'a été remplacé.");

    // Everything whole on the disk first.
    for (const Pas& p : pas) {
        if (p.fichier && !p.fichier->preparer())
            return echec(p.fichier->erreur(), aucun);
    }
    QList<QByteArray> dossiers;
    for (const Pas& p : pas) {
        const QByteArray d = p.cible.left(p.cible.lastIndexOf('/'));
        if (!dossiers.contains(d))
            dossiers << d;
    }
    if (!ensemble) {
        for (const Pas& p : pas) {
            if (p.fichier && !p.fichier->renommer())
                return echec(p.fichier->erreur(), {});
            if (p.retrait && ::unlink(p.cible.constData()) != 0 && errno != ENOENT)
                return echec(QStringLiteral("Le fichier %1 ne peut pas être supprimé : %2.")
                                 .arg(nomNatif(p.cible), TextesErreurs::systeme(errno)),
                             {});
        }
        for (const QByteArray& d : std::as_const(dossiers))
            synchroniserDossier(d);
        return true;
    }

    // The plan, recorded before anything changes: the next start undoes a run stopped at any later point.
    for (Pas& p : pas) {
        struct stat st = {};
        p.existait = ::lstat(p.cible.constData(), &st) == 0;
        if (p.existait && S_ISDIR(st.st_mode))
            return echec(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                             .arg(nomNatif(p.cible), TextesErreurs::systeme(EISDIR)),
                         aucun);
        do {
            p.ancien = nomAncien(p.cible);
        } while (existe(p.ancien));
    }
    const QString dossierJournal = m_dossierJournal.isEmpty()
                                       ? QFile::decodeName(pas.front().cible.left(pas.front().cible.lastIndexOf('/')))
                                       : m_dossierJournal;
    // A set that an earlier run left halfway and that names one of these files is put back first, or this one
    // would be undone with it.
    for (const QString& autre : QDir(dossierJournal).entryList(motifsJournaux(), QDir::Files | QDir::Hidden)) {
        const auto octets = Ansi::lireOctets(QDir(dossierJournal).filePath(autre));
        const auto autres = octets ? lireJournal(*octets) : std::nullopt;
        for (const Pas& p : pas) {
            if (!autres ||
                std::any_of(autres->begin(), autres->end(), [&p](const Pas& a) { return a.cible == p.cible; }))
                return echec(
                    QStringLiteral("Le fichier %1 attend d'être remis dans son état précédent après une "
                                   "écriture interrompue (journal %2).")
                        .arg(nomNatif(p.cible), QDir::toNativeSeparators(QDir(dossierJournal).filePath(autre))),
                    aucun);
        }
    }
    QString journal;
    do {
        journal =
            QDir(dossierJournal).filePath(kPrefixeJournal + QString::fromLatin1(suffixeAleatoire()) + kJournalEnCours);
    } while (QFileInfo::exists(journal));
    {
        QString erreur;
        if (!FichierRemplace::remplacer(journal, ecrireJournal(pas), &erreur, FichierRemplace::Mode::Creer))
            return echec(erreur, QStringLiteral("Aucun des fichiers %1 n'a été remplacé.").arg(listeNoms(pas)));
    }
    const QByteArray journalNatif = QFile::encodeName(journal);

    int etape = 0;
    std::vector<const Pas*> faits;
    const auto defaireTout = [&](const QString& cause) {
        const auto echecs = defaire(pas);
        if (!echecs.empty())
            return echec(cause,
                         nonRemis(echecs) + QStringLiteral("\r\nLe logiciel les remettra à son prochain démarrage."));
        ::unlink(journalNatif.constData());
        if (faits.empty())
            return echec(cause, aucun);
        return echec(cause, (faits.size() == 1 ? QStringLiteral("Le fichier %1, déjà modifié, a été remis dans son "
                                                                "état précédent : aucun fichier n'a été remplacé.")
                                               : QStringLiteral("Les fichiers %1, déjà modifiés, ont été remis dans "
                                                                "leur état précédent : aucun fichier n'a été "
                                                                "remplacé."))
                                .arg(listeNoms(faits)));
    };
    for (const Pas& p : pas) {
        if (!p.fichier)
            continue;
        temoin(etape);
        if (!p.fichier->nommer())
            return defaireTout(p.fichier->erreur());
    }
    for (const Pas& p : pas) {
        if (p.existait) {
            temoin(etape);
            // The older file keeps a second name meanwhile; a file to remove, or one on a disk that gives no second
            // names (FAT), is moved aside under it.
            int code = 0;
            struct stat st = {};
            // A folder made meanwhile under the target's name is never moved aside.
            if (::lstat(p.cible.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                code = EISDIR;
            else if (p.retrait || ::link(p.cible.constData(), p.ancien.constData()) != 0) {
                code = p.retrait ? EPERM : errno;
                if (sansSecondNom(code))
                    code = ::rename(p.cible.constData(), p.ancien.constData()) == 0 ? 0 : errno;
            }
            if (code != 0)
                return defaireTout(QStringLiteral("Le fichier %1 ne peut pas être %2 : %3.")
                                       .arg(nomNatif(p.cible),
                                            p.retrait ? QStringLiteral("supprimé") : QStringLiteral("remplacé"),
                                            TextesErreurs::systeme(code)));
            if (p.retrait)
                faits.push_back(&p);
        }
        if (p.fichier) {
            temoin(etape);
            if (!p.fichier->renommer())
                return defaireTout(p.fichier->erreur());
            faits.push_back(&p);
        }
    }
    for (const QByteArray& d : std::as_const(dossiers))
        synchroniserDossier(d);

    // The set is whole: from this rename on, a stopped run is finished rather than undone.
    temoin(etape);
    const QByteArray fini = QFile::encodeName(journal.chopped(kJournalEnCours.size()) + kJournalFini);
    if (::rename(journalNatif.constData(), fini.constData()) != 0)
        return defaireTout(QStringLiteral("Le fichier %1 ne peut pas être renommé : %2.")
                               .arg(QDir::toNativeSeparators(journal), TextesErreurs::systeme(errno)));
    synchroniserDossier(QFile::encodeName(dossierJournal));
    temoin(etape);
    finir(pas);
    ::unlink(fini.constData());
    return true;
}

QStringList LotFichiers::reprendre(const QString& dossierJournal)
{
    QStringList phrases;
    if (dossierJournal.isEmpty())
        return phrases;
    const QDir d(dossierJournal);
    const QStringList journaux = d.entryList(motifsJournaux(), QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nom : journaux) {
        const QString chemin = d.filePath(nom);
        const auto octets = Ansi::lireOctets(chemin);
        const auto pas = octets ? lireJournal(*octets) : std::nullopt;
        if (!pas) {
            phrases << QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, est illisible : "
                                      "vérifiez les fichiers exportés en dernier, puis supprimez-le.")
                           .arg(QDir::toNativeSeparators(chemin));
            continue;
        }
        if (nom.endsWith(kJournalFini)) {
            finir(*pas);
            QFile::remove(chemin);
            phrases << QStringLiteral("L'écriture interrompue des fichiers %1 a été menée à son terme : ils sont tous "
                                      "nouveaux.")
                           .arg(listeNoms(*pas));
            continue;
        }
        const auto echecs = defaire(*pas);
        if (!echecs.empty()) {
            phrases << QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas pu être annulée.\r\n%2\r\nLe "
                                      "logiciel réessaiera à son prochain démarrage.")
                           .arg(listeNoms(*pas), nonRemis(echecs));
            continue;
        }
        for (const Pas& p : *pas)
            synchroniserDossier(p.cible.left(p.cible.lastIndexOf('/')));
        QFile::remove(chemin);
        phrases << QStringLiteral("L'écriture interrompue des fichiers %1 a été annulée : ils sont revenus à leur état "
                                  "précédent.")
                       .arg(listeNoms(*pas));
    }
    return phrases;
}
