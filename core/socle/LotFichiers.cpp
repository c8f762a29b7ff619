#include "LotFichiers.h"

#include "JournalLot.h"
#include "OperationsDisque.h"
#include "RepriseLot.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OperationsDisque;
using namespace RepriseLot;
using JournalLot::listeNoms;
using JournalLot::nomNatif;
using JournalLot::Pas;

namespace {

std::function<void(int)> g_temoin;

const QString kAucun = QStringLiteral("Aucun fichier n'a été remplacé.");

void temoin(int& etape)
{
    if (g_temoin)
        g_temoin(etape);
    ++etape;
}

} // namespace

LotFichiers::LotFichiers(QString dossierJournal, Protection protection)
    : m_dossierJournal(std::move(dossierJournal)), m_protection(std::move(protection))
{
}

void LotFichiers::definirTemoin(std::function<void(int)> temoin)
{
    g_temoin = std::move(temoin);
}

FichierRemplace& LotFichiers::fichier(const QString& cible)
{
    m_fichiers.push_back(std::make_unique<FichierRemplace>(cible));
    // Each new file is known again by what it holds: its bytes are followed as they are written.
    m_fichiers.back()->suivreEmpreinte();
    return *m_fichiers.back();
}

void LotFichiers::retirer(const QString& cible)
{
    m_retraits << cible;
}

