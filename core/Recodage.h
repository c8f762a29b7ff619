#pragma once

#include "Base.h"

#include <QString>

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

// Recodes the work table Table2 of an RHS import on the caller's open connection (rows of 2003 and
// later, 7-character codes, phase kept), then gives catalogue 2 to the CCAM weeks (catalogue above 0) of
// their movements; CdAM weeks stay 0. Done in one pass over the table where it goes through; otherwise row by row,
// where each failing statement is told (Avis, title "Maj2") and the next one still runs.
void RecoderActesTable2(Base::Connexion& connexion);

} // namespace Module1

namespace Recodage {

// The replacement of one act, or nothing.
using Remplacement = std::function<std::optional<QString>(const QString& piece)>;

// Cuts the acts into pieces of 8 characters (at most 10, up to the first empty one) and replaces each
// piece the function knows. The rest of the text, after the tenth piece, is kept as it is. Sets change.
[[nodiscard]] QString recoder(const QString& actes, const Remplacement& remplacer, bool& change);

} // namespace Recodage
