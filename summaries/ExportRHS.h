#pragma once

#include "Base.h"
#include "FormatsRHS.h"
#include "Groupage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class LotFichiers;

// The RHS file of the stored summaries: one fixed-width line per summary, grouped or not, in one of the five
// format choices. The selection goes into the work table Table1 (the export over a period reads it after),
// then each row is turned into its line as it is written; the file replaces an older one only once whole. A summary
// the file cannot carry as it is stored is left out and named with what mends it, and the others still go out: one
// run names them all.
class ExportRHS
{
public:
    // The format choices of the save dialog.
    enum Choix : int { kM01 = 1, kM02 = 2, kM03 = 3, kTous = 4, kM04 = 5 };

    // A summary left out of the file: its stay (number and patient), unit and week, why, and what the user does so
    // that the next export writes it.
    struct NonExporte
    {
        QString sejour;
        QString patient;
        QString um;
        QString semaine;
        QString motif;
        QString remede;
    };
    using NonExportes = std::vector<NonExporte>;
    // What a run wrote and left out.
    struct Bilan
    {
        qint32 ecrits = 0;
        NonExportes nonExportes;
    };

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
    // unit and week as texts, into the file (iFmt_Grp 0 grouped, 1 ungrouped), each line ended by CR LF. A row whose
    // line cannot be written as the import would take it back is left out, named in the result, and the next one
    // goes on. A source may give, after Table1's columns, the row's rowid in Table1: the rows left out are then taken
    // out of Table1 too, so that what is read from it after (the companion files of a period) names only what the
    // file holds. The file is written beside and renamed into place: on a failed write (Erreur with its cause) an
    // older file is kept. No row written: no file, an older one of that name removed. Given a lot, the file (or its
    // removal) joins it and is put in place with the lot's other files, by the caller.
    [[nodiscard]] Bilan ConstruireTable2(const Selection& source, const QString& chemin, int iFormat, int iFmt_Grp,
                                         LotFichiers* lot = nullptr) const;

    // Selection and file. With a first week the selection is kept in Table1, less the rows left out; without one it
    // is written as it is read, since Table1 would only be dropped after. A file of the program's own
    // (FichiersProteges) is refused before anything is read.
    [[nodiscard]] Bilan Exporter(const QString& chemin, const QString& sDtDeb, const QString& sDtFin, int iFormat,
                                 int iFmt_Grp, LotFichiers* lot = nullptr) const;

    // The listing of the summaries a run left out, kept in the work folder (Export_RHS.err) until the next run that
    // leaves some out.
    [[nodiscard]] static QString cheminListe();
    // Its lines: the file written, one line per summary left out with why and what to do, then the two counts; a
    // character Windows-1252 lacks is given by its code ("U+0416"), so that they can always be written.
    [[nodiscard]] static QStringList lignesListe(const QString& fichier, const Bilan& bilan);
    // The end of an export whose file is in place: the listing written when summaries were left out, the message
    // counting the summaries written (and those left out, which the file lacks), then the listing opened.
    static void conclure(Groupage::Interlocuteur& interlocuteur, const QString& fichier, const Bilan& bilan);

private:
    const Base::Connexion& m_cx;
};
