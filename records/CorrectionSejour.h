#pragma once

#include "Base.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QString>

// The correction of a stored stay and movement from the stay card: the stay, the movement and its summaries'
// key written in one transaction, the summary of the new exit week narrowed to the days before the exit, the
// summaries after it deleted once the user agreed. A movement's stored values are always what its key says: a new
// activity type re-keys every movement of the stay, and a type whose key carries no dates stores none.
class CorrectionSejour
{
public:
    // How a correction ended: written, refused before any write (told to the user), rolled back, or failed and not
    // even rolled back.
    enum class Issue { Reussie, Refusee, Echec, EchecNonAnnulee };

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
    // of the stay is re-keyed with its summaries (its dates and modes blanked when the type carries none, once
    // the user agreed: the question names the movements that hold any), or the correction is refused when two
    // movements would get one key. Everything or nothing is written; a refusal writes nothing.
    [[nodiscard]] Issue ModifierSejourMvt(const FicheSM& nouvelle, const FicheSM& ancienne, const QString& cleMvt,
                                          const QString& opt1);

    // Gives every movement of the stay, with its summaries, the key the activity type makes (no date nor code where
    // it carries none), in the caller's transaction: the import of a file that changes a stay's type. The unit of
    // two movements that would get one key, nothing then written; empty when done. Throws Erreur.
    [[nodiscard]] static QString RecleSejour(const Base::Connexion& cx, const QString& idSejour, const QString& type);

private:
    Groupage::Interlocuteur& m_interlocuteur;
    QString m_connexion;
};
