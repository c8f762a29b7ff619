#include "LotFichiers.h"

#include "Ansi.h"
#include "JournalLot.h"
#include "OperationsDisque.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace OperationsDisque;
using JournalLot::listeNoms;
using JournalLot::nomNatif;
using JournalLot::Pas;

namespace {

std::function<void(int)> g_temoin;

const QString kPrefixeJournal = QStringLiteral("Lot-");
const QString kJournalEnCours = QStringLiteral(".jnl");
const QString kJournalFini = QStringLiteral(".fin");
const QString kAucun = QStringLiteral("Aucun fichier n'a été remplacé.");
const QString kLigne = QStringLiteral("\r\n");

QStringList motifsJournaux()
{
    return {kPrefixeJournal + QLatin1Char('*') + kJournalEnCours, kPrefixeJournal + QLatin1Char('*') + kJournalFini};
}

// What became of one target when its set was put back or finished.
enum class Sort {
    // As it was before the set (put back where it had changed), or as the set left it once whole.
    EnPlace,
    // Put back by this pass.
    Remis,
    // Another file stands under its name now (another program, another workstation): left as it is.
    Laisse,
    // Changed by the set, and not put back now (a rename refused).
    NonRemis,
    // Its older file is not on this disk, or its folder is not there: nothing of the set is touched until it is.
    Attente,
};

struct Constat
{
    const Pas* pas = nullptr;
    Sort sort = Sort::EnPlace;
    // The system's error number of a NonRemis or Attente (0 for an older file that is not on this disk).
    int code = 0;
    // A second or work name of the set that could not be removed, and why.
    QByteArray reste;
    int codeReste = 0;
};

// What stands under a name, as the set knows its files again.
enum class Vu { Absent, Ancien, Nouveau, Autre };

Vu voir(const QByteArray& chemin, const Pas& p)
{
    const auto i = identite(chemin);
    if (!i)
        return Vu::Absent;
    if (p.ancienne && *i == *p.ancienne)
        return Vu::Ancien;
    if (p.nouvelle && *i == *p.nouvelle)
        return Vu::Nouveau;
    return Vu::Autre;
}

bool dossierPresent(const Pas& p, int& code)
{
    struct stat st = {};
    if (::stat(dossierDe(p.cible).constData(), &st) != 0)
        code = errno;
    else if (!S_ISDIR(st.st_mode))
        code = ENOTDIR;
    else
        return true;
    return false;
}

bool tous(const std::vector<Constat>& constats, Sort sort)
{
    return std::all_of(constats.begin(), constats.end(), [sort](const Constat& c) { return c.sort == sort; });
}

bool aucun(const std::vector<Constat>& constats, std::initializer_list<Sort> sorts)
{
    return std::none_of(constats.begin(), constats.end(), [sorts](const Constat& c) {
        return std::find(sorts.begin(), sorts.end(), c.sort) != sorts.end();
    });
}

bool sansReste(const std::vector<Constat>& constats)
{
    return std::all_of(constats.begin(), constats.end(), [](const Constat& c) { return c.reste.isEmpty(); });
}

// Removes a name of the set when it is still the file the set knows; noted in the constat when it stays.
void retirerSiAttendu(const QByteArray& chemin, const Pas& p, Vu attendu, Constat& c)
{
    if (chemin.isEmpty() || voir(chemin, p) != attendu)
        return;
    if (::unlink(chemin.constData()) != 0 && errno != ENOENT && c.reste.isEmpty()) {
        c.reste = chemin;
        c.codeReste = errno;
    }
}

// What putting the target back would meet, without changing anything: a set is put back whole or not touched.
Constat jugerRetour(const Pas& p)
{
    Constat c;
    c.pas = &p;
    if (!dossierPresent(p, c.code)) {
        c.sort = Sort::Attente;
        return c;
    }
    const Vu cible = voir(p.cible, p);
    // The set said there was an older file: it is under its own name or its second one, or the folder is not the
    // disk the set was written on (a network share not mounted yet, under an empty folder).
    if (p.existait && voir(p.ancien, p) != Vu::Ancien && (cible == Vu::Absent || cible == Vu::Nouveau))
        c.sort = Sort::Attente;
    else if (cible == Vu::Autre)
        c.sort = Sort::Laisse;
    return c;
}

// Puts the target back as it was before the set: its older file under its own name again, or no file where there
// was none. Only the files the set knows are moved or removed.
void remettre(Constat& c)
{
    const Pas& p = *c.pas;
    const Vu cible = voir(p.cible, p);
    if (c.sort == Sort::Laisse) {
        retirerSiAttendu(p.ancien, p, Vu::Ancien, c);
    } else if (voir(p.ancien, p) == Vu::Ancien) {
        if (cible == Vu::Ancien) {
            retirerSiAttendu(p.ancien, p, Vu::Ancien, c);
        } else {
            // Moved aside (a removal, or a disk without second names): back only while no file took its name.
            const int code = cible == Vu::Absent
                                 ? nommerSansRemplacer(p.ancien, p.cible, false)
                                 : (::rename(p.ancien.constData(), p.cible.constData()) == 0 ? 0 : errno);
            c.sort = code == 0 ? Sort::Remis : Sort::NonRemis;
            c.code = code;
        }
    } else if (cible == Vu::Nouveau) {
        if (::unlink(p.cible.constData()) == 0 || errno == ENOENT) {
            c.sort = Sort::Remis;
        } else {
            c.sort = Sort::NonRemis;
            c.code = errno;
        }
    }
    retirerSiAttendu(p.travail, p, Vu::Nouveau, c);
}

// Every target put back, or none when one of them waits for its disk.
std::vector<Constat> defaire(const std::vector<Pas>& pas)
{
    std::vector<Constat> constats;
    for (const Pas& p : pas)
        constats.push_back(jugerRetour(p));
    if (!aucun(constats, {Sort::Attente}))
        return constats;
    for (auto it = constats.rbegin(); it != constats.rend(); ++it)
        remettre(*it);
    for (const Pas& p : pas)
        synchroniserDossier(dossierDe(p.cible));
    return constats;
}

// The set is whole: the older files' second names and the work names go. A new file that is not under its name
// (the folder stands for a disk not there yet) holds the set back: nothing is touched until it is.
std::vector<Constat> finir(const std::vector<Pas>& pas)
{
    std::vector<Constat> constats;
    for (const Pas& p : pas) {
        Constat c;
        c.pas = &p;
        if (!dossierPresent(p, c.code)) {
            c.sort = Sort::Attente;
        } else {
            const Vu cible = voir(p.cible, p);
            if (!p.retrait && cible == Vu::Absent)
                c.sort = Sort::Attente;
            else if (p.retrait ? cible != Vu::Absent : cible != Vu::Nouveau)
                c.sort = Sort::Laisse;
        }
        constats.push_back(c);
    }
    if (!aucun(constats, {Sort::Attente}))
        return constats;
    for (Constat& c : constats) {
        retirerSiAttendu(c.pas->ancien, *c.pas, Vu::Ancien, c);
        retirerSiAttendu(c.pas->travail, *c.pas, Vu::Nouveau, c);
    }
    return constats;
}

QList<QByteArray> cibles(const std::vector<Pas>& pas)
{
    QList<QByteArray> c;
    for (const Pas& p : pas)
        c << p.cible;
    return c;
}

// One sentence per target that is not as it should be: not put back or not finished (and why), left to another
// file, or a name of the set that stays. With faits, only the targets among them are said to be left.
QStringList phrasesDetail(const std::vector<Constat>& constats, bool fini,
                          const std::vector<const Pas*>* faits = nullptr)
{
    const QString autreDisque = QStringLiteral(" n'est pas dans ce dossier, qui n'est pas le disque où il a été écrit "
                                               "(un partage réseau pas encore monté ?)");
    QStringList phrases;
    for (const Constat& c : constats) {
        const QString nom = nomNatif(c.pas->cible);
        if (c.sort == Sort::NonRemis || c.sort == Sort::Attente)
            phrases << (fini ? QStringLiteral("Le fichier %1 n'a pas pu être mis en place : %2.")
                             : QStringLiteral("Le fichier %1 n'a pas pu être remis dans son état précédent : %2."))
                           .arg(nom, c.code != 0 ? TextesErreurs::systeme(c.code)
                                                 : (fini ? QStringLiteral("le nouveau fichier")
                                                         : QStringLiteral("son ancien contenu")) +
                                                       autreDisque);
        else if (c.sort == Sort::Laisse && (!faits || std::find(faits->begin(), faits->end(), c.pas) != faits->end()))
            phrases << QStringLiteral("Le fichier %1 a été changé depuis par un autre programme ou un autre poste : "
                                      "il a été laissé tel quel.")
                           .arg(nom);
    }
    for (const Constat& c : constats) {
        if (!c.reste.isEmpty())
            phrases << QStringLiteral("Le fichier de travail %1 n'a pas pu être retiré : %2.")
                           .arg(nomNatif(c.reste), TextesErreurs::systeme(c.codeReste));
    }
    return phrases;
}

QString joindre(const QString& tete, const QStringList& suite)
{
    return suite.isEmpty() ? tete : tete + kLigne + suite.join(kLigne);
}

QString phraseReprise(const std::vector<Pas>& pas, const std::vector<Constat>& constats, bool fini)
{
    const QString noms = listeNoms(cibles(pas));
    QStringList detail = phrasesDetail(constats, fini);
    if (!aucun(constats, {Sort::Attente}))
        return joindre(QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas pu être %2.")
                           .arg(noms, fini ? QStringLiteral("menée à son terme") : QStringLiteral("annulée")),
                       detail << QStringLiteral("Le logiciel la reprendra à un prochain démarrage, quand leur dossier "
                                                "sera de nouveau là."));
    if (!aucun(constats, {Sort::NonRemis}))
        return joindre(QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas pu être annulée.").arg(noms),
                       detail << QStringLiteral("Le logiciel réessaiera à son prochain démarrage."));
    const bool laisse = !aucun(constats, {Sort::Laisse});
    QString tete = fini ? QStringLiteral("L'écriture interrompue des fichiers %1 a été menée à son terme%2")
                        : QStringLiteral("L'écriture interrompue des fichiers %1 a été annulée%2");
    tete = tete.arg(noms, laisse ? QStringLiteral(".")
                                 : (fini ? QStringLiteral(" : ils sont tous nouveaux.")
                                         : QStringLiteral(" : ils sont revenus à leur état précédent.")));
    if (laisse && !tous(constats, Sort::Laisse))
        detail << (fini ? QStringLiteral("Les autres fichiers sont nouveaux.")
                        : QStringLiteral("Les autres fichiers sont revenus à leur état précédent."));
    if (!sansReste(constats))
        detail << QStringLiteral("Le logiciel réessaiera à son prochain démarrage.");
    return joindre(tete, detail);
}

void temoin(int& etape)
{
    if (g_temoin)
        g_temoin(etape);
    ++etape;
}

QString refusJournal(const QString& journal, const QByteArray& cible, bool lisible)
{
    if (lisible)
        return QStringLiteral("Le fichier %1 attend d'être remis dans son état précédent après une écriture "
                              "interrompue (journal %2).")
            .arg(nomNatif(cible), QDir::toNativeSeparators(journal));
    return QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, est illisible et nomme le "
                          "fichier %2 : vérifiez les fichiers exportés en dernier, puis supprimez ce journal.")
        .arg(QDir::toNativeSeparators(journal), nomNatif(cible));
}

