#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Weeks of the weekly summaries: the text WWYYYY (ISO 8601 week, then week-year), the Mondays, and two
// small text routines of the browser and the analyses.
namespace Module6 {

// Monday of ISO week WW of week-year YYYY, "dd/mm/yyyy"; with a mode other than "0", the Monday seven
// days later. Throws Erreur 13 for a text that is not six digits, Erreur 6 for a week that the year
// does not have (00, 54, or 53 of a 52-week year) or a Monday after the year 9999.
[[nodiscard]] QString LundiDeSemaine(const QString& semaine, const QString& mode);

// Monday on or before a "dd/mm/yyyy" date, written "dd/mm/yyyy", or with the format as a date pattern
// when the format sorts after "00/00/0000" ("yyyymmdd"). "00000000" stands for the Monday of the week
// before today's; "00/00/0000" stays as it is; "" for a text that is not a date.
[[nodiscard]] QString LundiDeDate(const QString& date, const QString& format = QStringLiteral("00/00/0000"));

// Week WWYYYY of a "dd/mm/yyyy" date; "" for a text that is not a date. The second argument is not used.
[[nodiscard]] QString NumeroSemaine(const QString& date, const QString& inutilise = {});

// Label of an activity type: its key in the section "TypeActivite" of Cfg_Mvt.ini; "" when missing.
[[nodiscard]] QString LibelleTypeActivite(const QString& code);

// The activity type whose label shows a stored type: the types 5 to 8 of the rehabilitation coding show the
// labels of 1 to 4.
[[nodiscard]] constexpr int TypeActiviteAffiche(int type)
{
    return type > 4 ? type - 4 : type;
}

// The prefix gets the key's first character. The result is the part after the first separator, or
// before it with mode 1; without the separator, the whole key (mode 1: "").
[[nodiscard]] QString DecouperCle(const QString& cle, const QString& separateur, QString& prefixe, int mode = 0);

} // namespace Module6

namespace Semaines {

// A "dd/mm/yyyy" date read strictly: two digits, slash, two digits, slash, four digits, and a day that
// the calendar has (no roll-over from 31/02). Invalid otherwise.
[[nodiscard]] QDate lireDate(QStringView texte);

// Eight digits "ddmmyyyy" of a date held as "dd/mm/yyyy" or already as eight digits; the empty-date
// markers "00/00/0000" and "00000000" give "00000000". Empty for anything else.
[[nodiscard]] std::optional<QString> enHuitChiffres(QStringView texte);

// YYYYWW as a number, so that weeks order by year, then week (52/2006 before 01/2007); -1 when the
// text is not six digits.
[[nodiscard]] int ordre(QStringView semaine);

// True when the text is a week WWYYYY that its year has: six digits, week 01 to 52, or 53 in a year of 53
// ISO weeks, year 0001 or later.
[[nodiscard]] bool existe(QStringView semaine);

// What a page or the tree shows as the Monday of a stored week: the Monday "dd/mm/yyyy", or the stored
// text itself when it gives no Monday (a week its year lacks, as "532005" from an imported file, or a text
// that is not a week), so that one odd summary never hides the ones after it. Typed weeks are read
// strictly by LundiDeSemaine.
[[nodiscard]] QString lundiAffiche(const QString& semaine);

// A stored date "ddmmyyyy" shown as a number through the pattern "00/00/0000" ("1012005" gives
// "01/01/2005"); an empty or non-numeric text is returned unchanged.
[[nodiscard]] QString dateAvecBarres(const QString& date);

// A week "wwyyyy" shown as a number through the pattern "00/0000" ("052003" gives "05/2003", "52001" gives
// "05/2001"); an empty or non-numeric text is returned unchanged.
[[nodiscard]] QString semaineAvecBarre(const QString& semaine);

} // namespace Semaines
