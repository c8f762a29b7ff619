#pragma once

#include "Base.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QString>

#include <optional>

// The correction of a stored stay and movement from the stay card: the stay, the movement and its summaries'
// key written in one transaction, the summary of the new exit week narrowed to the days before the exit, the
// summaries after it deleted once the user agreed. A movement's stored values are always what its key says: a new
// activity type re-keys every movement of the stay, and a type whose key carries no dates stores none; the stay's
// weeks follow its type, as TypeEtSemaines keeps them.
class CorrectionSejour
{
public:
    // How a correction ended: written, refused before any write (told to the user), not written since the user
    // answered No to what it would take with it, rolled back, or failed and not even rolled back.
    enum class Issue { Reussie, Refusee, Abandonnee, Echec, EchecNonAnnulee };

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
    // of the stay is re-keyed with its summaries; the correction is refused when two movements would get one key.
    // Whatever the type, the stay's weeks of the other kind take it, but for the types 1 and 5 only on movements that
    // have an entry date. Whenever stored dates, modes, provenance or destination would go (the type carries none),
    // weeks would change type or keep theirs for want of an entry date, the user is asked first, the question naming
    // the movements and counting the weeks; No writes nothing. Everything or nothing is written.
    [[nodiscard]] Issue ModifierSejourMvt(const FicheSM& nouvelle, const FicheSM& ancienne, const QString& cleMvt,
                                          const QString& opt1);

private:
    // What one correction writes, read and agreed to before anything is written.
    struct Plan;

    // The stay's new type and the movements it rewrites; Refusee (told) when two of them would get one key.
    [[nodiscard]] std::optional<Issue> preparerMouvements(Plan& p, const FicheSM& nouvelle, const FicheSM& ancienne,
                                                          const QString& cleMvt) const;
    // What goes with the new type: the values of movements it takes away, the weeks that take it, the movements
    // whose weeks keep theirs.
    void prevoirType(Plan& p, const FicheSM& nouvelle, const FicheSM& ancienne, const QString& cleMvt) const;
    // The question about what prevoirType found, when anything; false when the user would not have it.
    [[nodiscard]] bool accepterType(const Plan& p) const;
    // The summary of the new exit week to narrow and the later ones to delete once the user agreed.
    void prevoirSortie(Plan& p, const FicheSM& nouvelle, const QString& cleMvt) const;
    // Everything the plan holds, in one transaction.
    [[nodiscard]] static Issue enregistrer(Plan& p, const FicheSM& nouvelle, const FicheSM& ancienne,
                                           const QString& cleMvt, const QString& opt1);

    Groupage::Interlocuteur& m_interlocuteur;
    QString m_connexion;
};
