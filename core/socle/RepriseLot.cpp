// The recovery of the sets of files that a stopped run left halfway (LotFichiers::reprendre), and what the placing
// of a set shares with it.
#include "RepriseLot.h"

#include "Ansi.h"
#include "LotFichiers.h"
#include "OperationsDisque.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace OperationsDisque;
using JournalLot::listeNoms;
using JournalLot::nomNatif;
using JournalLot::Pas;

namespace RepriseLot {

namespace {

const QString kChoix = QStringLiteral(
    "\r\n\r\nAbandonner la reprise de cette écriture ?\r\n« Oui » : les fichiers restent tels quels et son journal est "
    "supprimé.\r\n« Non » : le logiciel garde son journal et reposera la question à son prochain démarrage (le temps "
    "de monter un disque ou de remettre un dossier).");

enum class Attendu { Ancien, Nouveau };

bool est(const Vu& v, Attendu attendu)
{
    return attendu == Attendu::Ancien ? v.ancien : v.nouveau;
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

// Removes a name of the set when it still holds what the set put there; noted in the constat when it stays.
void retirerSiAttendu(const QByteArray& chemin, const Pas& p, Attendu attendu, Constat& c, const Regard& voir)
{
    if (chemin.isEmpty() || !est(voir(chemin, p), attendu))
        return;
    if (::unlink(chemin.constData()) != 0 && errno != ENOENT && c.reste.isEmpty()) {
        c.reste = chemin;
        c.codeReste = errno;
    }
}

// What putting the target back would meet, without changing anything: a set is put back whole or not touched.
Constat jugerRetour(const Pas& p, const Regard& voir)
{
    Constat c;
    c.pas = &p;
    if (!dossierPresent(p, c.code)) {
        c.sort = Sort::Attente;
        return c;
    }
    const Vu cible = voir(p.cible, p);
    // The set said there was an older file: its bytes are under its own name or its second one. When they are under
    // neither while nothing has the target's name, it was moved or deleted since, or the folder is not the disk the
    // set was written on (a share not mounted yet): the set waits. When a file has the name, the older one was
    // replaced since (by another workstation, with bytes that may be the set's own): that file stays. A name that
    // cannot be looked at or read tells nothing: the set waits too.
    const Vu ancien = !p.existait || cible.ancien ? Vu{} : voir(p.ancien, p);
    if (cible.code != 0 || ancien.code != 0) {
        c.sort = Sort::Attente;
        c.code = cible.code != 0 ? cible.code : ancien.code;
        return c;
    }
    const bool ancienLa = !p.existait || cible.ancien || ancien.ancien;
    c.commeLaisse = p.retrait ? !cible.present : cible.nouveau && !cible.ancien;
    c.autreFichier = cible.autre() && cible.fichier;
    if (!ancienLa && !cible.present)
        c.sort = Sort::Attente;
    else if (cible.autre() || !ancienLa)
        c.sort = Sort::Laisse;
    return c;
}

// Puts the target back as it was before the set: its older file under its own name again, or no file where there
// was none. Only the files that hold what the set knows are moved or removed.
void remettre(Constat& c, const Regard& voir)
{
    const Pas& p = *c.pas;
    const Vu cible = voir(p.cible, p);
    if (c.sort == Sort::Laisse || c.sort == Sort::Garde || cible.ancien) {
        retirerSiAttendu(p.ancien, p, Attendu::Ancien, c, voir);
    } else if (voir(p.ancien, p).ancien) {
        // Moved aside (a removal, or a disk without second names): back only while no file took its name.
        const int code = !cible.present ? nommerSansRemplacer(p.ancien, p.cible, false)
                                        : (::rename(p.ancien.constData(), p.cible.constData()) == 0 ? 0 : errno);
        c.sort = code == 0 ? Sort::Remis : Sort::NonRemis;
        c.code = code;
    } else if (cible.nouveau) {
        if (::unlink(p.cible.constData()) == 0 || errno == ENOENT) {
            c.sort = Sort::Remis;
        } else {
            c.sort = Sort::NonRemis;
            c.code = errno;
        }
    }
    retirerSiAttendu(p.travail, p, Attendu::Nouveau, c, voir);
}

QString joindre(const QString& tete, const QStringList& suite)
{
    return suite.isEmpty() ? tete : tete + kLigne + suite.join(kLigne);
}

// The sentence of a set dealt with, or (with suite) of one that waits, with what comes next.
QString phraseReprise(const std::vector<Pas>& pas, const std::vector<Constat>& constats, bool fini, bool suite)
{
    const QString noms = listeNoms(cibles(pas));
    QStringList detail = phrasesDetail(constats, fini);
    if (!aucun(constats, {Sort::Attente})) {
        if (suite)
            detail << QStringLiteral("Le logiciel la reprendra à un prochain démarrage, quand ses fichiers seront de "
                                     "nouveau là.");
        return joindre(QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas pu être %2.")
                           .arg(noms, fini ? QStringLiteral("menée à son terme") : QStringLiteral("annulée")),
                       detail);
    }
    if (!aucun(constats, {Sort::NonRemis})) {
        if (suite)
            detail << QStringLiteral("Le logiciel réessaiera à son prochain démarrage.");
        return joindre(QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas pu être annulée.").arg(noms),
                       detail);
    }
    const bool laisse = !aucun(constats, {Sort::Laisse});
    const bool garde = !aucun(constats, {Sort::Garde});
    QString tete;
    if (garde)
        tete = QStringLiteral("L'écriture interrompue des fichiers %1 n'a pas été annulée : un autre programme ou un "
                              "autre poste a changé depuis une partie de ses fichiers.")
                   .arg(noms);
    else
        tete = (fini ? QStringLiteral("L'écriture interrompue des fichiers %1 a été menée à son terme%2")
                     : QStringLiteral("L'écriture interrompue des fichiers %1 a été annulée%2"))
                   .arg(noms, laisse ? QStringLiteral(".")
                                     : (fini ? QStringLiteral(" : ils sont tous nouveaux.")
                                             : QStringLiteral(" : ils sont revenus à leur état précédent.")));
    if (laisse && !aucun(constats, {Sort::EnPlace, Sort::Remis}))
        detail << (fini ? QStringLiteral("Les autres fichiers sont nouveaux.")
                        : QStringLiteral("Les autres fichiers sont revenus à leur état précédent."));
    if (!sansReste(constats))
        detail << QStringLiteral("Le logiciel réessaiera à son prochain démarrage.");
    return joindre(tete, detail);
}

QString cause(int code)
{
    return TextesErreurs::systeme(code);
}

// The journal goes; a sentence when it cannot.
QString retirerJournal(const QString& journal)
{
    if (::unlink(QFile::encodeName(journal).constData()) == 0 || errno == ENOENT)
        return {};
    return QStringLiteral("Le journal %1 n'a pas pu être supprimé : %2.")
        .arg(QDir::toNativeSeparators(journal), cause(errno));
}

// A set given up: its files stay as they are. An older file's second name goes only when the target's own name holds
// the same bytes (a copy); a work name goes when it holds the set's new file, which was never put in place (the
// register of work names takes it away in any case); any other stays, and is named.
QString abandonner(const Journal& j)
{
    const Regard voir = voirParContenu;
    QStringList detail;
    for (const Pas& p : *j.pas) {
        const Vu cible = voir(p.cible, p);
        const std::pair<const QByteArray&, Attendu> noms[] = {{p.ancien, Attendu::Ancien},
                                                              {p.travail, Attendu::Nouveau}};
        for (const auto& [nom, attendu] : noms) {
            if (nom.isEmpty())
                continue;
            const Vu v = voir(nom, p);
            if (!v.present)
                continue;
            const bool aRetirer = est(v, attendu) && (attendu == Attendu::Nouveau || est(cible, attendu));
            if (aRetirer && (::unlink(nom.constData()) == 0 || errno == ENOENT))
                continue;
            detail << QStringLiteral("Le fichier caché %1, laissé par cette écriture, a été gardé : ce n'est pas une "
                                     "copie du fichier %2.")
                          .arg(nomNatif(nom), nomNatif(p.cible));
        }
    }
    if (const QString reste = retirerJournal(j.chemin); !reste.isEmpty())
        detail << reste;
    return joindre(QStringLiteral("La reprise de l'écriture interrompue des fichiers %1 a été abandonnée : ils restent "
                                  "tels quels.")
                       .arg(listeNoms(cibles(*j.pas))),
                   detail);
}

// A journal this version cannot judge: damaged, or of an earlier version.
QString nonJuge(const Journal& j, const LotFichiers::Question& question)
{
    const QString journal = QDir::toNativeSeparators(j.chemin);
    const QByteArray octets = j.octets.value_or(QByteArray());
    const QList<QByteArray> nommes = JournalLot::ciblesLisibles(octets);
    QString texte;
    if (j.octets && JournalLot::ancienneVersion(octets))
        texte =
            QStringLiteral("Le journal %1, laissé par une écriture interrompue des fichiers %2, vient d'une version "
                           "précédente du logiciel, qui reconnaissait les fichiers à leur numéro sur le disque : "
                           "le logiciel ne peut pas juger lesquels de ces fichiers sont ceux de cette écriture. "
                           "Vérifiez-les.")
                .arg(journal, listeNoms(nommes));
    else
        texte =
            QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, est illisible%2 : "
                           "vérifiez les fichiers exportés en dernier.")
                .arg(journal, nommes.isEmpty() ? QString() : QStringLiteral(" (il nomme %1)").arg(listeNoms(nommes)));
    if (!question)
        return texte + QStringLiteral(" Le logiciel reposera la question à son prochain démarrage.");
    if (!question(texte + kChoix))
        return {};
    QStringList detail;
    for (const QByteArray& nom : JournalLot::nomsLisiblesACote(octets)) {
        if (examiner(nom, {}).existe)
            detail << QStringLiteral("Le fichier caché %1, que cette écriture a pu laisser, a été gardé.")
                          .arg(nomNatif(nom));
    }
    if (const QString reste = retirerJournal(j.chemin); !reste.isEmpty())
        detail << reste;
    return joindre(
        QStringLiteral("Le journal %1 a été supprimé : les fichiers qu'il nomme restent tels quels.").arg(journal),
        detail);
}

// Why a journal is refused on the disk as it stands: one file under two names of its targets, or one of the
// program's own files among its names. "" when it is not.
QString refusDisque(const std::vector<Pas>& pas, const LotFichiers::Protection& protection)
{
    QList<QByteArray> places;
    for (const Pas& p : pas) {
        const QByteArray ici = place(p.cible);
        if (places.contains(ici))
            return QStringLiteral("deux fois le fichier %1").arg(nomNatif(p.cible));
        places << ici;
        // Judged on the very bytes the recovery would move or remove.
        for (const QByteArray& nom : {p.cible, p.ancien, p.travail}) {
            const QString nature = protection && !nom.isEmpty() ? protection(nom) : QString();
            if (!nature.isEmpty())
                return QStringLiteral("%1, %2").arg(nomNatif(nom), nature);
        }
    }
    return {};
}

} // namespace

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

QList<QByteArray> cibles(const std::vector<Pas>& pas)
{
    QList<QByteArray> c;
    for (const Pas& p : pas)
        c << p.cible;
    return c;
}

Vu voirParContenu(const QByteArray& chemin, const Pas& p)
{
    QList<qint64> tailles;
    for (const auto& i : {p.ancienne, p.nouvelle}) {
        if (i)
            tailles << i->taille;
    }
    const Present present = examiner(chemin, tailles);
    Vu v;
    v.present = present.existe;
    v.code = present.code;
    v.fichier = present.identite.has_value();
    v.ancien = present.identite && p.ancienne && *present.identite == *p.ancienne;
    v.nouveau = present.identite && p.nouvelle && *present.identite == *p.nouvelle;
    return v;
}

std::vector<Constat> defaire(const std::vector<Pas>& pas, bool apresArret, const Regard& regard)
{
    std::vector<Constat> constats;
    for (const Pas& p : pas)
        constats.push_back(jugerRetour(p, regard));
    if (!aucun(constats, {Sort::Attente}))
        return constats;
    const bool autreEnsemble = std::any_of(constats.begin(), constats.end(),
                                           [](const Constat& c) { return c.sort == Sort::Laisse && c.autreFichier; });
    if (apresArret && autreEnsemble) {
        for (Constat& c : constats) {
            if (c.sort == Sort::EnPlace && c.commeLaisse)
                c.sort = Sort::Garde;
        }
    }
    for (auto it = constats.rbegin(); it != constats.rend(); ++it)
        remettre(*it, regard);
    for (const Pas& p : pas)
        synchroniserDossier(dossierDe(p.cible));
    return constats;
}

std::vector<Constat> finir(const std::vector<Pas>& pas, const Regard& regard)
{
    std::vector<Constat> constats;
    for (const Pas& p : pas) {
        Constat c;
        c.pas = &p;
        if (!dossierPresent(p, c.code)) {
            c.sort = Sort::Attente;
        } else {
            const Vu cible = regard(p.cible, p);
            c.code = cible.code;
            if ((!p.retrait && !cible.present) || cible.code != 0)
                c.sort = Sort::Attente;
            else if (p.retrait ? cible.present : !cible.nouveau)
                c.sort = Sort::Laisse;
        }
        constats.push_back(c);
    }
    if (!aucun(constats, {Sort::Attente}))
        return constats;
    for (Constat& c : constats) {
        retirerSiAttendu(c.pas->ancien, *c.pas, Attendu::Ancien, c, regard);
        retirerSiAttendu(c.pas->travail, *c.pas, Attendu::Nouveau, c, regard);
    }
    return constats;
}

QStringList phrasesDetail(const std::vector<Constat>& constats, bool fini, const std::vector<const Pas*>* faits)
{
    QStringList phrases;
    for (const Constat& c : constats) {
        const QString nom = nomNatif(c.pas->cible);
        if (c.sort == Sort::NonRemis || c.sort == Sort::Attente)
            phrases << (fini ? QStringLiteral("Le fichier %1 n'a pas pu être mis en place : %2.")
                             : QStringLiteral("Le fichier %1 n'a pas pu être remis dans son état précédent : %2."))
                           .arg(nom, c.code != 0 ? cause(c.code)
                                                 : (fini ? QStringLiteral("le nouveau fichier")
                                                         : QStringLiteral("son ancien contenu")) +
                                                       QStringLiteral(" n'est sous aucun de ses noms dans ce dossier "
                                                                      "(déplacé ou supprimé depuis, ou un partage "
                                                                      "réseau pas encore monté ?)"));
        else if (c.sort == Sort::Laisse && (!faits || std::find(faits->begin(), faits->end(), c.pas) != faits->end()))
            phrases << QStringLiteral("Le fichier %1 a été changé depuis par un autre programme ou un autre poste : "
                                      "il a été laissé tel quel.")
                           .arg(nom);
        else if (c.sort == Sort::Garde)
            phrases << (c.pas->retrait ? QStringLiteral("Le fichier %1 reste supprimé.")
                                       : QStringLiteral("Le fichier %1 garde son nouveau contenu."))
                           .arg(nom);
    }
    for (const Constat& c : constats) {
        if (!c.reste.isEmpty())
            phrases << QStringLiteral("Le fichier de travail %1 n'a pas pu être retiré : %2.")
                           .arg(nomNatif(c.reste), cause(c.codeReste));
    }
    return phrases;
}

QByteArray place(const QByteArray& chemin)
{
    const QByteArray dossier = dossierDe(chemin);
    char resolu[PATH_MAX];
    const QByteArray nom = chemin.mid(dossier.size());
    return ::realpath(dossier.isEmpty() ? "/" : dossier.constData(), resolu) ? QByteArray(resolu) + nom : chemin;
}

std::vector<Journal> journaux(const QString& dossier, const OperationsDisque::Protection& protection)
{
    std::vector<Journal> liste;
    const QDir d(dossier);
    const QStringList motifs = {kPrefixeJournal + QLatin1Char('*') + kJournalEnCours,
                                kPrefixeJournal + QLatin1Char('*') + kJournalFini};
    for (const QString& nom : d.entryList(motifs, QDir::Files | QDir::Hidden, QDir::Name)) {
        Journal j{d.filePath(nom), Ansi::lireOctets(d.filePath(nom)), {}, {}};
        if (j.octets && j.octets->isEmpty()) {
            QFile::remove(j.chemin);
            continue;
        }
        if (j.octets)
            j.pas = JournalLot::lire(*j.octets);
        if (j.pas) {
            j.refus = JournalLot::refus(*j.pas);
            if (j.refus.isEmpty())
                j.refus = refusDisque(*j.pas, protection);
        }
        liste.push_back(std::move(j));
    }
    return liste;
}

QString refusJournal(const Journal& journal, const QByteArray& cible)
{
    const QString suite = QStringLiteral(" Pour écrire ce fichier, répondez « Oui » quand le logiciel propose "
                                         "d'abandonner la reprise de cette écriture (à son prochain démarrage ou au "
                                         "prochain export sur une période).");
    if (journal.pas)
        return QStringLiteral("Le fichier %1 attend d'être remis dans son état précédent après une écriture "
                              "interrompue (journal %2).")
                   .arg(nomNatif(cible), QDir::toNativeSeparators(journal.chemin)) +
               suite;
    return QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, ne peut pas être jugé et "
                          "nomme le fichier %2 : vérifiez les fichiers exportés en dernier.")
               .arg(QDir::toNativeSeparators(journal.chemin), nomNatif(cible)) +
           suite;
}

} // namespace RepriseLot

