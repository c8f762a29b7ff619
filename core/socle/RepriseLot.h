#pragma once

// What the placing of a set of files shares with its recovery (LotFichiers::reprendre, RepriseLot.cpp): how a
// set's files are known again on the disk, how a set is put back or finished, the sentences that tell it, and the
// journals of a folder. Used by LotFichiers alone.

#include "JournalLot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace RepriseLot {

inline const QString kLigne = QStringLiteral("\r\n");
inline const QString kPrefixeJournal = QStringLiteral("Lot-");
inline const QString kJournalEnCours = QStringLiteral(".jnl");
inline const QString kJournalFini = QStringLiteral(".fin");

// What became of one target when its set was put back or finished.
enum class Sort {
    // As it was before the set (put back where it had changed), or as the set left it once whole.
    EnPlace,
    // Put back by this pass.
    Remis,
    // Another file stands under its name now (another program, another workstation): left as it is.
    Laisse,
    // As the set left it (its new file, or no file for a removal), and kept so: another target of the set is left to
    // another program or workstation, whose own files, which may hold the very bytes of this set's, putting this one
    // back would mix with older ones.
    Garde,
    // Changed by the set, and not put back now (a rename refused).
    NonRemis,
    // Its older file (its new one, for a finished set) is under none of its names, its folder is not there, or what
    // stands under one of its names cannot be looked at or read: nothing of the set is touched until it is.
    Attente,
};

struct Constat
{
    const JournalLot::Pas* pas = nullptr;
    Sort sort = Sort::EnPlace;
    // The target is as the set left it.
    bool commeLaisse = false;
    // Another file (not a folder) stands under the target's name.
    bool autreFichier = false;
    // The system's error number of a NonRemis or Attente (0 for a file under none of its names).
    int code = 0;
    // A second or work name of the set that could not be removed, and why.
    QByteArray reste;
    int codeReste = 0;
};

// What stands under a name, as the set knows its files. The older and the new file may hold the same bytes (an export
// made again): such a file is both.
struct Vu
{
    bool present = false;
    // A file or a link, not a folder nor an entry that cannot be looked at.
    bool fichier = false;
    bool ancien = false;
    bool nouveau = false;
    // The system's error number when what stands there could not be looked at or read: neither the set's nor
    // another's, it cannot be judged.
    int code = 0;

    [[nodiscard]] bool autre() const { return present && code == 0 && !ancien && !nouveau; }
};

// How a name is looked at: by what the file holds (after a stop, whatever disk it is on now), or, within the run that
// places the set, by the very files that run holds open (no other file takes an open file's inode).
using Regard = std::function<Vu(const QByteArray& chemin, const JournalLot::Pas& p)>;
[[nodiscard]] Vu voirParContenu(const QByteArray& chemin, const JournalLot::Pas& p);

// Every target put back as it was before the set, or none when one of them cannot be. After a stop (apresArret),
// when another program or workstation has put a file under one of the names, the targets as the set left them are
// kept so (Garde): that other one's set may hold the very bytes of this one's.
[[nodiscard]] std::vector<Constat> defaire(const std::vector<JournalLot::Pas>& pas, bool apresArret,
                                           const Regard& regard = voirParContenu);
// The set is whole: the older files' second names and the work names go, or nothing when a new file is not there.
[[nodiscard]] std::vector<Constat> finir(const std::vector<JournalLot::Pas>& pas,
                                         const Regard& regard = voirParContenu);

[[nodiscard]] bool aucun(const std::vector<Constat>& constats, std::initializer_list<Sort> sorts);
[[nodiscard]] bool sansReste(const std::vector<Constat>& constats);
[[nodiscard]] QList<QByteArray> cibles(const std::vector<JournalLot::Pas>& pas);

// One sentence per target that is not as it should be: not put back or not finished (and why), left to another
// file, or a name of the set that stays. With faits, only the targets among them are said to be left.
[[nodiscard]] QStringList phrasesDetail(const std::vector<Constat>& constats, bool fini,
                                        const std::vector<const JournalLot::Pas*>* faits = nullptr);

// The place of a path as the system resolves its folder (links, a bind mount), for two names of one file to meet.
[[nodiscard]] QByteArray place(const QByteArray& chemin);

// A journal of the folder, read: its steps when it is one of this version that the program could have written.
struct Journal
{
    QString chemin;
    std::optional<QByteArray> octets;
    std::optional<std::vector<JournalLot::Pas>> pas;
    // Why the program would never have written it, the program's own files that it names included ("" when it could
    // have).
    QString refus;
};
// The journals of the folder; an empty one (a stop while it was given its name: nothing was renamed yet) goes.
[[nodiscard]] std::vector<Journal> journaux(const QString& dossier, const OperationsDisque::Protection& protection);

// Why a set may not write that target while the journal holds it back.
[[nodiscard]] QString refusJournal(const Journal& journal, const QByteArray& cible);

} // namespace RepriseLot