// The journals of the folder, read; an empty one (a stop while it was given its name: nothing was renamed yet)
// goes.
struct Journal
{
    QString chemin;
    std::optional<QByteArray> octets;
    std::optional<std::vector<Pas>> pas;
};

std::vector<Journal> journaux(const QString& dossier)
{
    std::vector<Journal> liste;
    const QDir d(dossier);
    for (const QString& nom : d.entryList(motifsJournaux(), QDir::Files | QDir::Hidden, QDir::Name)) {
        Journal j{d.filePath(nom), Ansi::lireOctets(d.filePath(nom)), {}};
        if (j.octets && j.octets->isEmpty()) {
            QFile::remove(j.chemin);
            continue;
        }
        if (j.octets)
            j.pas = JournalLot::lire(*j.octets);
        liste.push_back(std::move(j));
    }
    return liste;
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
    }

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

    // What each target holds, the names the set will use, and how its files will be known again.
    bool planifier()
    {
        for (std::size_t i = 0; i < m_pas.size(); ++i) {
            Pas& p = m_pas[i];
            struct stat st = {};
            p.existait = ::lstat(p.cible.constData(), &st) == 0;
            if (p.existait && S_ISDIR(st.st_mode))
                return echec(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                                 .arg(nomNatif(p.cible), TextesErreurs::systeme(EISDIR)),
                             kAucun);
            if (p.existait)
                p.ancienne = identite(p.cible);
            do {
                p.ancien = JournalLot::nomAncien(p.cible);
            } while (identite(p.ancien));
            if (FichierRemplace* f = m_fichiers[i]) {
                p.travail = f->nomPrevu();
                p.nouvelle = identite(f->m_fd);
                if (p.travail.isEmpty() || !p.nouvelle)
                    return echec(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2.")
                                     .arg(nomNatif(p.cible), TextesErreurs::systeme(errno)),
                                 kAucun);
            }
        }
        return true;
    }

    // A set that an earlier run left halfway and that names one of these files is put back first, or this one
    // would be undone with it. A journal that cannot be read holds back only the files it may name.
    bool verifierAutresJournaux(const QString& dossier)
    {
        for (const Journal& j : journaux(dossier)) {
            const QList<QByteArray> autres =
                j.pas ? cibles(*j.pas) : JournalLot::ciblesLisibles(j.octets.value_or(QByteArray()));
            for (const Pas& p : m_pas) {
                if (autres.contains(p.cible))
                    return echec(refusJournal(j.chemin, p.cible, j.pas.has_value()), kAucun);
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
        // A name that stays is taken away by the next start, which the journal tells where to look.
        if (sansReste(finir(m_pas)))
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
        const std::vector<Constat> constats = defaire(m_pas);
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

    std::vector<Pas> m_pas;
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
    if (!placement.ensemble())
        return placement.placerSeul();
    const QString dossier = m_dossierJournal.isEmpty() ? placement.dossierCible() : m_dossierJournal;
    return placement.planifier() && placement.verifierAutresJournaux(dossier) && placement.ecrireJournal(dossier) &&
           placement.renommer() && placement.terminer(dossier);
}

QStringList LotFichiers::reprendre(const QString& dossierJournal, const Protection& protection)
{
    QStringList phrases;
    if (dossierJournal.isEmpty())
        return phrases;
    for (const Journal& j : journaux(dossierJournal)) {
        const QString journal = QDir::toNativeSeparators(j.chemin);
        if (!j.pas) {
            phrases << QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, est illisible : "
                                      "vérifiez les fichiers exportés en dernier, puis supprimez-le.")
                           .arg(journal);
            continue;
        }
        // The program's own files are never a set's: such a journal was not written by a set, and is not followed.
        QString refus;
        for (const Pas& p : *j.pas) {
            const QString nature = protection ? protection(QFile::decodeName(p.cible)) : QString();
            if (refus.isEmpty() && !nature.isEmpty())
                refus = QStringLiteral("Le journal %1 nomme %2, %3 : ce n'est pas le journal d'une écriture de "
                                       "fichiers du logiciel. Il a été refusé, aucun fichier n'a été touché ; "
                                       "supprimez-le.")
                            .arg(journal, nomNatif(p.cible), nature);
        }
        if (!refus.isEmpty()) {
            phrases << refus;
            continue;
        }
        const bool fini = j.chemin.endsWith(kJournalFini);
        const std::vector<Constat> constats = fini ? finir(*j.pas) : defaire(*j.pas);
        if (aucun(constats, {Sort::NonRemis, Sort::Attente}) && sansReste(constats))
            QFile::remove(j.chemin);
        phrases << phraseReprise(*j.pas, constats, fini);
    }
    return phrases;
}
