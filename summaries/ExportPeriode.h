#pragma once

#include "Base.h"
#include "ExportRHS.h"
#include "Groupage.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LotFichiers;

// The export of the summaries of a range of weeks with the two files of a transmission beside it: the
// HOSP-PMSI file and the patient/stay correspondence file. The range is a period of a year (semesters before
// 2007, quarters after, cumulative from the first week of the year) or the weeks of two dates. The companion
// files list the stays of the Table1 rows the export left, within the range.
class ExportPeriode
{
public:
    // First and last week of a range.
    struct Semaines
    {
        QString premiere;
        QString derniere;
    };
    // The second column of the HOSP-PMSI file.
    enum class ColonneHospPmsi { NumAdminSejour, Ipp };

    // Opens its own connection on the main database; throws Erreur when it cannot.
    explicit ExportPeriode(const QString& connexion);
    ExportPeriode(const ExportPeriode&) = delete;
    ExportPeriode& operator=(const ExportPeriode&) = delete;
    ~ExportPeriode();

    // The years offered, from 1998 to today's.
    [[nodiscard]] static std::vector<int> RemplirAnnees(const QDate& aujourdhui);
    // The periods of a year typed or chosen (label, code): semesters before "2007" (compared as texts),
    // quarters from it.
    [[nodiscard]] static std::vector<std::pair<QString, int>> RemplirPeriodes(const QString& annee);
    // The period a new window selects: the second one from July.
    [[nodiscard]] static int periodeInitiale(const QDate& aujourdhui) { return aujourdhui.month() >= 7 ? 1 : 0; }

    // Weeks WWYYYY of a period code of a year; none for a code the year has not.
    [[nodiscard]] static std::optional<Semaines> SemainesDeLaPeriode(int code, int annee);
    // Weeks WWYYYY of the Mondays on or before two dates (not compared with each other). Throws Erreur for an
    // invalid date.
    [[nodiscard]] static Semaines SemainesDesDates(const QDate& du, const QDate& au);
    // The Monday on or before a "dd/mm/yyyy" date, as the same text; "" for a text that is not a date.
    [[nodiscard]] static QString LundiPrecedent(const QString& date);
    // "WWYYYY" as "YYYYWW".
    [[nodiscard]] static QString enAAAASS(const QString& semaine);
    // The export's format choice for two weeks YYYYWW: every summary in its own format, M01 when the range ends
    // before 2002, M04 when it starts in 2007 or later.
    [[nodiscard]] static int choixFormat(const QString& premiere, const QString& derniere);

    // The name of a companion file of the RHS file sNom: the name up to its first ".txt" (in any case), the
    // suffix, then the name's last four characters; a name without ".txt" gets the suffix and ".txt".
    [[nodiscard]] static QString nomCompagnon(const QString& sNom, const QString& suffixe);

    // Exports the weeks YYYYWW of the range into sDir/sNom through the summary service (iFmt_Grp 0 grouped, 1
    // ungrouped); the summaries written and those left out, which Table1 no longer holds. Throws Erreur; an older
    // file is then kept. Given a lot, the file joins it and is put in place with the lot.
    [[nodiscard]] ExportRHS::Bilan ExporterPeriode(const QString& sNom, const QString& sDir, const Semaines& semaines,
                                                   int iFmt_Grp, Groupage::Interlocuteur& interlocuteur,
                                                   LotFichiers* lot = nullptr) const;

    // The companion files of the RHS file sDir/sNom, from the Table1 rows of the weeks YYYYWW, one line per stay
    // (Table2 keeps the lines); each returns the path written. Throws Erreur; an older file is then kept. Given a
    // lot, the file joins it and is put in place with the lot.
    QString CreerFichierHospPmsi(const QString& sNom, const QString& sDir, const Semaines& semaines,
                                 ColonneHospPmsi colonne, LotFichiers* lot = nullptr) const;
    QString CreerFichierPatSej(const QString& sNom, const QString& sDir, const Semaines& semaines,
                               LotFichiers* lot = nullptr) const;

    // The companion files asked with an export.
    struct Compagnons
    {
        bool hospPmsi = false;
        ColonneHospPmsi colonne = ColonneHospPmsi::NumAdminSejour;
        bool patSej = false;
    };
    // The export of the range and the companion files asked, each written beside its file; the files are renamed
    // in together only once all of them are whole, so a set sent on always belongs together: any failure keeps
    // every older file (Erreur). The companion files name the stays of the summaries written, not those of the
    // summaries left out. The summaries written and those left out.
    [[nodiscard]] ExportRHS::Bilan ExporterAvecCompagnons(const QString& sNom, const QString& sDir,
                                                          const Semaines& semaines, int iFmt_Grp,
                                                          const Compagnons& compagnons,
                                                          Groupage::Interlocuteur& interlocuteur) const;

private:
    // Table2 made anew with the distinct lines, sorted, then written into the file (into the lot, when given).
    QString ecrireCompagnon(const QString& chemin, const QString& sql, const Semaines& semaines, bool hospPmsi,
                            LotFichiers* lot) const;

    QString m_connexion;
    std::unique_ptr<Base::Connexion> m_cx;
};
