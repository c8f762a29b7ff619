// The patient file on a large main database (default 100,000 patients):
//   bench_fichiers_patients [patients] [graine] [--base <file>]
// With --base the database is that file, generated there once and kept.
// Prints, each against its reference measured in the same run, the export of every patient (reference: the sqlite3
// command-line tool's dump of the same rows in the same order; goal 1.5 or less, with its peak memory) and the
// import of that file into an empty database (reference: the sqlite3 command-line .import of the same rows in one
// transaction; goal 2 or less), with their ratios.
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Generateur.h"
#include "Ini.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"
#include "TransfertPatients.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using Mesures::ligne;
using Mesures::meilleur;
using Mesures::nouvelleBase;
using Mesures::vidageSimple;

namespace {

// The patients in the order of the columns of PATIENT.
QString patients(const QString& ordre)
{
    return QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT ORDER BY ") + ordre;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString fichierBase = Mesures::optionBase(args);
    const Generateur::Options o = Mesures::options(args, Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString base = fichierBase.isEmpty() ? dossier.filePath(QStringLiteral("Bdio.mdb")) : fichierBase;
    const QString temp = dossier.filePath(QStringLiteral("Temp"));
    try {
        QDir().mkpath(temp);
        if (!Reglages::definirBase(base) ||
            !Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kTemp, temp))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        if (!QFileInfo::exists(base))
            Mesures::generer(base, o);

        // The export against the sqlite3 tool's dump of the same rows in the same order (the goal is 1.5 or less),
        // and against the plain dump of the Qt driver; medians of three runs taken in turn.
        const QString fichier = QStringLiteral("Patients.txt");
        const QString vidage = dossier.filePath(QStringLiteral("vidage.txt"));
        const QString sortieOutil = dossier.filePath(QStringLiteral("outil.txt"));
        const QString rangees = patients(QStringLiteral("Nom, Prenom"));
        int ecrits = 0;
        qint64 vides = 0;
        std::vector<double> exports, outils, simples;
        double crete = 0;
        for (int essai = 0; essai < 3; ++essai) {
            Mesures::remettreCrete();
            const double avant = Mesures::residentMo();
            exports.push_back(Mesures::mesurer(
                [&] { TransfertPatients(Base::chaineConnexion(base)).Exporter(fichier, dossier.path(), ecrits); }));
            crete = std::max(crete, Mesures::creteMo() - avant);
            outils.push_back(Mesures::mesurer([&] { Mesures::vidageOutil(base, rangees, sortieOutil); }));
            simples.push_back(Mesures::mesurer([&] { vides = vidageSimple(base, rangees, vidage, u'|'); }));
        }
        const double export_ = Mesures::mediane(exports);
        const double outil = Mesures::mediane(outils);
        std::printf("export: %d lines, %lld bytes (dump: %lld rows)\n", ecrits,
                    static_cast<long long>(QFileInfo(dossier.filePath(fichier)).size()), static_cast<long long>(vides));
        std::printf("  %-52s %10.1f ms   %lld bytes\n", "reference: sqlite3 tool's dump, same rows and order", outil,
                    static_cast<long long>(QFileInfo(sortieOutil).size()));
        std::printf("  %-52s %10.1f ms\n", "reference: plain dump of the rows to a file", Mesures::mediane(simples));
        ligne("Exporter (against the sqlite3 tool's dump; goal 1.5)", export_, outil);
        std::printf("  %-52s %10.1f MB above the memory held before, for a file of %.1f MB\n",
                    "peak memory of the export", crete,
                    static_cast<double>(QFileInfo(dossier.filePath(fichier)).size()) / (1024.0 * 1024.0));

        // The import reads the exported file; the command-line tool reads the same rows, one per line.
        const QString vide = dossier.filePath(QStringLiteral("Vide.mdb"));
        int echecs = -1;
        const double import_ = meilleur(
            3, [&] { nouvelleBase(vide); },
            [&] { TransfertPatients(Base::chaineConnexion(vide)).Importer(dossier.filePath(fichier), echecs); });
        const QString cli = dossier.filePath(QStringLiteral("Cli.mdb"));
        vidageSimple(base, patients(QStringLiteral("IdPat")), vidage, u'|');
        int sortie = -1;
        const double referenceImport = meilleur(
            3, [&] { nouvelleBase(cli); },
            [&] {
                QProcess p;
                p.start(QStringLiteral("sqlite3"), {cli});
                p.write(QStringLiteral(".separator |\nBEGIN;\n.import %1 PATIENT\nCOMMIT;\n").arg(vidage).toUtf8());
                p.closeWriteChannel();
                p.waitForFinished(-1);
                sortie = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            });
        if (sortie != 0)
            throw Erreur(QStringLiteral("sqlite3 n'a pas pu importer les lignes (%1)").arg(sortie));
        const Base::Connexion c1(vide, Base::Acces::Lecture);
        const Base::Connexion c2(cli, Base::Acces::Lecture);
        std::printf("import into an empty database: %lld patients, %d not inserted (sqlite3: %lld)\n",
                    c1.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toLongLong(), echecs,
                    c2.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toLongLong());
        std::printf("  %-52s %10.1f ms\n", "reference: sqlite3 .import in one transaction", referenceImport);
        ligne("Importer", import_, referenceImport);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
