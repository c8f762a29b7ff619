#pragma once

#include "Base.h"
#include "FormatsRHS.h"

#include <QSqlRecord>
#include <QString>

// The RHS file of the stored summaries: one fixed-width line per summary, grouped or not, in one of the five
// format choices. The selection goes into the work table Table1 (the export over a period reads it after),
// then each row is turned into its line as it is written; the file replaces an older one only once whole.
class ExportRHS
{
public:
    // The format choices of the save dialog.
    enum Choix : int { kM01 = 1, kM02 = 2, kM03 = 3, kTous = 4, kM04 = 5 };

    explicit ExportRHS(const Base::Connexion& connexion) : m_cx(connexion) {}

    // Table1 made anew with the summaries of the choice whose movement, stay and patient exist, each with the
    // establishment's FINESS. Weeks are "YYYYWW"; both given, they bound the selection (both included). Throws
    // Erreur for an unknown choice or a week that is not six digits.
    void ConstruireTable1(int iFormat, const QString& sDtDeb, const QString& sDtFin) const;

    // What the line of a Table1 row holds: its format and its values, defaults and digits applied (the
    // writer pads them to their widths). Throws Erreur naming the field when a value cannot be written (a
    // grouping result or act count that is not a number, acts beyond their count).
    struct Ligne
    {
        FormatsRHS::Format format;
        FormatsRHS::Valeurs valeurs;
    };
    [[nodiscard]] static Ligne FormaterTable1(const QSqlRecord& rangee, int iFormat, bool groupee);

    // Writes the rows of Table1, ordered by stay, unit and week as texts, into the file (iFmt_Grp 0 grouped,
    // 1 ungrouped), each line ended by CR LF; returns the number of lines. The file is written beside and
    // renamed into place: on any failure (Erreur naming the summary and the field) an older file is kept.
    [[nodiscard]] qint32 ConstruireTable2(const QString& chemin, int iFormat, int iFmt_Grp) const;

    // Selection and file; returns the number of lines. Nothing selected: no file (an older one of that name
    // removed), 0 lines. The work tables stay: the caller drops them.
    [[nodiscard]] qint32 Exporter(const QString& chemin, const QString& sDtDeb, const QString& sDtFin, int iFormat,
                                  int iFmt_Grp) const;

private:
    const Base::Connexion& m_cx;
};