// The steps of one placing: the set's targets in order, each with its file (none for a removal).
class LotFichiers::Placement
{
public:
    Placement(const std::vector<std::unique_ptr<FichierRemplace>>& fichiers, const QStringList& retraits,
              QString& erreur)
        : m_erreur(erreur)
    {
        for (const auto& f : fichiers) {
            if (!f->abandonne()) {
                m_pas.push_back({false, false, f->m_cibleNative, {}, {}, {}, {}});
                m_fichiers.push_back(f.get());
            }
        }
        for (const QString& r : retraits) {
            m_pas.push_back({true, false, QFile::encodeName(QFileInfo(r).absoluteFilePath()), {}, {}, {}, {}});
            m_fichiers.push_back(nullptr);
        }
        m_tenus.resize(m_pas.size());
    }
    ~Placement()
    {
        for (const Tenus& t : m_tenus) {
            for (const int fd : {t.ancien, t.nouveau}) {
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    [[nodiscard]] bool ensemble() const { return m_pas.size() > 1; }
    [[nodiscard]] QString dossierCible() const { return QFile::decodeName(dossierDe(m_pas.front().cible)); }

    bool echec(const QString& cause, const QString& suite)
    {
        m_erreur = ensemble() && !suite.isEmpty() ? cause + kLigne + suite : cause;
        return false;
    }

    // Everything whole on the disk first.
    bool preparer()
    {
        for (FichierRemplace* f : m_fichiers) {
            if (f && !f->preparer())
                return echec(f->erreur(), kAucun);
        }
        return true;
    }

    // One file alone, or a removal alone: no journal, its own rename is the one step.
    bool placerSeul()
    {
        if (m_pas.empty())
            return true;
        const Pas& p = m_pas.front();
        if (FichierRemplace* f = m_fichiers.front(); f && !f->renommer())
            return echec(f->erreur(), {});
        if (p.retrait && ::unlink(p.cible.constData()) != 0 && errno != ENOENT)
            return echec(QStringLiteral("Le fichier %1 ne peut pas être supprimé : %2.")
                             .arg(nomNatif(p.cible), TextesErreurs::systeme(errno)),
                         {});
        synchroniserDossier(dossierDe(p.cible));
        return true;
    }

    // What each target holds, the names the set will use, and how its files will be known again. A file named
    // twice (under one name or two) is refused: its second name would be taken for the older file's.
    bool planifier()
    {
        QList<QByteArray> places;
        std::vector<std::pair<dev_t, ino_t>> fichiers;
        for (std::size_t i = 0; i < m_pas.size(); ++i) {
            Pas& p = m_pas[i];
            struct stat st = {};
            p.existait = ::lstat(p.cible.constData(), &st) == 0;
            if (p.existait && S_ISDIR(st.st_mode))
                return echec(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                                 .arg(nomNatif(p.cible), TextesErreurs::systeme(EISDIR)),
                             kAucun);
            const QByteArray ici = place(p.cible);
            const auto fichier = std::make_pair(st.st_dev, st.st_ino);
            if (places.contains(ici) ||
                (p.existait && std::find(fichiers.begin(), fichiers.end(), fichier) != fichiers.end()))
                return echec(QStringLiteral("Le fichier %1 est nommé deux fois parmi les fichiers à écrire ensemble.")
                                 .arg(nomNatif(p.cible)),
                             kAucun);
            places << ici;
            if (p.existait)
                fichiers.push_back(fichier);
            // The older file's bytes, read before anything changes; the file is held open until the set is placed.
            if (p.existait) {
                errno = 0;
                m_tenus[i].ancien = ::open(p.cible.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                // A link to remove is known by what it names.
                p.ancienne = m_tenus[i].ancien >= 0 ? identite(m_tenus[i].ancien)
                                                    : (errno == ELOOP ? identite(p.cible) : std::nullopt);
                if (!p.ancienne)
                    return echec(QStringLiteral("Le fichier %1 ne peut pas être lu : %2.")
                                     .arg(nomNatif(p.cible), TextesErreurs::systeme(errno != 0 ? errno : EIO)),
                                 kAucun);
            }
            // A name that cannot be looked at (longer than the disk takes) cannot be made either: drawing another
            // would never end.
            Present ancien;
            do {
                p.ancien = JournalLot::nomAncien(p.cible);
                ancien = examiner(p.ancien, {});
            } while (ancien.existe && ancien.code == 0);
            int code = ancien.code;
            if (FichierRemplace* f = m_fichiers[i]; f && code == 0) {
                p.travail = f->nomPrevu(code);
                p.nouvelle = f->identite();
                m_tenus[i].nouveau = ::fcntl(f->m_fd, F_DUPFD_CLOEXEC, 0);
                if (code == 0 && (p.travail.isEmpty() || !p.nouvelle))
                    code = EIO;
            }
            if (code != 0)
                return echec(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                                 .arg(nomNatif(p.cible), TextesErreurs::systeme(code)),
                             kAucun);
        }
        return true;
    }

    // A set that an earlier run left halfway and that names one of these files is put back first, or this one
    // would be undone with it. A journal that cannot be read holds back only the files it may name.
    bool verifierAutresJournaux(const QString& dossier, const Protection& protection)
    {
        for (const Journal& j : journaux(dossier, protection)) {
            // A journal the program could not have written is never followed: it puts nothing back.
            if (!j.refus.isEmpty())
                continue;
            const QList<QByteArray> autres =
                j.pas ? cibles(*j.pas) : JournalLot::ciblesLisibles(j.octets.value_or(QByteArray()));
            for (const Pas& p : m_pas) {
                if (autres.contains(p.cible))
                    return echec(refusJournal(j, p.cible), kAucun);
            }
        }
        return true;
    }

    // The plan, recorded before anything changes: the next start undoes a run stopped at any later point.
    bool ecrireJournal(const QString& dossier)
    {
        do {
            m_journal =
                QDir(dossier).filePath(kPrefixeJournal + QString::fromLatin1(suffixeAleatoire()) + kJournalEnCours);
        } while (QFileInfo::exists(m_journal));
        QString erreur;
        if (!FichierRemplace::remplacer(m_journal, JournalLot::ecrire(m_pas), &erreur, FichierRemplace::Mode::Creer))
            return echec(erreur,
                         QStringLiteral("Aucun des fichiers %1 n'a été remplacé.").arg(listeNoms(cibles(m_pas))));
        return true;
    }

    // Each new file named beside its target, then each older file given its second name and each new file renamed
    // over its target, target after target.
    bool renommer()
    {
        for (FichierRemplace* f : m_fichiers) {
            if (!f)
                continue;
            temoin(m_etape);
            if (!f->nommer())
                return defaireTout(f->erreur());
        }
        for (std::size_t i = 0; i < m_pas.size(); ++i) {
            const Pas& p = m_pas[i];
            if (p.existait) {
                temoin(m_etape);
                if (const int code = mettreDeCote(p); code != 0)
                    return defaireTout(QStringLiteral("Le fichier %1 ne peut pas être %2 : %3.")
                                           .arg(nomNatif(p.cible),
                                                p.retrait ? QStringLiteral("supprimé") : QStringLiteral("remplacé"),
                                                TextesErreurs::systeme(code)));
                if (p.retrait)
                    m_faits.push_back(&p);
            }
            if (FichierRemplace* f = m_fichiers[i]) {
                temoin(m_etape);
                if (!f->renommer())
                    return defaireTout(f->erreur());
                m_faits.push_back(&p);
            }
        }
        for (const Pas& p : m_pas)
            synchroniserDossier(dossierDe(p.cible));
        return true;
    }

    // The set is whole: from this rename on, a stopped run is finished rather than undone.
    bool terminer(const QString& dossier)
    {
        temoin(m_etape);
        const QByteArray journal = QFile::encodeName(m_journal);
        const QByteArray fini = QFile::encodeName(m_journal.chopped(kJournalEnCours.size()) + kJournalFini);
        if (::rename(journal.constData(), fini.constData()) != 0)
            return defaireTout(QStringLiteral("Le fichier %1 ne peut pas être renommé : %2.")
                                   .arg(QDir::toNativeSeparators(m_journal), TextesErreurs::systeme(errno)));
        synchroniserDossier(QFile::encodeName(dossier));
        temoin(m_etape);
        // A name that stays, or a new file gone meanwhile (its older file's second name then stays too), is dealt
        // with by the next start, which the journal tells where to look.
        if (const std::vector<Constat> constats = finir(m_pas, regard());
            aucun(constats, {Sort::Attente}) && sansReste(constats))
            ::unlink(fini.constData());
        return true;
    }

private:
    // The older file keeps a second name meanwhile; a file to remove, or one on a disk that gives no second names
    // (FAT), is moved aside under it. The system's error number, 0 when done.
    static int mettreDeCote(const Pas& p)
    {
        struct stat st = {};
        // A folder made meanwhile under the target's name is never moved aside.
        if (::lstat(p.cible.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return EISDIR;
        if (!p.retrait && ::link(p.cible.constData(), p.ancien.constData()) == 0)
            return 0;
        const int code = p.retrait ? EPERM : errno;
        if (!sansSecondNom(code))
            return code;
        return ::rename(p.cible.constData(), p.ancien.constData()) == 0 ? 0 : errno;
    }

    // A step refused: the files already changed are put back, and the sentence says what became of each.
    bool defaireTout(const QString& cause)
    {
        const std::vector<Constat> constats = defaire(m_pas, false, regard());
        const bool remisTous = aucun(constats, {Sort::NonRemis, Sort::Attente});
        if (remisTous && sansReste(constats))
            ::unlink(QFile::encodeName(m_journal).constData());
        QStringList suite;
        QList<QByteArray> remis;
        for (const Constat& c : constats) {
            if ((c.sort == Sort::Remis || c.sort == Sort::EnPlace) &&
                std::find(m_faits.begin(), m_faits.end(), c.pas) != m_faits.end())
                remis << c.pas->cible;
        }
        const QStringList detail = phrasesDetail(constats, false, &m_faits);
        if (!remis.isEmpty()) {
            QString phrase = remis.size() == 1
                                 ? QStringLiteral("Le fichier %1, déjà modifié, a été remis dans son état précédent")
                                 : QStringLiteral("Les fichiers %1, déjà modifiés, ont été remis dans leur état "
                                                  "précédent");
            phrase = phrase.arg(listeNoms(remis));
            suite << phrase + (detail.isEmpty() ? QStringLiteral(" : aucun fichier n'a été remplacé.")
                                                : QStringLiteral("."));
        } else if (detail.isEmpty()) {
            suite << kAucun;
        }
        suite << detail;
        if (!remisTous || !sansReste(constats))
            suite << QStringLiteral("Le logiciel les remettra à son prochain démarrage.");
        return echec(cause, suite.join(kLigne));
    }

    // How this run knows the set's files: by the very files it holds open, the older ones since their bytes were
    // read, the new ones since they were written; a side it does not hold (an older link) by its bytes.
    [[nodiscard]] Regard regard() const
    {
        return [this](const QByteArray& chemin, const Pas& p) {
            const Tenus& t = m_tenus[static_cast<std::size_t>(&p - m_pas.data())];
            if ((p.ancienne && t.ancien < 0) || (p.nouvelle && t.nouveau < 0))
                return voirParContenu(chemin, p);
            Vu v;
            struct stat st = {};
            if (::lstat(chemin.constData(), &st) != 0) {
                v.present = errno != ENOENT && errno != ENOTDIR;
                v.code = v.present ? errno : 0;
                return v;
            }
            const auto meme = [&st](int fd) {
                struct stat t = {};
                return fd >= 0 && ::fstat(fd, &t) == 0 && t.st_dev == st.st_dev && t.st_ino == st.st_ino;
            };
            v.present = true;
            v.fichier = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
            v.ancien = meme(t.ancien);
            v.nouveau = meme(t.nouveau);
            return v;
        };
    }

    struct Tenus
    {
        int ancien = -1;
        int nouveau = -1;
    };

    std::vector<Pas> m_pas;
    std::vector<Tenus> m_tenus;
    std::vector<FichierRemplace*> m_fichiers;
    std::vector<const Pas*> m_faits;
    QString m_journal;
    int m_etape = 0;
    QString& m_erreur;
};

bool LotFichiers::placer()
{
    m_erreur.clear();
    Placement placement(m_fichiers, m_retraits, m_erreur);
    if (!placement.preparer())
        return false;
    // A set that waits in the journals' folder holds its files back from a file alone too.
    if (!placement.ensemble())
        return (m_dossierJournal.isEmpty() || placement.verifierAutresJournaux(m_dossierJournal, m_protection)) &&
               placement.placerSeul();
    const QString dossier = m_dossierJournal.isEmpty() ? placement.dossierCible() : m_dossierJournal;
    return placement.planifier() && placement.verifierAutresJournaux(dossier, m_protection) &&
           placement.ecrireJournal(dossier) && placement.renommer() && placement.terminer(dossier);
}
