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

namespace {

// The best of n runs, in milliseconds; avant runs untimed before each.
double meilleur(int n, const std::function<void()>& avant, const std::function<void()>& f)
{
    double m = 1e300;
    for (int i = 0; i < n; ++i) {
        if (avant)
            avant();
        QElapsedTimer chrono;
        chrono.start();
        f();
        m = std::min(m, chrono.nsecsElapsed() / 1e6);
    }
    return m;
}

// The patients in the order of the columns of PATIENT, each value's text joined by "|", straight to a file.
qint64 vider(const QString& base, const QString& fichier, const QString& ordre)
{
    const Base::Connexion cx(base, Base::Acces::Lecture);
    QSqlQuery q(cx.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT ORDER BY ") +
                ordre))
        throw Erreur(q.lastError().text());
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        throw Erreur(QStringLiteral("écriture impossible : %1").arg(fichier));
    qint64 lignes = 0;
    QString ligne;
    while (q.next()) {
        ligne.clear();
        for (int i = 0; i < 7; ++i) {
            if (i > 0)
                ligne += QLatin1Char('|');
            ligne += q.value(i).toString();
        }
        ligne += QLatin1String("\r\n");
        f.write(ligne.toLatin1());
        ++lignes;
    }
    return lignes;
}

void nouvelleBase(const QString& chemin)
{
    for (const QString& s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(chemin + s);
    Schema::creerBaseCourante(chemin);
}

void ligne(const char* quoi, double ms, double reference)
{
    std::printf("  %-52s %10.1f ms   ratio %.2f\n", quoi, ms, ms / reference);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Generateur::Options o;
    o.patients = args.size() > 1 ? args.at(1).toInt() : 100000;
    o.graine = args.size() > 2 ? args.at(2).toUInt() : 1;

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString temp = dossier.filePath(QStringLiteral("Temp"));
    try {
        QDir().mkpath(temp);
        if (!Reglages::definirBase(base) ||
            !Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kTemp, temp))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        Schema::creerBaseCourante(base);
        const Generateur::Bilan bilan = Generateur::remplir(Base::chaineConnexion(base), o);
        std::printf("%lld patients\n", bilan.patients);

        const QString fichier = QStringLiteral("Patients.txt");
        int ecrits = 0;
        const double export_ = meilleur(
            5, {}, [&] { TransfertPatients(Base::chaineConnexion(base)).Exporter(fichier, dossier.path(), ecrits); });
        const QString vidage = dossier.filePath(QStringLiteral("vidage.txt"));
        qint64 vides = 0;
        const double reference = meilleur(5, {}, [&] { vides = vider(base, vidage, QStringLiteral("Nom, Prenom")); });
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
        vider(base, vidage, QStringLiteral("IdPat"));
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
