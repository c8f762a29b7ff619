#pragma once

#include <QString>
#include <QStringView>

#include <span>

// Fixed-width lines other than the RHS lines (which have their own tables in FormatsRHS): each layout is a
// table of fields that one writer and one reader go through, so a file and its import never disagree on a
// column.
namespace LigneFixe {

enum class Alignement { Gauche, Droite };

// One field; positions count from 1.
struct Champ
{
    const char* nom;
    int position;
    int largeur;
    Alignement alignement;
};

// The line of that length with each value in its field, padded with blanks on the side its alignment leaves
// free; valeurs follow the table's order. Throws Erreur naming the field when a value does not fit its width or
// holds a control character (a line break would split the record): never a shifted or short line.
[[nodiscard]] QString ecrire(std::span<const Champ> champs, int longueur, std::span<const QString> valeurs);

// The field as it stands in the line, padding included; what the line holds of it when it is shorter.
[[nodiscard]] QStringView lire(QStringView ligne, const Champ& champ);

// The value without the blanks around it: blanks only, so that a no-break space or a tab stays part of it.
[[nodiscard]] QString sansBlancs(QStringView valeur);

// The first field (of the table's order) that holds a character the writer refuses (a control character), or
// null: a line that holds one could not be written back.
[[nodiscard]] const Champ* champAvecControle(QStringView ligne, std::span<const Champ> champs);

} // namespace LigneFixe
