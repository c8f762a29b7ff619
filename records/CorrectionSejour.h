#pragma once

#include "Base.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QString>

#include <vector>

// The correction of a stored stay and movement from the stay card: the stay, the movement and its summaries'
// key written in one transaction, the summary of the new exit week narrowed to the days before the exit, the
// summaries after it deleted once the user agreed. A movement's stored values are always what its key says: a new
// activity type re-keys every movement of the stay, and a type whose key carries no dates stores none; the stay's
// weeks follow its type.
class CorrectionSejour
{
public:
    // How a correction ended: written, refused before any write (told to the user), not written since the user
    // answered No to what it would take with it, rolled back, or failed and not even rolled back.
    enum class Issue { Reussie, Refusee, Abandonnee, Echec, EchecNonAnnulee };

    // The values of a movement that a type without dates took away, as they were stored (so that they can be
    // given again).
    struct MouvementEfface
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

    // vConn: the main database's connection string.
    CorrectionSejour(Groupage::Interlocuteur& interlocuteur, QString vConn);

    // The presence days (Monday first) of the week of an exit date "ddmmyyyy", the exit day included unless the
    // exit mode and destination are "62", and that week "wwyyyy"; fait 1. An empty date leaves the mask
    // "1111111", the week as it was, and fait 0. Throws Erreur for a text that is no date.
    static void CalculerJoursSortie(const QString& date, const QString& paire, QString& masque, QString& semaine,
                                    int& fait);

    // Writes the new values over the stay and over the movement cleMvt (empty: the stay alone), gives its
    // summaries the new key, narrows the exit week and deletes the later weeks when the user agrees; the question
    // comes before any write. When the new activity type changes whether keys carry dates, every other movement
    // of the stay is re-keyed with its summaries, and the stay's weeks of the other kind take its type; the
    // correction is refused when two movements would get one key. Whenever stored dates, modes, provenance or
    // destination would go (the type carries none), or weeks would change type, the user is asked first, the
    // question naming the movements and counting the weeks; No writes nothing. Everything or nothing is written.
    [[nodiscard]] Issue ModifierSejourMvt(const FicheSM& nouvelle, const FicheSM& ancienne, const QString& cleMvt,
                                          const QString& opt1);

    // Gives every movement of the stay, with its summaries, the key the activity type makes (no date nor code where
    // it carries none), in the caller's transaction: the import of a file that changes a stay's type. The unit of
    // two movements that would get one key, nothing then written; empty when done, effaces then naming the
    // movements whose values went. Throws Erreur.
    [[nodiscard]] static QString RecleSejour(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                                             std::vector<MouvementEfface>* effaces = nullptr);

    // The stored weeks of the stay whose activity type is of the other kind than the type (1 and 5 carry the
    // movement's dates, 2 to 4 and 6 to 8 none), as they would take it: from 2007 in their own domain (a week of 5
    // to 8 the rehabilitation form of the type, 5 to 8, another one 1 to 4), before 2007 the form 1 to 4. Weeks of
    // no type of 1 to 8 are left as they are, and so is everything for a type outside 1 to 8.
    [[nodiscard]] static std::vector<SemaineRetypee> SemainesARetyper(const Base::Connexion& cx,
                                                                      const QString& idSejour, const QString& type);
    // The same weeks given their new type, in the caller's transaction; what changed. Throws Erreur.
    static std::vector<SemaineRetypee> RetyperSemaines(const Base::Connexion& cx, const QString& idSejour,
                                                       const QString& type);

private:
    Groupage::Interlocuteur& m_interlocuteur;
    QString m_connexion;
};
