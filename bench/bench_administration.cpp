// Maintenance and analyses of a large main database (default 100,000 patients):
//   bench_administration [patients] [graine]
// The generator's database gets a few patients without a stay, movements without a summary, summaries in
// grouping error or never grouped, and old summaries whose codes lost their padding. Then, each against a
// reference measured in the same run (best of five where the step can be repeated):
//   - the analysis window opened and filled, against the four analysis reads run to their end;
//   - the duplication, against a plain copy of the file;
//   - the repair (codes, then the file) and a full deletion with its compaction, against the same plain copy.
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Fichiers.h"
#include "FrmAnalyser.h"
#include "Generateur.h"
#include "Groupage.h"
#include "MaintenanceBase.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

using Mesures::ligne;
using Mesures::meilleur;
using Mesures::mesurer;

namespace {

// The analysis window's four reads, every column of every row, without building any node.
const char* const kLectures[] = {
    "SELECT P.IdPat, P.Nom, P.Prenom, P.DateN FROM PATIENT P "
    "WHERE NOT EXISTS (SELECT 1 FROM SEJOUR S WHERE S.NumAdmin = P.IdPat) ORDER BY P.rowid",
    "SELECT M.IdSejour, M.Um, S.TypeActiv, P.IdPat, P.Nom, P.Prenom FROM MVT M "
    "LEFT JOIN SEJOUR S ON S.IdSejour = M.IdSejour LEFT JOIN PATIENT P ON P.IdPat = S.NumAdmin "
    "WHERE NOT EXISTS (SELECT 1 FROM RHS R WHERE R.IdMvt = M.IdMvt) ORDER BY M.rowid",
    "SELECT R.IdMvt, R.IdRhs, R.NumSem, R.Jours, M.IdSejour, M.Um, P.Nom, P.Prenom, P.IdPat FROM RHS R "
    "JOIN MVT M ON M.IdMvt = R.IdMvt JOIN SEJOUR S ON S.IdSejour = M.IdSejour "
    "JOIN PATIENT P ON P.IdPat = S.NumAdmin WHERE R.Cmc = '99' ORDER BY R.IdRhs",
    "SELECT R.IdMvt, R.IdRhs, R.NumSem, R.Jours, M.IdSejour, M.Um, P.Nom, P.Prenom, P.IdPat FROM RHS R "
    "JOIN MVT M ON M.IdMvt = R.IdMvt JOIN SEJOUR S ON S.IdSejour = M.IdSejour "
    "JOIN PATIENT P ON P.IdPat = S.NumAdmin WHERE (trim(coalesce(R.Cmc, '')) = '' OR "
    "trim(coalesce(R.CodeRet, '')) = '' OR trim(coalesce(R.Ghj, '')) = '') ORDER BY R.IdRhs",
};

// Runs the four reads of kLectures one after the other on a single connection and turns every
// value of every row into text, so the time includes fetching each column. Returns the row count
// summed over the four reads, which main prints beside the window's root count.
qint64 lireAnalyses(const QString& chemin)
{
    const Base::Connexion c(chemin);
    qint64 lignes = 0;
    for (const char* sql : kLectures) {
        Base::Requete q(c, QLatin1String(sql));
        q.executer();
        while (q.suivant()) {
            // The column count is taken from each row, since the four reads return different
            // numbers of columns.
            const int n = q.ligne().count();
            for (int i = 0; i < n; ++i)
                (void)q.valeur(i).toString();
            ++lignes;
        }
    }
    return lignes;
}

// Patients without a stay, movements without a summary, summaries in category 99 or ungrouped, codes of 2001
// without their padding.
void ajouterAnomalies(const QString& chemin)
{
    const Base::Connexion c(chemin);
    // All the anomalies go in under one transaction, committed by valider before the checkpoint.
    Base::Transaction t(c);
    for (int i = 1; i <= 100; ++i) {
        // Adds 100 patients with no stay, for the first read. The id is "9" plus i padded to seven
        // digits, then filled with spaces to 20 characters: for i = 1, "90000001" and twelve
        // spaces.
        c.executer(QStringLiteral("INSERT INTO PATIENT (IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver) "
                                  "VALUES (?, 'ORPHELIN', ?, '00000000', 1, '75001', 0)"),
                   {QStringLiteral("9%1").arg(i, 7, 10, QLatin1Char('0')).leftJustified(20), QString::number(i)});
    }
    // Copies each movement whose rowid % 1000 is 3 (rowids 3, 1003, and so on) under its id with
    // 'X' appended. The copies have no summary, so the second read finds them.
    c.executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt) "
                              "SELECT IdMvt || 'X', IdSejour, Um, DateEnt FROM MVT WHERE rowid % 1000 = 3"));
    // Summaries whose IdRhs % 1000 is 7 are put in category 99, for the third read.
    c.executer(QStringLiteral("UPDATE RHS SET Cmc = '99' WHERE IdRhs % 1000 = 7"));
    // IdRhs % 1000 = 11 never overlaps the 7 above. An empty Ghj and a null Cmc both meet the
    // fourth read's trim/coalesce test.
    c.executer(QStringLiteral("UPDATE RHS SET Ghj = '', Cmc = NULL WHERE IdRhs % 1000 = 11"));
    // Summaries whose NumSem has '2001' at characters 3 to 6 lose their CodeP padding. These are
    // the rows counted with length(CodeP) < 6 before the code repair.
    c.executer(QStringLiteral("UPDATE RHS SET CodeP = trim(CodeP) WHERE substr(NumSem, 3, 4) = '2001'"));
    t.valider();
    // Runs after the commit and moves the write-ahead log into the main file, then truncates it.
    // This way the printed size and the later plain file copies hold all the data.
    c.executer(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Answers every question with Ok and drops every message, so SupprimerBase runs through without a
// user.
struct Confirmation : Groupage::Interlocuteur
{
    Reponse question(const QString&, const QString&, Icone, Boutons, Reponse) override { return Reponse::Ok; }
    void message(const QString&, const QString&, Icone) override {}
};

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the analysis window can be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString chemin = dossier.filePath(QStringLiteral("Bdio.mdb"));
    QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), dossier.filePath(QStringLiteral("Cfg_Mvt.ini")));
    try {
        // The settings must name this database before anything opens it; if they cannot be
        // written, the run stops.
        if (!Reglages::definirBase(chemin))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        QElapsedTimer chrono;
        // The printed time covers the schema, the generation and the anomalies together.
        chrono.start();
        Schema::creerBaseCourante(chemin);
        const Generateur::Bilan bilan = Generateur::remplir(Base::chaineConnexion(chemin), o);
        ajouterAnomalies(chemin);
        std::printf("generated %lld patients, %lld stays, %lld movements, %lld summaries in %.1f s; file %.1f MB\n",
                    bilan.patients, bilan.sejours, bilan.mouvements, bilan.rhs, chrono.nsecsElapsed() / 1e9,
                    QFile(chemin).size() / 1e6);

        qint64 lignes = 0;
        const double lectures = meilleur(5, {}, [&] { lignes = lireAnalyses(chemin); });
        int racines = 0;
        // Each run builds, shows and loads a fresh window, so every one of the five runs fills the
        // tree from nothing.
        const double fenetre = meilleur(5, {}, [&] {
            FrmAnalyser f;
            f.setConnection(Base::chaineConnexion(chemin));
            f.show();
            f.Form_Load();
            racines = f.findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount();
        });
        std::printf("analyses: %lld rows, %d roots\n", lignes, racines);
        std::printf("  %-44s %10.1f ms\n", "reference: the four reads to their end", lectures);
        ligne("analysis window opened and filled", fenetre, lectures);

        const QString copie = dossier.filePath(QStringLiteral("Copie.mdb"));
        const QString simple = dossier.filePath(QStringLiteral("Simple.mdb"));
        // The untimed removal before each run is needed because QFile::copy does not overwrite an
        // existing file.
        const double copieSimple = meilleur(
            3, [&] { QFile::remove(simple); }, [&] { QFile::copy(chemin, simple); });
        // Copie.mdb is removed before each run so that every duplication starts without it.
        const double duplication = meilleur(
            3, [&] { QFile::remove(copie); }, [&] { Administrer::DupliquerBase(chemin, QStringLiteral("Copie")); });
        std::printf("  %-44s %10.1f ms\n", "reference: plain copy of the file", copieSimple);
        ligne("duplication", duplication, copieSimple);

        qint64 padded = 0;
        {
            const Base::Connexion c(chemin);
            padded = c.valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE length(CodeP) < 6")).toLongLong();
        }
        // Each repair is timed only once, because it changes the database and a second run would
        // find less to do.
        const double codes = mesurer([&] { Administrer::ReparerLongueurCodes(Base::chaineConnexion(chemin)); });
        std::size_t problemes = 0;
        const double fichier = mesurer([&] { problemes = Administrer::ReparerBase(chemin).size(); });
        ligne(qPrintable(QStringLiteral("repair: codes (%1 summaries to pad)").arg(padded)), codes, copieSimple);
        ligne(qPrintable(QStringLiteral("repair: file (%1 problems)").arg(problemes)), fichier, copieSimple);

        Confirmation oui;
        double suppression = 0;
        // The outer time covers the deletion plus the compaction. The inner one covers the
        // deletion alone, so the compaction takes total minus suppression.
        const double total = mesurer([&] {
            suppression = mesurer([&] { (void)Administrer::SupprimerBase(Base::chaineConnexion(chemin), oui); });
            (void)Module6::CompacterBase(chemin, QString());
        });
        ligne("full deletion", suppression, copieSimple);
        ligne("full deletion and compaction", total, copieSimple);
        std::printf("  file after the deletion: %.1f MB\n", QFile(chemin).size() / 1e6);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
