#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The stand-in grouping program of this platform: checks RHS lines and gives each line that passes a
// category, a group and a return code taken from the demonstration catalogue. Its rules are a test double
// of the national grouping function, not a real classification.
namespace Telbun {

// A finding about one line: the code of ERREURS_KZ it reports and its gravity.
enum class Gravite { Format, Bloquante, NonBloquante };

struct Constat
{
    Gravite gravite;
    QString code;
    QString detail; // what was found, for the listing; may be empty
};

// The tables of a grouping-function folder (RepTab).
class Tables
{
public:
    // Reads cmc.txt, ghj.txt, erreurs_kz.txt, categories.txt and fonction.txt of the folder, and checks that
    // every code it may emit is one of the catalogue's. Throws Erreur otherwise.
    explicit Tables(const QString& dossier);

    // Category of a diagnosis: the longest prefix of the table that begins the code.
    [[nodiscard]] const QString& categorie(QStringView diagnostic) const;
    // Group of the category for a total dependence score of 6 to 24: its groups in code order split the
    // range in equal bands.
    [[nodiscard]] const QString& groupe(const QString& categorie, int dependance) const;
    [[nodiscard]] QString libelle(const QString& code) const;
    [[nodiscard]] int anneeDebut() const { return m_anneeDebut; }
    [[nodiscard]] int anneeFin() const { return m_anneeFin; }
    [[nodiscard]] const QString& versionClassification() const { return m_vclassif; }
    // What the listing says after a week outside those years: " hors des années <first> à <last> de la fonction".
    [[nodiscard]] const QString& horsAnnees() const { return m_horsAnnees; }

private:
    std::vector<std::pair<QString, QString>> m_prefixes; // longest first
    std::map<QString, std::vector<QString>> m_groupes;   // category -> its groups
    std::map<QString, QString> m_erreurs;                // return code -> label
    int m_anneeDebut = 0;
    int m_anneeFin = 0;
    QString m_vclassif;
    QString m_horsAnnees;
};

// Checks one ungrouped line: the first format finding, or else every blocking finding, or else every
// non-blocking one.
[[nodiscard]] std::vector<Constat> verifier(const QString& ligne, const Tables& tables);

// The 12-character head of a line that passed the blocking checks.
[[nodiscard]] QString entete(const QString& ligne, const std::vector<Constat>& constats, const Tables& tables);

struct Compteurs
{
    int nbLus = 0;
    int nbErrBloq = 0;
    int nbErrNonBloq = 0;
    int nbErrForm = 0;
};

// Groups the lines: the grouped lines (head + the line as read) and the listing, one line per finding.
// A line counts once: as a format error, a blocking error or a grouped line.
struct Resultat
{
    QStringList groupees;
    QStringList listing;
    Compteurs compteurs;
};
[[nodiscard]] Resultat grouper(const QStringList& lignes, const Tables& tables);
// Groups one line (numbered from 1 in the listing), adding to the result.
void grouperLigne(const QString& ligne, qint64 numero, const Tables& tables, Resultat& r);

// One run in the folder: reads Quorl.ini there, groups FicEnt, writes the ".grp" and ".err" outputs in RepSor,
// then the counters of Résultats. Returns the process exit code (0, or 2 when the run could not group).
int executer(const QString& dossier);

} // namespace Telbun
