// The patient file on a large main database (default 100,000 patients):
//   bench_fichiers_patients [patients] [graine]
// Prints, each against its reference measured in the same run, the export of every patient (reference: a plain
// dump of the same rows to a file) and the import of that file into an empty database (reference: the sqlite3
// command-line .import of the same rows in one transaction), with their ratios; the goal is 2 or less for both.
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
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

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
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString temp = dossier.filePath(QStringLiteral("Temp"));
    try {
        QDir().mkpath(temp);
        if (!Reglages::definirBase(base) ||
            !Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kTemp, temp))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        Mesures::generer(base, o);

        const QString fichier = QStringLiteral("Patients.txt");
        int ecrits = 0;
        const double export_ = meilleur(
            5, {}, [&] { TransfertPatients(Base::chaineConnexion(base)).Exporter(fichier, dossier.path(), ecrits); });
        const QString vidage = dossier.filePath(QStringLiteral("vidage.txt"));
        qint64 vides = 0;
        const double reference =
            meilleur(5, {}, [&] { vides = vidageSimple(base, patients(QStringLiteral("Nom, Prenom")), vidage, u'|'); });
        std::printf("export: %d lines (dump: %lld)\n", ecrits, vides);
        std::printf("  %-52s %10.1f ms\n", "reference: plain dump of the rows to a file", reference);
        ligne("Exporter", export_, reference);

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
