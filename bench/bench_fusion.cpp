// The stand-in loaders on large data files (default 100,000 patients and their stays):
//   bench_fusion [patients] [graine]
// morpel.exe loads the patient file exported from a generated database into an empty one, morsev.exe the
// correspondence file of its stays into a database holding its patients alone. Each loader runs into the current
// layout and into the same layout without the three indexes of the next numbers, in turns with the sqlite3
// command-line .import of the same rows in one transaction into that layout without them (medians of three): what
// the indexes cost a bulk load, and the loader against the tool. Each loader's peak resident memory (from the
// system's account of the child) is printed against its file's size: a loader reads its file a piece at a time.
#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "Generateur.h"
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
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using Mesures::mediane;
using Mesures::mesurer;
using Mesures::nouvelleBase;

namespace {

// A program run to its end, standard input closed: its exit code (-1 when a signal ended it) and its peak resident
// memory in megabytes, as the system counts it for that child alone.
struct Course
{
    int code = -1;
    double creteMo = 0;
};

Course lancer(const QString& programme, const QStringList& arguments)
{
    std::vector<QByteArray> args{QFile::encodeName(programme)};
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int lance = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (lance != 0)
        throw Erreur(QStringLiteral("%1 ne peut pas être lancé").arg(programme));
    int etat = 0;
    rusage usage{};
    if (wait4(pid, &etat, 0, &usage) != pid)
        throw Erreur(QStringLiteral("%1 n'a pas pu être attendu").arg(programme));
    // ru_maxrss is in kilobytes on Linux.
    return {WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The sqlite3 tool's .import of the file into the table, in one transaction; its exit code.
int importer(const QString& base, const QString& fichier, const char* table)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {base});
    p.write(
        QStringLiteral(".separator |\nBEGIN;\n.import %1 %2\nCOMMIT;\n").arg(fichier, QLatin1String(table)).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

qint64 compter(const QString& base, const char* table)
{
    const Base::Connexion c(base, Base::Acces::Lecture);
    return c.valeur(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// One loader: its runs into the layout with and without the indexes, in turns with the tool's import.
struct Chargement
{
    const char* nom;
    QString chargeur;
    QString fichier;
    // The database as each run finds it (the loader's, then the tool's).
    std::function<void(const QString&)> preparer;
    QString vidage;
    const char* table;
};

void mesurerChargement(const Chargement& c, const QString& base, const QString& cli, const QString& sortie)
{
    std::vector<double> avec, sans, outil;
    double crete = 0;
    int code = 0;
    for (int essai = 0; essai < 3; ++essai) {
        c.preparer(base);
        avec.push_back(mesurer([&] {
            const Course r = lancer(c.chargeur, {c.fichier, sortie, QStringLiteral("1")});
            code |= r.code;
            crete = std::max(crete, r.creteMo);
        }));
        c.preparer(base);
        Mesures::retirerIndexNumeros(base);
        sans.push_back(mesurer([&] { code |= lancer(c.chargeur, {c.fichier, sortie, QStringLiteral("1")}).code; }));
        c.preparer(cli);
        Mesures::retirerIndexNumeros(cli);
        outil.push_back(mesurer([&] { code |= importer(cli, c.vidage, c.table); }));
    }
    if (code != 0)
        throw Erreur(QStringLiteral("%1 ou sqlite3 a échoué").arg(QLatin1String(c.nom)));
    const double mo = static_cast<double>(QFileInfo(c.fichier).size()) / (1024.0 * 1024.0);
    const double a = mediane(avec);
    const double s = mediane(sans);
    const double o = mediane(outil);
    std::printf("%s : %lld lignes chargées sur les %lld de l'outil\n", c.nom,
                static_cast<long long>(compter(base, c.table)), static_cast<long long>(compter(cli, c.table)));
    std::printf("  %-58s %10.1f ms\n", "sqlite3 .import, sans les index des numéros", o);
    std::printf("  %-58s %10.1f ms   ratio %.2f\n", "chargeur, sans les index des numéros", s, s / o);
    std::printf("  %-58s %10.1f ms   ratio %.2f   (x %.2f sans eux)\n", "chargeur, avec les index des numéros", a,
                a / o, a / s);
    std::printf("  mémoire du chargeur : crête %.1f Mo pour un fichier de %.1f Mo (x %.2f)\n", crete, mo, crete / mo);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString source = dossier.filePath(QStringLiteral("Source.mdb"));
    const QString patients = dossier.filePath(QStringLiteral("Patients.mdb"));
    const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString cli = dossier.filePath(QStringLiteral("Cli.mdb"));
    const QString sortie = dossier.filePath(QStringLiteral("Fusion.$$$"));
    try {
        for (const char* nom : {"morpel.exe", "morsev.exe"}) {
            const QString cible = dossier.filePath(QLatin1String(nom));
            if (!QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/") + QLatin1String(nom), cible))
                throw Erreur(QStringLiteral("%1 introuvable dans %2").arg(QLatin1String(nom), VANTOR_PROGRAM_DIR));
        }
        Mesures::generer(source, o);
        const QString fichierPatients = QStringLiteral("Patients.txt");
        int ecrits = 0;
        TransfertPatients(Base::chaineConnexion(source)).Exporter(fichierPatients, dossier.path(), ecrits);

        // The correspondence file of every stay, and the database of the patients alone the stays go into.
        const QString fichierSejours = dossier.filePath(QStringLiteral("Sejours.txt"));
        {
            const Base::Connexion c(source, Base::Acces::Lecture);
            QSqlQuery q(c.db());
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT IdSejour, NumAdmin, NumAdminSejour FROM SEJOUR"));
            QFile f(fichierSejours);
            if (!f.open(QIODevice::WriteOnly))
                throw Erreur(QStringLiteral("écriture impossible : %1").arg(fichierSejours));
            while (q.next()) {
                const QString l =
                    FichierCorrespondance::ecrire({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                                   q.value(2).toString().trimmed()});
                f.write(Ansi::encoder(l).value_or(QByteArray()) + "\r\n");
            }
        }
        Mesures::copierFichier(source, patients);
        {
            const Base::Connexion c(patients);
            for (const char* t : {"RHS", "MVT", "SEJOUR"})
                c.executer(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            c.executer(QStringLiteral("VACUUM"));
        }

        // The loaders find their database in Vantor.ini beside them.
        if (!Reglages::definirBase(base))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        const QString vidagePatients = dossier.filePath(QStringLiteral("vidage_patients.txt"));
        // The same rows, one a line, values joined by "|", for the command-line tool.
        Mesures::vidageSimple(source,
                              QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT"),
                              vidagePatients, u'|');
        const QString vidageSejours = dossier.filePath(QStringLiteral("vidage_sejours.txt"));
        Mesures::vidageSimple(source, QStringLiteral("SELECT IdSejour, NumAdmin, '', NumAdminSejour, '' FROM SEJOUR"),
                              vidageSejours, u'|');

        mesurerChargement({"morpel.exe", dossier.filePath(QStringLiteral("morpel.exe")),
                           dossier.filePath(fichierPatients), [](const QString& b) { nouvelleBase(b); }, vidagePatients,
                           "PATIENT"},
                          base, cli, sortie);
        mesurerChargement({"morsev.exe", dossier.filePath(QStringLiteral("morsev.exe")), fichierSejours,
                           [&](const QString& b) {
                               nouvelleBase(b);
                               Mesures::copierFichier(patients, b);
                           },
                           vidageSejours, "SEJOUR"},
                          base, cli, sortie);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
