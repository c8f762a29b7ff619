#pragma once

#include "Base.h"
#include "FormatsRHS.h"

#include <QString>
#include <QVariant>

#include <vector>

class LotFichiers;

// The RHS file of the stored summaries: one fixed-width line per summary, grouped or not, in one of the five
// format choices. The selection goes into the work table Table1 (the export over a period reads it after),
// then each row is turned into its line as it is written; the file replaces an older one only once whole.
class ExportRHS
{
public:
    // The format choices of the save dialog.
    enum Choix : int { kM01 = 1, kM02 = 2, kM03 = 3, kTous = 4, kM04 = 5 };

    explicit ExportRHS(const Base::Connexion& connexion) : m_cx(connexion) {}

    // The summaries of the choice whose movement, stay and patient exist, each with the establishment's FINESS,
    // with the columns of Table1: a SELECT and its bound values. Weeks are "YYYYWW"; both given, they bound the
    // selection (both included). Throws Erreur for an unknown choice or a week that is not six digits.
    struct Selection
    {
        QString sql;
        QVariantList valeurs;
    };
    [[nodiscard]] static Selection selection(int iFormat, const QString& sDtDeb, const QString& sDtFin);

    // Table1 made anew with the selection, for the companion files of a period that read it after the export.
    void ConstruireTable1(const Selection& choisis) const;

    // What the line of a Table1 row holds: its format and its values, defaults and digits applied (the
    // writer pads them to their widths). Throws Erreur naming the field when a value cannot be written (a
    // grouping result or act count that is not a number, acts beyond their count).
    struct Ligne
    {
        FormatsRHS::Format format;
        FormatsRHS::Valeurs valeurs;
    };
    // A row of Table1, its columns in the table's order.
    using Rangee = std::vector<QVariant>;
    [[nodiscard]] static Ligne FormaterTable1(const Rangee& rangee, int iFormat, bool groupee);

    // Writes the rows of the source (Table1, or the selection itself when Table1 is not kept), ordered by stay,
    // unit and week as texts, into the file (iFmt_Grp 0 grouped, 1 ungrouped), each line ended by CR LF; returns
    // the number of lines. The file is written beside and renamed into place: on any failure (Erreur naming the
    // summary and the field, or the cause of a failed write) an older file is kept. No row: no file, an older one of
    // that name removed. Given a lot, the file (or its removal) joins it and is put in place with the lot's other
    // files, by the caller.
    [[nodiscard]] qint32 ConstruireTable2(const Selection& source, const QString& chemin, int iFormat, int iFmt_Grp,
                                          LotFichiers* lot = nullptr) const;

    // Selection and file; returns the number of lines. With a first week the selection is kept in Table1; without
    // one it is written as it is read, since Table1 would only be dropped after. A file of the program's own
    // (FichiersProteges) is refused before anything is read.
    [[nodiscard]] qint32 Exporter(const QString& chemin, const QString& sDtDeb, const QString& sDtFin, int iFormat,
                                  int iFmt_Grp, LotFichiers* lot = nullptr) const;

private:
    const Base::Connexion& m_cx;
};
