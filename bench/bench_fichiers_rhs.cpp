// RHS files of a large main database (default 100,000 weekly summaries):
//   bench_fichiers_rhs [summaries] [graine]
// (a) the grouped export of every summary, against a plain dump of the same rows to a file and against the sqlite3
// tool's dump of the export's join in its order (medians of three runs taken in turn); (b) the import of
// that file as it is (copy, parsing, storing) into a copy of the database without movements or summaries,
// against the sqlite3 command-line tool's .import of the same rows (a CSV of the summary columns) into the summary
// table of an empty database, with its key and index, in one transaction. Each reference is measured in the same run;
// the ratios are printed.
#include "Base.h"
#include "Class1.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExportRHS.h"
#include "Generateur.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using Mesures::ecrireCsv;
using Mesures::mesurer;
using Mesures::vidageSimple;

namespace {

// The rows the export selects, for the plain dump.
const QString kVidage = QStringLiteral(
    "SELECT E.Finess, S.IdSejour, S.NumAdminSejour, P.DateN, P.Sexe, P.CodeGeo, M.*, R.* FROM RHS AS R JOIN MVT AS "
    "M ON M.IdMvt = R.IdMvt JOIN SEJOUR AS S ON S.IdSejour = M.IdSejour JOIN PATIENT AS P ON P.IdPat = S.NumAdmin "
    "JOIN (SELECT Finess FROM ETABLISSEMENT ORDER BY rowid LIMIT 1) AS E ORDER BY S.IdSejour, M.Um, R.NumSem");

// Answers No: the file is imported with its own grouping.
struct SansRegroupement : Groupage::Interlocuteur
{
    QStringList messages;
    Reponse question(const QString&, const QString&, Icone, Boutons, Reponse) override { return Reponse::Non; }
    void message(const QString& texte, const QString&, Icone) override { messages << texte; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Resumes);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString copie = dossier.filePath(QStringLiteral("Copie.mdb"));
    try {
        QDir().mkpath(dossier.filePath(QStringLiteral("Temp")));
        if (!Reglages::CreerIniDefaut(Environnement::fichierIni()) || !Reglages::definirBase(base))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        Mesures::generer(base, o);
        if (!QFile::copy(base, copie))
            throw Erreur(QStringLiteral("copie impossible : %1").arg(copie));
        {
            const Base::Connexion c(copie);
            c.executer(QStringLiteral("DELETE FROM RHS"));
            c.executer(QStringLiteral("DELETE FROM MVT"));
            c.executer(QStringLiteral("VACUUM"));
        }

        // (a) The grouped export of every summary, then the plain dump and the sqlite3 tool's dump of the export's
        // own join in the export's order, in turn, three times: the medians are compared.
        Groupage::Interlocuteur silence;
        qint32 ecrites = 0;
        const QString brut = dossier.filePath(QStringLiteral("vidage.txt"));
        const QString fichierOutil = dossier.filePath(QStringLiteral("outil.txt"));
        const QString jointure = ExportRHS::selection(4, {}, {}).sql +
                                 QStringLiteral(" ORDER BY IdSejour COLLATE NOCASE, Um COLLATE NOCASE, NumSem "
                                                "COLLATE NOCASE");
        qint64 lignes = 0;
        std::vector<double> exports, vidages, dumps;
        for (int essai = 0; essai < 3; ++essai) {
            exports.push_back(mesurer([&] {
                Class1 service(silence);
                service.ConnAdo(Base::chaineConnexion(base));
                ExportRHS::NonExportes laisses;
                service.Exporter(QStringLiteral("rhs.txt"), dossier.path(), ecrites, {}, {}, 4, 0, laisses);
            }));
            vidages.push_back(mesurer([&] { lignes = vidageSimple(base, kVidage, brut); }));
            dumps.push_back(mesurer([&] { Mesures::vidageOutil(base, jointure, fichierOutil); }));
        }
        const double export_ = Mesures::mediane(exports);
        const double vidage = Mesures::mediane(vidages);
        const double dump = Mesures::mediane(dumps);
        std::printf("\n(a) grouped export, every summary   %9.1f ms   %d lines, %lld bytes (medians of 3)\n", export_,
                    ecrites, QFileInfo(dossier.filePath(QStringLiteral("rhs.txt"))).size());
        std::printf("    reference: plain dump           %9.1f ms   %lld rows, %lld bytes\n", vidage, lignes,
                    QFileInfo(brut).size());
        std::printf("    ratio export / reference        %9.2f   (expected within 2)\n", export_ / vidage);
        std::printf("    reference: sqlite3 tool's dump  %9.1f ms   same join and order, %lld bytes\n", dump,
                    QFileInfo(fichierOutil).size());
        std::printf("    ratio export / sqlite3 dump     %9.2f   (goal 1.5 or less)\n", export_ / dump);

        // (b) That file imported as it is into the copy.
        SansRegroupement reponses;
        const double import_ = mesurer([&] {
            Class1 service(reponses);
            service.ConnAdo(Base::chaineConnexion(copie));
            service.Importer(QStringLiteral("rhs.txt"), dossier.path(), reponses);
        });
        const qint64 stockes = Base::Connexion(copie).valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();

        // Into the summary table itself, with its key and its index, as the import stores them.
        const QString csv = dossier.filePath(QStringLiteral("rhs.csv"));
        ecrireCsv(base, QStringLiteral("SELECT * FROM RHS ORDER BY IdRhs"), csv);
        const QString cible = dossier.filePath(QStringLiteral("Outil.db"));
        Schema::creerBaseCourante(cible);
        int sortie = -1;
        const double outil = mesurer([&] {
            QProcess p;
            p.start(QStringLiteral("sqlite3"),
                    {cible, QStringLiteral(".mode csv"), QStringLiteral(".import ") + csv + QStringLiteral(" RHS")});
            p.waitForFinished(-1);
            sortie = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        });
        const qint64 importes = Base::Connexion(cible).valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();
        std::printf("\n(b) import as it is (No)            %9.1f ms   %lld summaries stored; %s\n", import_, stockes,
                    qPrintable(reponses.messages.join(QStringLiteral(" / "))));
        std::printf("    reference: sqlite3 .import      %9.1f ms   %lld rows (exit %d)\n", outil, importes, sortie);
        std::printf("    ratio import / reference        %9.2f   (expected within 2)\n", import_ / outil);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
