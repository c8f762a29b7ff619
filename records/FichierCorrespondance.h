#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The patient/stay correspondence file: one 47-character line per stay (stay number, patient identifier,
// administrative stay number), Windows-1252, CR LF. The small fixed-width layouts of the files sent with an
// RHS file are written here by one writer, so a line never comes out shifted.
namespace FichierCorrespondance {

enum class Alignement { Gauche, Droite };

// One field of a fixed-width line; positions count from 1.
struct Champ
{
    const char* nom;
    int position;
    int largeur;
    Alignement alignement;
};

// LigneCorrespondance, in its field order.
enum Colonne : int { IdSejour, Ipp, NumAdminSejour, kNbColonnes };
[[nodiscard]] std::span<const Champ> disposition();

// Places each value, trimmed, in its field (a layout lists its fields in line order, one value each).
// Throws Erreur naming the field when a value does not fit its width or holds a control character.
[[nodiscard]] QString ecrireLigne(std::span<const Champ> champs, const QStringList& valeurs);

// A LigneCorrespondance from its three values, in Colonne order.
[[nodiscard]] QString ecrire(const QStringList& valeurs);

// Writes the lines beside the file and renames it into place. Throws Erreur naming the file when it cannot
// be written or a character has no place in Windows-1252; an older file is then kept.
void ecrireFichier(const QString& chemin, const QStringList& lignes);

} // namespace FichierCorrespondance
