#pragma once

#include "Fiches.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace Module6 {

// Name of an act catalogue: "CdAM" for 0 and 1, "CCAM" for 2, "" otherwise.
[[nodiscard]] QString NomCatalogueActes(std::int16_t catalogue);

// Receives the message about an act dropped for its length; the window shows it with the information
// icon and the title "Information". The builder itself shows nothing: without a receiver the message goes
// to the program's notices (Avis) with that icon and title.
using AvertirActe = std::function<void(const QString& message)>;

// The LigneRHS of the summary for the grouping program, the patient read from the main database of the
// connection string given. Puts the activity type into the FicheSM and empties (and counts out of NbActes)
// each act too long for the catalogue, reporting it to avertir. Throws Erreur, with no line, when the patient
// cannot be read, a date does not convert or a value does not fit its field. The number of diagnosis slots
// comes from the line's format, so the year argument (the Monday's year) cannot make the line disagree with
// its format. The caller points the grouping tables first (PointerTablesGroupage).
[[nodiscard]] QString ConstruireLigneRHS(const QString& sConnexion, FicheRHS& rhs, FicheSM& sm, const QString& idPat,
                                         const QString& typeActiv, const QString& annee,
                                         const AvertirActe& avertir = {});

// Points "Tables" of Vantor.ini to the grouping folder of the summary's week-year (the Monday, "dd/mm/yyyy"),
// as the grouping of its line needs. Throws Erreur when the Monday is not a date, or when the setting cannot be
// written: the line would then be grouped with another year's tables.
void PointerTablesGroupage(const QString& lundi);

} // namespace Module6
