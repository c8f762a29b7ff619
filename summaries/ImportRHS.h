#pragma once

#include "Base.h"
#include "Groupage.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Why a summary handed over by the entry form was not stored or corrected.
enum class RaisonImport {
    Aucune,
    // The counters of the last grouping run let nothing through.
    Compteurs,
    // The parsing rejected the line (or the file held no summary line): erreur says why, when it knows.
    LigneRejetee,
    // The user answered No to the FINESS question.
    FinessRefuse,
    // No patient of that identifier with the line's birth date and sex.
    Patient,
    // The movement already has a summary of that week.
    SemaineStockee,
    // The row could not be stored (a number column without a number, the same week twice).
    ResumeRefuse,
    // The stored summary was not corrected (no such summary, or the update was refused).
    CorrectionEchouee,
    // The line's stay belongs to another patient.
    SejourAutrePatient,
    // Something failed: erreur says what.
    Echec,
};

// What the import door returns: 0 a file imported or nothing done, 1 the summary of the entry form stored or
// corrected, 3 a file refused (no patient in the database), −1 a failure. A file import also says how many
// summaries it stored, how many good lines it left out (their stay not in the database, their week stored already),
// how many lines it refused and how many stays it changed the activity type of.
struct ResultatImport
{
    qint16 code = 0;
    RaisonImport raison = RaisonImport::Aucune;
    QString erreur;
    qint64 stockes = 0;
    qint64 refusees = 0;
    qint64 ecartees = 0;
    // The stays whose activity type, or whose weeks' types, the file changed (named in the report).
    qint64 sejoursChanges = 0;
    // The stay number (right-aligned in 7) a summary saved as new was stored under: another than its line's when
    // its new stay's number had been taken meanwhile.
    QString idSejour = {};
};

// A line of the user's file that was not stored, and why (in French): refused (the line cannot be stored as it
// stands) or left out (what it would store is not wanted: its stay is not in the database, its week is there).
struct LigneRefusee
{
    qint64 numero = 0; // in the user's file, from 1; 0 when not known
    QString sejour;
    QString semaine;
    QString motif;
};

// Where the lines handed to the door come from: the file the user chose, the number there of each line of the
// door's file (none: the same numbers, the door's file being a copy), and the lines refused before the door
// (those the grouping program kept back).
struct OrigineLignes
{
    QString fichier;
    std::vector<qint64> numeros;
    std::vector<LigneRefusee> refusees;
};

class RequeteDirecte;

// The one door through which weekly summaries enter the main database: a file of grouped RHS lines of the
// work folder is cut in memory, then its rows stored by stay as they are finished (a file, in one transaction
// with no work table), or written to the work table Table2 and stored from there by patient (a summary saved as
// new) or written over the stored summary (a correction). Every step appends to one import report, which
// is written beside the input at every return. Works on its own connection to the main database.
class ImportRHS
{
public:
    ImportRHS(const QString& connexion, Groupage::Interlocuteur& interlocuteur);

    // The user's file behind the door's file, for the report of the lines refused; without it the report names
    // the door's own file.
    void origine(OrigineLignes origine) { m_origine = std::move(origine); }

    // iMode 0 a file (iMethode 3: the counters of the grouping program are not read), 1 a summary saved as new,
    // iMethode 2 a correction. Fic_Sej (a file of the work folder) becomes the path of its ".txt" copy, and, once
    // the copy was parsed, the copy's name alone. A summary saved as new is never stored under a stay of another
    // patient; sejourNouveau: its stay is created by this save, and takes the next free number when another stay
    // took the line's meanwhile.
    ResultatImport Import_Fic_Sejour(QString& Fic_Sej, int iMode = 0, int iMethode = 0, const QString& sAnnee = {},
                                     const QString& NumAdminSej = {}, bool sejourNouveau = false);

