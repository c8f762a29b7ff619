/*
 * Turns a year's period, or two dates, into a range of weeks, exports that range through the
 * summary service, and writes the companion files beside the export. The weeks are WWYYYY texts;
 * the SQL bounds are the same weeks as YYYYWW integers. ExporterAvecCompagnons runs the export
 * first, because the companion queries read the Table1 rows it leaves. The export uses the
 * service's own connection, while the companion queries go through m_cx. With a lot, every file is
 * written beside its target and renamed in only when the lot is placed.
 */
#include "ExportPeriode.h"

#include "Ansi.h"
#include "Class1.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichiersProteges.h"
#include "FichiersTravail.h"
#include "LigneFixe.h"
#include "LotFichiers.h"
#include "Semaines.h"

#include <QDir>
#include <QSqlQuery>

#include <array>

namespace {

// LigneHospPmsi: the stay, then its administrative number or its patient's identifier.
namespace HospPmsi {

// NbChamps counts the fields and sizes both the field table and the value array of a line.
enum Champ : int { IdSejour, Numero, NbChamps };

// The two fields, 7 characters from position 1 and 20 from position 8, fill a line of 27.
inline constexpr int kLongueur = 27;

inline constexpr std::array<LigneFixe::Champ, NbChamps> kChamps = {{
    {"IdSejour", 1, 7, LigneFixe::Alignement::Droite},
    {"NumAdminSejour", 8, 20, LigneFixe::Alignement::Gauche},
}};

} // namespace HospPmsi

// The Table1 rows whose week, as YYYYWW, lies in the range (both bounds bound).
const QString kDansLaPeriode =
    QStringLiteral(" WHERE CAST(substr(T.NumSem, 3, 4) || substr(T.NumSem, 1, 2) AS INTEGER) BETWEEN ? AND ?");

// Steps back to the Monday of the date's week, then names that week.
QString semaineDe(const QDate& d)
{
    return Module6::NumeroSemaine(ExportPeriode::LundiPrecedent(d.toString(QStringLiteral("dd/MM/yyyy"))));
}

// The last week before the week that holds the date.
QString semaineAvant(const QDate& d)
{
    // The day before the Monday lies in the previous week. A date in the first week of July
    // therefore gives the last week of June's span.
    const QDate lundi = Semaines::lireDate(ExportPeriode::LundiPrecedent(d.toString(QStringLiteral("dd/MM/yyyy"))));
    return semaineDe(lundi.addDays(-1));
}

// Turns a "YYYYWW" bound into the integer that the SQL compares, so "200701" gives 200701. Any
// text that is not six digits throws before a query runs.
int nombre(const QString& aaaass)
{
    bool ok = false;
    const int n = aaaass.toInt(&ok);
    if (!ok || aaaass.size() != 6)
        throw Erreur(QStringLiteral("La semaine « %1 » n'est pas de la forme AAAASS.").arg(aaaass));
    return n;
}

} // namespace

ExportPeriode::ExportPeriode(const QString& connexion)
    : m_connexion(connexion), m_cx(std::make_unique<Base::Connexion>(connexion))
{
}

ExportPeriode::~ExportPeriode() = default;

// A date before 1998 gives an empty list.
std::vector<int> ExportPeriode::RemplirAnnees(const QDate& aujourdhui)
{
    std::vector<int> annees;
    for (int a = 1998; a <= aujourdhui.year(); ++a)
        annees.push_back(a);
    return annees;
}

std::vector<std::pair<QString, int>> ExportPeriode::RemplirPeriodes(const QString& annee)
{
    // The texts are compared as strings, which orders four-digit years correctly; "2006" gives
    // semesters.
    if (annee < QLatin1String("2007"))
        return {{QStringLiteral("1er Semestre"), 1}, {QStringLiteral("2ème Semsetre"), 2}};
    return {{QStringLiteral("1er Trimestre"), 1},
            {QStringLiteral("2ème Trimestre"), 2},
            {QStringLiteral("3ème Trimestre"), 3},
            {QStringLiteral("4ème Trimestre"), 4}};
}

