#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "FormatsRHS.h"

#include <array>
#include <utility>

// The grouped RHS lines of an import cut into the columns of one summary row of the work tables. Three
// layouts, one per group of formats, all taken from the layout tables of FormatsRHS shifted by the grouping
// head; a line is cut leniently (a field past the end of a short line gives what exists), since judging the
// line is the rejection rule's business, not the cutter's.
namespace LignesImport {

// The groups of formats, in the order the import takes them.
enum class Bloc { M11, M12M13, M14MB4 };

// The block that takes the grouped lines of a format.
[[nodiscard]] Bloc blocDe(FormatsRHS::Format format);

// Columns of the work tables Table2 and Table3, in their order.
enum Colonne : int {
    Cmc,
    Ghj,
    CodeRet,
    Finess,
    IdSejour,
    TypeActiv,
    IdPatient,
    DateN,
    Sexe,
    CodeGeo,
    DateEnt,
    ModeEnt,
    Provenance,
    DateSor,
    ModeSor,
    Destination,
    NumSem,
    Jours,
    Um,
    DateC,
    CodeP,
    CodeM,
    CodeE,
    Diag1,
    ZoneReservee = Diag1 + 20,
    Dependance,
    FauteuilR,
    Tmp1,
    NbActes = Tmp1 + 12,
    Actes,
    IdMvt,
    Catalogue,
    NbColonnes
};

// The columns of one row, as views into the line they were cut from (or into constant blanks): a row lives no
// longer than its line. A hundred thousand lines are cut without copying a field.
using Rangee = std::array<QStringView, NbColonnes>;

// The column's name in the work tables and in RHS ("TmpMeca", "Diag7").
[[nodiscard]] QString nom(int colonne);
// "CREATE TABLE <table> (...)" with every column, for Table2 and Table3 (and Table1 of the storing), then the
// number of the row's line in the file the user chose (kNumLigne), for the report of the lines refused.
[[nodiscard]] QString creation(const QString& table);
inline constexpr const char* kNumLigne = "NumLigne";

// The grouped format (positions 10 to 12) and the week's year (89 to 92), as the line holds them.
[[nodiscard]] QStringView format(const QString& ligne);
[[nodiscard]] QStringView anneeSemaine(const QString& ligne);
// The movement's fields of a grouped line, DateEnt to Destination: the 20 characters its movement key holds when
// its stay's activity type carries them.
[[nodiscard]] QStringView partieMouvement(const QString& ligne);

// Whether the block counts the line (its count line), and whether it takes it into its rows: block M12/M13
// takes every line of a format none of the other blocks takes, block M14/MB4 takes MB4 of 2007 only. Formats
// are compared without regard to case, as the stored codes are.
[[nodiscard]] bool compte(Bloc bloc, const QString& ligne);
[[nodiscard]] bool prend(Bloc bloc, const QString& ligne);

// The row of the line with the block's layout: IdMvt empty, Catalogue holding the format. The line must outlive
// the row.
[[nodiscard]] Rangee decouper(const QString& ligne, Bloc bloc);

// Why the line cannot be stored as a summary, in French; empty when it can, the row's acts then brought to the
// length its act count gives (blanks after the last act are no act). The row is the line cut by the block that
// takes it. A line is refused when its format is not grouped, when it does not read as its layout reads
// (its length against its act count, a control character, an act count other than 00 to 10), when its main code
// is blank or made of digits, or when a field holds what the export could not write back: a week its year lacks,
// presence days other than seven 0 or 1, no number where the layout has one, a code wider than the lines of
// weeks before 2002 hold.
[[nodiscard]] QString juger(const QString& ligne, Rangee& rangee);

// Why a line of an RHS file (one taken in, one written out) cannot carry its activity type, in French; empty when it
// can: the types are 1 to 8, those of 5 to 8 from 2007 only, and the types 1 and 5 carry the movement's entry date, a
// day of the calendar. The entry form judges its own summary's entry date before its line is built.
[[nodiscard]] QString jugerTypeActivite(const Rangee& rangee);
// The part of it that the type and the week alone decide (the types 1 to 8, those of 5 to 8 from 2007 only); the
// rest is the entry date's (TypeEtSemaines::motifEntree).
[[nodiscard]] QString jugerTypeSemaine(const Rangee& rangee);

// Why no block takes the line: an MB4 line of a year other than 2007, or a format block M12/M13 would refuse
// (when that block does not run).
[[nodiscard]] QString motifNonPrise(const QString& ligne);

// The stay number and the week of a line as the list of refused lines names them: at their places in a grouped
// line, or in a plain one.
[[nodiscard]] std::pair<QStringView, QStringView> sejourEtSemaine(const QString& ligne);

// The report's line for a rejected row; block M11 writes the identifier and the stay number trimmed.
[[nodiscard]] QString ligneRejet(const Rangee& rangee, Bloc bloc);

// The count line of the block ("Nbr_RHS_Type(M11)=").
[[nodiscard]] QString enteteBloc(Bloc bloc);

} // namespace LignesImport
