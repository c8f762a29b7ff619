#pragma once

#include "Base.h"

#include <QString>
#include <QStringView>
#include <QVariantList>

#include <utility>
#include <vector>

// What a stay's activity type decides, held by every writer (the stay card, the import, the upgrades at start): the
// keys of its movements carry their dates and codes for the types 1 and 5 only (a movement of another type stores
// none), its weeks of the other kind take its type, and a week of type 1 or 5 sits only on a movement that has an
// entry date. A week that cannot take its stay's type for want of that date keeps its own, and its movement is
// named, so that the date is given on the stay card.
namespace TypeEtSemaines {

// A stored movement: its unit and the values a key of type 1 or 5 holds.
struct Mouvement
{
    QString Um;
    QString DateEnt;
    QString ModeEnt;
    QString Provenance;
    QString DateSor;
    QString ModeSor;
    QString Destination;
};

// A stored week whose activity type followed its stay's.
struct SemaineRetypee
{
    QString Um;
    QString NumSem;
    QString avant;
    QString apres;
};

// The movement a writer is about to write, judged with the entry date it will have rather than the stored one (the
// stay card's, before its correction is written). An empty key stands for none.
struct Ecrit
{
    QString cle;
    bool entree = false;
};

// Whether a stored entry date "ddmmyyyy" is a day of the calendar: what a week of type 1 or 5 needs of its movement.
// "00000000" is no date.
[[nodiscard]] bool estEntree(QStringView dateEnt);

// Why a week of that activity type cannot sit on a movement of that entry date ("ddmmyyyy" as stored or cut from a
// line), in French; empty when it can (a type without dates needs none).
[[nodiscard]] QString motifEntree(QStringView type, QStringView dateEnt);

// One movement of the stay as a writer rewrites it: found by its stored key, it takes the values (the last one its
// new key), and its summaries follow the key.
struct Reecriture
{
    QString cle;
    QString nouvelleCle;
    QString sql;
    QVariantList valeurs;
    QString unite;
};

// The stay's movements but cleMvt, as the activity type keys them: no date nor code where it carries none.
[[nodiscard]] std::vector<Reecriture> autresMouvements(const Base::Connexion& cx, const QString& idSejour,
                                                       const QString& cleMvt, const QString& type);
// The unit of two movements that would get one key (as the engine's NOCASE compares keys); empty when none.
[[nodiscard]] QString uniteEnDouble(const std::vector<Reecriture>& mouvements);
// Writes the movements and moves their summaries to the new keys, in the caller's transaction. Throws Erreur when a
// movement is no longer as it was read.
void reecrire(const Base::Connexion& cx, std::vector<Reecriture> mouvements);
// The stay's movements that hold a date, a mode, a provenance or a destination, with their keys: what a type without
// them takes away.
[[nodiscard]] std::vector<std::pair<QString, Mouvement>> mouvementsRenseignes(const Base::Connexion& cx,
                                                                              const QString& idSejour);

// Gives every movement of the stay, with its summaries, the key the activity type makes (no date nor code where it
// carries none), in the caller's transaction: the import of a file that changes a stay's type. The unit of two
// movements that would get one key, nothing then written; empty when done, effaces then naming the movements whose
// values went. Throws Erreur.
[[nodiscard]] QString RecleSejour(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                                  std::vector<Mouvement>* effaces = nullptr);

// The stored weeks of the stay whose activity type is of the other kind than the type (1 and 5 carry the movement's
// dates, 2 to 4 and 6 to 8 none), as they would take it: from 2007 in their own domain (a week of 5 to 8 the
// rehabilitation form of the type, 5 to 8, another one 1 to 4), before 2007 the form 1 to 4. For the types 1 and 5,
// only the weeks of movements that have an entry date. Weeks of no type of 1 to 8 are left as they are, and so is
// everything for a type outside 1 to 8.
[[nodiscard]] std::vector<SemaineRetypee> SemainesARetyper(const Base::Connexion& cx, const QString& idSejour,
                                                           const QString& type, const Ecrit& ecrit = {});
// The movements of the stay without an entry date that hold weeks of the other kind than the type 1 or 5: those weeks
// keep their type (empty for another type).
[[nodiscard]] std::vector<Mouvement> MouvementsSansEntree(const Base::Connexion& cx, const QString& idSejour,
                                                          const QString& type, const Ecrit& ecrit = {});
// The weeks of SemainesARetyper given their new type, in the caller's transaction; what changed. Throws Erreur.
std::vector<SemaineRetypee> RetyperSemaines(const Base::Connexion& cx, const QString& idSejour, const QString& type);

// The one-time upgrade of a database written before every writer held the rule: the weeks of type 1 or 5 of every
// stay whose type carries no dates (2 to 4, 6 to 8) take that type as RetyperSemaines gives it, in the caller's
// transaction. The number of weeks changed. Throws Erreur.
qint64 RetyperSemainesSansDates(const Base::Connexion& cx);

} // namespace TypeEtSemaines
