#pragma once

#include "Base.h"

#include <QString>

#include <optional>

// The number proposed for a new row of a column of whole numbers held as text (stay numbers, administrative
// stay numbers, patient identifiers): the largest one plus one, "1" when there is none. The arithmetic is
// TexteDecimal's, exact at any length.
namespace NumeroSuivant {

// What a text of the column that is not a number does.
enum class Autres {
    // Left out: such texts are names, not numbers.
    Ignores,
    // A blank one is left out (no number given); any other leaves the next number unknown.
    BlancsIgnores,
    // Leaves the next number unknown: a number that may already be taken is never proposed.
    Inconnu,
};

struct Resultat
{
    enum class Etat { Trouve, Inconnu, Depasse };
    Etat etat = Etat::Inconnu;
    // When found: plain digits, without leading zeros or blanks.
    QString numero;
};

// The characters a blank text may be made of: every one QString::trimmed() takes away (tab, line ends, the no-break
// space and the other spaces of Unicode), so that the index and a pass over the texts call the same texts blank.
#define NUMERO_SUIVANT_BLANCS                                                                                          \
    "char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, "   \
    "8232, 8233, 8239, 8287, 12288)"

// The key by which an index orders a column's texts: "0" for a blank or null one, "2" for any other that is not a
// number, and for a number "1", the count of its digits without leading zeros on three digits, then these digits:
// the greatest number is the greatest key below "2", read from the index's end without a pass over the table. A
// number may have spaces around it, nothing else.
#define NUMERO_SUIVANT_CLE(colonne)                                                                                    \
    "CASE WHEN trim(coalesce(" colonne ", ''), " NUMERO_SUIVANT_BLANCS ") = '' THEN '0' WHEN trim(" colonne            \
    ") GLOB '*[^0-9]*' THEN '2' "                                                                                      \
    "ELSE '1' || printf('%03d', length(ltrim(trim(" colonne "), '0'))) || ltrim(trim(" colonne "), '0') END"

// A column whose index orders it by that key (Schema makes the indexes).
struct Colonne
{
    const char* table;
    const char* colonne;
};
inline constexpr Colonne kIdSejour = {"SEJOUR", "IdSejour"};
inline constexpr Colonne kNumAdminSejour = {"SEJOUR", "NumAdminSejour"};
inline constexpr Colonne kIdPat = {"PATIENT", "IdPat"};

// The reads of a column through its index: whether it holds a text that is not a number and not blank, whether it
// holds a blank or null one, and its greatest key of a number.
struct Lectures
{
    QString autres;
    QString blancs;
    QString plusGrand;
};
[[nodiscard]] Lectures lectures(Colonne colonne);

// Over the column, through its index: a few reads whatever the number of rows. Depasse when the next number would
// need more than chiffresMax digits. Throws Erreur when a read fails.
[[nodiscard]] Resultat lire(const Base::Connexion& c, Colonne colonne, int chiffresMax, Autres autres);

// Over the first column of every row of the statement, read whole (for numbers an index does not hold). Throws
// Erreur when the statement fails.
[[nodiscard]] Resultat lire(const Base::Connexion& c, const QString& sql, int chiffresMax, Autres autres);

// The next stay number, at most seven digits, past every stored one and, when given, past those the statement
// gives. Nothing when it cannot be had, raison then holding the message that tells the user why.
[[nodiscard]] std::optional<QString> sejour(const Base::Connexion& c, QString& raison, const QString& autres = {});

} // namespace NumeroSuivant
