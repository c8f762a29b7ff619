#pragma once

#include "LigneFixe.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The patient file: one patient a line of 155 characters, no header, as one main database hands its patients
// to another.
namespace FichierPatients {

enum Champ : int { Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver, NbChamps };

inline constexpr int kLongueur = 155;

inline constexpr std::array<LigneFixe::Champ, NbChamps> kChamps = {{
    {"Nom", 1, 80, LigneFixe::Alignement::Gauche},
    {"Prenom", 81, 40, LigneFixe::Alignement::Gauche},
    {"IdPat", 121, 20, LigneFixe::Alignement::Gauche},
    {"DateN", 141, 8, LigneFixe::Alignement::Gauche},
    {"Sexe", 149, 1, LigneFixe::Alignement::Gauche},
    {"CodeGeo", 150, 5, LigneFixe::Alignement::Gauche},
    {"Archiver", 155, 1, LigneFixe::Alignement::Gauche},
}};

// Values indexed by Champ.
using Valeurs = std::array<QString, NbChamps>;

// The line of a patient. Throws Erreur naming the field that does not fit.
[[nodiscard]] QString ecrire(const Valeurs& valeurs);

// One field of a line of the right length as it stands, padding included.
[[nodiscard]] inline QStringView champ(QStringView ligne, Champ c)
{
    return LigneFixe::lire(ligne, kChamps[c]);
}

// The fields of a line as they stand, padding included; empty when the line is not 155 characters long.
[[nodiscard]] std::optional<Valeurs> lire(QStringView ligne);

} // namespace FichierPatients