std::optional<ExportPeriode::Semaines> ExportPeriode::SemainesDeLaPeriode(int code, int annee)
{
    // 4 January anchors the first week of each year. A year that QDate cannot hold gives no range.
    const QDate janvier(annee, 1, 4);
    if (!janvier.isValid())
        return std::nullopt;
    const QDate janvierSuivant(annee + 1, 1, 4);
    // Before 2007, code 1 runs from the first week to the week before 4 July's. From 2004, code 2
    // starts at the first week, so it covers the whole year; before 2004 it starts at 4 July's
    // week.
    if (annee < 2007) {
        if (code == 1)
            return Semaines{semaineDe(janvier), semaineAvant(QDate(annee, 7, 4))};
        if (code == 2)
            return Semaines{semaineDe(annee < 2004 ? QDate(annee, 7, 4) : janvier), semaineAvant(janvierSuivant)};
        return std::nullopt;
    }
    if (code < 1 || code > 4)
        return std::nullopt;
    // Quarters are cumulative from the first week of the year.
    const QDate fin = code == 4 ? janvierSuivant : QDate(annee, 1 + 3 * code, 4);
    return Semaines{semaineDe(janvier), semaineAvant(fin)};
}

ExportPeriode::Semaines ExportPeriode::SemainesDesDates(const QDate& du, const QDate& au)
{
    // A date that is not valid makes LundiPrecedent return "", so an empty week marks it.
    const Semaines s{semaineDe(du), semaineDe(au)};
    if (s.premiere.isEmpty() || s.derniere.isEmpty())
        throw Erreur(QStringLiteral("Les semaines de la période ne peuvent pas être calculées : date invalide."));
    return s;
}

QString ExportPeriode::LundiPrecedent(const QString& date)
{
    if (!::Semaines::lireDate(date).isValid())
        return {};
    return Module6::LundiDeDate(date);
}

QString ExportPeriode::enAAAASS(const QString& semaine)
{
    // "012007" becomes "2007" + "01" = "200701".
    return semaine.mid(2, 4) + semaine.left(2);
}

int ExportPeriode::choixFormat(const QString& premiere, const QString& derniere)
{
    // Only the year part of each bound counts. "200710".."200752" gives 5, "199801".."200152"
    // gives 1, and "200150".."200210" gives 4.
    if (premiere.left(4) >= QLatin1String("2007"))
        return 5;
    if (derniere.left(4) < QLatin1String("2002"))
        return 1;
    return 4;
}

QString ExportPeriode::nomCompagnon(const QString& sNom, const QString& suffixe)
{
    // "rhs.txt" with "_PatSej" gives "rhs_PatSej.txt", and "RHS.TXT" gives "RHS_PatSej.TXT".
    const auto i = sNom.indexOf(QLatin1String(".txt"), 0, Qt::CaseInsensitive);
    if (i < 0)
        return sNom + suffixe + QStringLiteral(".txt");
    return sNom.left(i) + suffixe + sNom.right(4);
}

ExportRHS::Bilan ExportPeriode::ExporterPeriode(const QString& sNom, const QString& sDir, const Semaines& semaines,
                                                int iFmt_Grp, Groupage::Interlocuteur& interlocuteur,
                                                LotFichiers* lot) const
{
    // A fresh service is made for each export. It opens its own connection and drops it when
    // Exporter returns.
    Class1 service(interlocuteur);
    service.ConnAdo(m_connexion);
    ExportRHS::Bilan b;
    service.Exporter(sNom, sDir, b.ecrits, semaines.premiere, semaines.derniere,
                     choixFormat(semaines.premiere, semaines.derniere), iFmt_Grp, b.nonExportes, lot);
    return b;
}

ExportRHS::Bilan ExportPeriode::ExporterAvecCompagnons(const QString& sNom, const QString& sDir,
                                                       const Semaines& semaines, int iFmt_Grp,
                                                       const Compagnons& compagnons,
                                                       Groupage::Interlocuteur& interlocuteur) const
{
    // A set that an earlier run left halfway is put back first: this one may write the same files. One that cannot
    // be now is asked about, so that giving it up lets this one go through.
    FichiersTravail::reprendreEcritures(interlocuteur, QStringLiteral("Information"));
    // The lot collects the files that are written beside their targets until placer renames them
    // together.
    LotFichiers lot(Environnement::dossierProgramme(), FichiersProteges::protection());
    ExportRHS::Bilan b = ExporterPeriode(sNom, sDir, semaines, iFmt_Grp, interlocuteur, &lot);
    // The returned paths are discarded. A write that fails inside the lot surfaces at placer.
    if (compagnons.hospPmsi)
        (void)CreerFichierHospPmsi(sNom, sDir, semaines, compagnons.colonne, &lot);
    if (compagnons.patSej)
        (void)CreerFichierPatSej(sNom, sDir, semaines, &lot);
    // The sentence says what became of the set.
    if (!lot.placer())
        throw Erreur(lot.erreur());
    return b;
}

