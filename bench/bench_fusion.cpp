// The stand-in patients loader on a large patient file (default 100,000 patients):
//   bench_fusion [patients] [graine]
// Prints morpel.exe loading the file exported from a generated database into an empty one, against the sqlite3
// command-line .import of the same rows in one transaction measured in the same run, and their ratio; the goal
// is 2 or less.
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Generateur.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"
#include "TransfertPatients.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using Mesures::meilleur;
using Mesures::nouvelleBase;

namespace {

// Runs a program to its end; its exit code.
int lancer(const QString& programme, const QStringList& arguments, const QByteArray& entree = {})
{
    QProcess p;
    p.start(programme, arguments);
    p.write(entree);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString source = dossier.filePath(QStringLiteral("Source.mdb"));
    const QString vide = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString chargeur = dossier.filePath(QStringLiteral("morpel.exe"));
    try {
        if (!QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/morpel.exe"), chargeur))
            throw Erreur(QStringLiteral("morpel.exe introuvable dans %1").arg(QStringLiteral(VANTOR_PROGRAM_DIR)));
        Mesures::generer(source, o);
        const QString fichier = QStringLiteral("Patients.txt");
        int ecrits = 0;
        TransfertPatients(Base::chaineConnexion(source)).Exporter(fichier, dossier.path(), ecrits);
        // The loader finds its database in Vantor.ini beside it.
        if (!Reglages::definirBase(vide))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));

        int code = -1;
        const double morpel = meilleur(
            3, [&] { nouvelleBase(vide); },
            [&] {
                code = lancer(chargeur, {dossier.filePath(fichier), dossier.filePath(QStringLiteral("Fusion.$$$")),
                                         QStringLiteral("1")});
            });
        if (code != 0)
            throw Erreur(QStringLiteral("morpel.exe a échoué (%1)").arg(code));
        qint64 charges = 0;
        {
            const Base::Connexion c(vide, Base::Acces::Lecture);
            charges = c.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toLongLong();
        }

        // The same rows, one per line, for the command-line tool.
        const QString vidage = dossier.filePath(QStringLiteral("vidage.txt"));
        {
            const Base::Connexion c(source, Base::Acces::Lecture);
            QSqlQuery q(c.db());
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT"));
            QFile f(vidage);
            if (!f.open(QIODevice::WriteOnly))
                throw Erreur(QStringLiteral("écriture impossible : %1").arg(vidage));
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < 7; ++i)
                    v << q.value(i).toString();
                f.write(v.join(QLatin1Char('|')).toLatin1() + "\r\n");
            }
        }
        const QString cli = dossier.filePath(QStringLiteral("Cli.mdb"));
        const double reference = meilleur(
            3, [&] { nouvelleBase(cli); },
            [&] {
                code =
                    lancer(QStringLiteral("sqlite3"), {cli},
                           QStringLiteral(".separator |\nBEGIN;\n.import %1 PATIENT\nCOMMIT;\n").arg(vidage).toUtf8());
            });
        if (code != 0)
            throw Erreur(QStringLiteral("sqlite3 n'a pas pu importer les lignes (%1)").arg(code));
        std::printf("morpel.exe: %d lines, %lld patients loaded\n", ecrits, charges);
        std::printf("  %-52s %10.1f ms\n", "reference: sqlite3 .import in one transaction", reference);
        std::printf("  %-52s %10.1f ms   ratio %.2f\n", "morpel.exe", morpel, morpel / reference);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
