#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Whole numbers held as text (identifiers, stay numbers), of any length: no conversion to a machine number,
// which would saturate or round past 19 digits.
namespace TexteDecimal {

// The widest identifier of the program.
inline constexpr int kChiffresMax = 20;

// The digits of a numeric text: once the blanks (spaces) around it are removed, at least one digit 0-9 and
// nothing else. Empty for any other text.
[[nodiscard]] std::optional<QString> chiffres(QStringView texte);
[[nodiscard]] bool estNumerique(QStringView texte);
// Digits 0-9 only, at least one, no blanks.
[[nodiscard]] bool queDesChiffres(QStringView texte);

// The numeric text without blanks and leading zeros ("0" for zero); empty for a text that is not numeric.
[[nodiscard]] std::optional<QString> normaliser(QStringView texte);

// Compares two texts by value: negative, zero or positive. A text that is not numeric comes before every
// number, and equals another such text.
[[nodiscard]] int comparer(QStringView a, QStringView b);

// The value plus one, exactly, without leading zeros; empty when the text is not numeric or when the result
// needs more than chiffresMax digits.
[[nodiscard]] std::optional<QString> plusUn(QStringView texte, int chiffresMax = kChiffresMax);

} // namespace TexteDecimal
