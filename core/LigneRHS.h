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

// The LigneRHS of the summary for the grouping program. Points "Tables" of section Fichiers of
// Vantor.ini to the grouping folder of the week's year, puts the activity type into the FicheSM and
// empties (and counts out of NbActes) each act too long for the catalogue, reporting it to avertir.
// Throws Erreur, with no line, when the patient cannot be read, a date does not convert or a value
// does not fit its field; writes to Vantor.ini done before stay. The number of diagnosis slots comes
// from the line's format, so the year argument (the Monday's year) cannot make the line disagree with
// its format.
[[nodiscard]] QString ConstruireLigneRHS(FicheRHS& rhs, FicheSM& sm, const QString& idPat, const QString& typeActiv,
                                         const QString& annee, const AvertirActe& avertir = {});

} // namespace Module6