    // The report beside a file: its name up to its last "." followed by "err" (".err" added to a name
    // without any).
    [[nodiscard]] static QString cheminRapport(const QString& fichier);

private:
    // What the storing found and wrote.
    struct Bilan
    {
        qint64 trouves = 0;        // rows that matched a stay or a patient
        qint64 nouveaux = 0;       // of those, rows of weeks not stored yet
        qint64 stockes = 0;        // summaries stored
        qint64 refuses = 0;        // rows that could not be stored
        qint64 autrePatient = 0;   // rows refused since their stay belongs to another patient
        qint64 sejoursChanges = 0; // stays whose type, or whose weeks' types, the file changed
        QString idSejour;          // the stay a new one was stored under
    };

    // What the parsing does with its finished rows, in its one transaction: Table2 (a summary saved as new), the
    // storing by stay without any work table (a file), or Table2 and Table1 keeping the file's lines unchanged (a
    // correction).
    enum class Suite { Rien, StockageParSejour, LignesGardees };
    struct Jugement;
    class Finition;
    class Stockage;
    class ParSejour;

    // Cuts the file's lines in memory, asks about a FINESS number that differs from the database's, then finishes
    // the rows and does what the suite asks in one transaction. arret becomes 1 when the user stops at that
    // question: Table1 then holds the lines unchanged and Table2 the rows unfinished. The number of rows the
    // blocks accepted; bilan is what the storing by stay did.
    qint64 ImporterFichierVersTable(QStringList& rapport, const QString& fichier, int& arret, Suite suite,
                                    Bilan* bilan = nullptr);
    // The first pass: every line counted and judged by the block that takes it.
    void jugerLignes(const QString& fichier, Jugement& j);
    // The report's counts of the parsing, then the FINESS question; false when the user stops there.
    bool ecrireComptes(QStringList& rapport, const Jugement& j);
    // Table1 made of the file's lines as they stand.
    void garderLignes(const QString& fichier, std::size_t nbLignes) const;
    // The last pass, in the file's order (the first of two lines of one week is the one stored): each line taken
    // cut again, finished unless the user stopped, and handed to Table2 or to the storing by stay.
    void finirRangees(const QString& fichier, const Jugement& j, bool finir, RequeteDirecte* table2,
                      ParSejour* parSejour) const;
    Bilan ImporterTableSurPatient(QStringList& rapport, const QString& NumAdminSej, bool sejourNouveau);
    static void EcrireEnteteImportTable(QStringList& rapport);
    // Summaries saved as new, before anything is stored: a line whose stay another patient holds is taken out
    // and named in the report; a new stay whose number was taken meanwhile takes the next free one.
    void verifierSejours(QStringList& rapport, bool sejourNouveau, Bilan& b);
    // Writes each row of Table2 over the stored summary of its movement and week; the number of rows
    // corrected, and in lignes the number of rows of Table2.
    qsizetype ModifierRHS(QStringList& rapport, qsizetype& lignes);
    // Writes the row over the stored summary of its IdMvt and NumSem; true when that failed, the summary then
    // being left as it was.
    bool MajRHSDepuisEnreg(const QSqlRecord& rangee);

    // A line refused by the parsing or the storing, or left out by the storing; numero counts in the user's file.
    void refuser(qint64 numero, QStringView sejour, QStringView semaine, const QString& motif);
    void ecarter(qint64 numero, QStringView sejour, QStringView semaine, const QString& motif);
    // The number in the user's file of the line at that index of the door's file.
    [[nodiscard]] qint64 numeroUtilisateur(std::size_t indice) const;
    // Why the lines were refused, one a line: what the entry form tells of its summary, which the user would
    // otherwise find only in the report.
    [[nodiscard]] QString motifsRefus() const;
    // The report's lists of the lines refused and left out, after its fixed part.
    [[nodiscard]] QStringList sectionsLignes(const QString& fichier) const;

    QString m_connexion;
    Groupage::Interlocuteur& m_interlocuteur;
    std::unique_ptr<Base::Connexion> m_c;
    OrigineLignes m_origine;
    std::vector<LigneRefusee> m_refusees;
    std::vector<LigneRefusee> m_ecartees;
};