QString ExportPeriode::CreerFichierHospPmsi(const QString& sNom, const QString& sDir, const Semaines& semaines,
                                            ColonneHospPmsi colonne, LotFichiers* lot) const
{
    // NumAdminSejour comes straight from Table1. The other choice joins SEJOUR to take the stay's
    // NumAdmin.
    const QString sql = colonne == ColonneHospPmsi::NumAdminSejour
                            ? QStringLiteral("SELECT DISTINCT T.IdSejour, T.NumAdminSejour FROM Table1 AS T")
                            : QStringLiteral("SELECT DISTINCT T.IdSejour, S.NumAdmin FROM Table1 AS T "
                                             "JOIN SEJOUR AS S ON S.IdSejour = T.IdSejour");
    return ecrireCompagnon(QDir(sDir).filePath(nomCompagnon(sNom, QStringLiteral("_HospPmsi"))), sql + kDansLaPeriode,
                           semaines, true, lot);
}

QString ExportPeriode::CreerFichierPatSej(const QString& sNom, const QString& sDir, const Semaines& semaines,
                                          LotFichiers* lot) const
{
    return ecrireCompagnon(QDir(sDir).filePath(nomCompagnon(sNom, QStringLiteral("_PatSej"))),
                           QStringLiteral("SELECT DISTINCT T.IdSejour, S.NumAdmin, T.NumAdminSejour FROM Table1 AS T "
                                          "JOIN SEJOUR AS S ON S.IdSejour = T.IdSejour") +
                               kDansLaPeriode,
                           semaines, false, lot);
}

QString ExportPeriode::ecrireCompagnon(const QString& chemin, const QString& sql, const Semaines& semaines,
                                       bool hospPmsi, LotFichiers* lot) const
{
    // The path is checked against the protected files before anything is read.
    FichiersProteges::refuser(chemin);
    QStringList lignes;
    {
        // The two bounds fill the two placeholders of kDansLaPeriode in order.
        QSqlQuery q = m_cx->executer(sql, {nombre(semaines.premiere), nombre(semaines.derniere)});
        // Each value goes in trimmed.
        const auto valeur = [&q](int i) { return q.value(i).toString().trimmed(); };
        while (q.next()) {
            if (hospPmsi) {
                // A line of fixed width, with each value placed by its field's position and
                // alignment.
                const std::array<QString, HospPmsi::NbChamps> valeurs{valeur(0), valeur(1)};
                lignes << LigneFixe::ecrire(HospPmsi::kChamps, HospPmsi::kLongueur, valeurs);
            } else {
                lignes << FichierCorrespondance::ecrire({valeur(0), valeur(1), valeur(2)});
            }
        }
    }
    // Values equal once trimmed make one line.
    lignes.sort();
    lignes.removeDuplicates();

    // Table2 is dropped and made anew inside the transaction, so it holds only this file's lines.
    // A second companion file replaces the first one's lines.
    Base::Transaction t(*m_cx);
    m_cx->executer(QStringLiteral("DROP TABLE IF EXISTS Table2"));
    m_cx->executer(QStringLiteral("CREATE TABLE Table2 (Ligne TEXT)"));
    Base::Requete inserer(*m_cx, QStringLiteral("INSERT INTO Table2 (Ligne) VALUES (?)"));
    for (const QString& l : lignes)
        inserer.executer({l});
    t.valider();

    // Beside the file, then renamed into place: an older file stays whole when this one cannot be written.
    const std::optional<QByteArray> octets = Ansi::encoderLignes(lignes);
    // Encoding fails when a line holds a character the ANSI encoding cannot carry. Nothing is then
    // written.
    if (!octets)
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas contenir un des caractères à écrire.")
                         .arg(QDir::toNativeSeparators(chemin)));
    if (lot) {
        // A failed write shows when the lot is put in place.
        (void)lot->fichier(chemin).ecrire(*octets);
        return chemin;
    }
    QString erreur;
    if (!FichierRemplace::remplacer(chemin, *octets, &erreur))
        throw Erreur(erreur);
    return chemin;
}