using namespace RepriseLot;

QStringList LotFichiers::reprendre(const QString& dossierJournal, const Protection& protection,
                                   const Question& question)
{
    QStringList phrases;
    if (dossierJournal.isEmpty())
        return phrases;
    for (const Journal& j : journaux(dossierJournal, protection)) {
        const QString journal = QDir::toNativeSeparators(j.chemin);
        if (!j.pas) {
            if (const QString phrase = nonJuge(j, question); !phrase.isEmpty())
                phrases << phrase;
            continue;
        }
        // Such a journal was not written by a set of the program, and is not followed.
        if (!j.refus.isEmpty()) {
            phrases << QStringLiteral("Le journal %1 nomme %2 : ce n'est pas le journal d'une écriture de fichiers du "
                                      "logiciel. Il a été refusé, aucun fichier n'a été touché ; supprimez-le.")
                           .arg(journal, j.refus);
            continue;
        }
        const bool fini = j.chemin.endsWith(kJournalFini);
        const std::vector<Constat> constats = fini ? finir(*j.pas) : defaire(*j.pas, true);
        if (aucun(constats, {Sort::NonRemis, Sort::Attente})) {
            if (sansReste(constats))
                QFile::remove(j.chemin);
            phrases << phraseReprise(*j.pas, constats, fini, true);
        } else if (!question) {
            phrases << phraseReprise(*j.pas, constats, fini, true);
        } else if (question(phraseReprise(*j.pas, constats, fini, false) + kChoix)) {
            phrases << abandonner(j);
        }
    }
    return phrases;
}
