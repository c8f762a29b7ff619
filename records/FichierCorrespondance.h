#pragma once

#include "LigneFixe.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The patient/stay correspondence file: one line of 47 characters a stay (LigneCorrespondance), no header,
// tying a stay number to its patient's identifier and its administrative stay number.
namespace FichierCorrespondance {

enum Champ : int { IdSejour, IdPat, NumAdminSejour, NbChamps };

inline constexpr int kLongueur = 47;

inline constexpr std::array<LigneFixe::Champ, NbChamps> kChamps = {{
    {"IdSejour", 1, 7, LigneFixe::Alignement::Droite},
    {"IdPat", 8, 20, LigneFixe::Alignement::Gauche},
    {"NumAdminSejour", 28, 20, LigneFixe::Alignement::Gauche},
}};

// Values indexed by Champ.
using Valeurs = std::array<QString, NbChamps>;

// The line of a stay. Throws Erreur naming the field that does not fit.
[[nodiscard]] QString ecrire(const Valeurs& valeurs);

// The fields of a line as they stand, padding included; empty when the line is not 47 characters long.
[[nodiscard]] std::optional<Valeurs> lire(QStringView ligne);

} // namespace FichierCorrespondance
