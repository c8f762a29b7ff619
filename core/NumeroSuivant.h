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

// Over the first column of every row of the statement; Depasse when the next number would need more than
// chiffresMax digits. Throws Erreur when the statement fails.
[[nodiscard]] Resultat lire(const Base::Connexion& c, const QString& sql, int chiffresMax, Autres autres);

// The next stay number, at most seven digits, past the stay numbers the statement gives (by default every stored
// one). Nothing when it cannot be had, raison then holding the message that tells the user why.
[[nodiscard]] std::optional<QString> sejour(const Base::Connexion& c, QString& raison,
                                            const QString& numeros = QStringLiteral("SELECT IdSejour FROM SEJOUR"));

} // namespace NumeroSuivant
