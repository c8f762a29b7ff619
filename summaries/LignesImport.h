#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The grouped RHS lines of an import cut into the columns of one summary row of the work tables. Three
// layouts, one per group of formats, all taken from the layout tables of FormatsRHS shifted by the grouping
// head; a line is cut leniently (a field past the end of a short line gives what exists), since judging the
// line is the rejection rule's business, not the cutter's.
namespace LignesImport {

// The groups of formats, in the order the import takes them.
enum class Bloc { M11, M12M13, M14MB4 };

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
// "CREATE TABLE <table> (...)" with every column, for Table2 and Table3 (and Table1 of the storing).
[[nodiscard]] QString creation(const QString& table);

// The grouped format (positions 10 to 12) and the week's year (89 to 92), as the line holds them.
[[nodiscard]] QStringView format(const QString& ligne);
[[nodiscard]] QStringView anneeSemaine(const QString& ligne);

// Whether the block counts the line (its count line), and whether it takes it into its rows: block M12/M13
// takes every line of a format none of the other blocks takes, block M14/MB4 takes MB4 of 2007 only. Formats
// are compared without regard to case, as the stored codes are.
[[nodiscard]] bool compte(Bloc bloc, const QString& ligne);
[[nodiscard]] bool prend(Bloc bloc, const QString& ligne);

// The row of the line with the block's layout: IdMvt empty, Catalogue holding the format. The line must outlive
// the row.
[[nodiscard]] Rangee decouper(const QString& ligne, Bloc bloc);

// A row that cannot be a summary: its main code made of digits or blank, its presence days not seven, its act
// count blank, or a format that is not grouped (an ungrouped or unknown code would reach number columns).
[[nodiscard]] bool rejetee(const Rangee& rangee);

// The report's line for a rejected row; block M11 writes the identifier and the stay number trimmed.
[[nodiscard]] QString ligneRejet(const Rangee& rangee, Bloc bloc);

// The count line of the block ("Nbr_RHS_Type(M11)=").
[[nodiscard]] QString enteteBloc(Bloc bloc);

} // namespace LignesImport
