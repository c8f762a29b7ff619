#pragma once

#include "Base.h"
#include "DernierVu.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Brings stored acts of the old CCAM version to the current codes through the catalogue's Recod table.
namespace Module1 {

// Recodes the summaries of the main database once: every summary of catalogue 1 or 2 ends with
// catalogue 2, its acts recoded where Recod knows them. All in one transaction, which also records in the
// database (table MAJ, key Recod) that the recoding was done: an interrupted run is simply run again, and a run
// that was committed is never run twice, whatever became of the flag [MAJ] Recod = "1" of Vantor.ini, written
// after the commit (a database that says it was recoded only gets the flag written). A catalogue without Recod
// is not an error: only the acts-less summaries change, and nothing is recorded. Throws Erreur.
void RecoderActesRHS(const QString& connexionPrincipale);

} // namespace Module1

namespace Recodage {

// The replacement of one act, or nothing.
using Remplacement = std::function<std::optional<QString>(const QString& piece)>;

// Cuts the acts into pieces of 8 characters (at most 10, up to the first empty one) and replaces each
// piece the function knows. The rest of the text, after the tenth piece, is kept as it is. Sets change.
[[nodiscard]] QString recoder(const QString& actes, const Remplacement& remplacer, bool& change);

// The recoding of the rows of an RHS import, applied to each row before it is written (rows of 2003 and later,
// 7-character codes, phase kept), with catalogue 2 given to the CCAM weeks (catalogue above 0) of the movements
// that have a CCAM week of 2003 or later; CdAM weeks stay 0. Every row is noted first, the pairs read, then each
// row finished. Movements are compared as the engine's NOCASE compares them.
class RecodageImport
{
public:
    RecodageImport() = default;
    RecodageImport(const RecodageImport&) = delete;
    RecodageImport& operator=(const RecodageImport&) = delete;

    // A row before its movement key is known: its stay, its unit and its movement's fields as the line holds them
    // (20 characters), its week (WWYYYY), its catalogue. Its movement will be that of its fields when its stay's
    // type carries them, that of its stay and unit alone otherwise.
    void noter(QStringView idSejour, QStringView um, QStringView partieMouvement, QStringView numSem,
               QStringView catalogue);
    // Reads the catalogue's Recod pairs; a Recod that cannot be read is told (Avis, title "Maj2") and recodes
    // nothing, as a catalogue without Recod.
    void lirePaires();
    // The acts and the catalogue of a row noted before, as the recoding leaves them; idMvt is the key the row is
    // stored under, datee when that key holds the movement's fields.
    void finir(QStringView idMvt, bool datee, QStringView numSem, QString& actes, QString& catalogue) const;

private:
    // The movements with a CCAM week of 2003 or later, keyed with their fields, and keyed by stay and unit alone.
    QSet<QString> m_mouvementsCcam;
    QSet<QString> m_unitesCcam;
    std::optional<QHash<QString, QString>> m_paires;
    Remplacement m_remplacer;
    DernierVu<3> m_dernierNote;
    mutable DernierVu<2> m_dernierFini;
    mutable bool m_dernierCcam = false;
};

} // namespace Recodage
