/*
 * Helpers for the benchmark programs. They read the count and the seed from the command line and
 * generate a fresh database. They time a function once, at its best or at the median of several
 * runs, and dump a query to a text file, a CSV file or through the sqlite3 tool. They also copy
 * and recreate database files and read the process's resident and peak memory from /proc. Timings
 * are returned in milliseconds.
 */
#include "Mesures.h"

#include "Base.h"
#include "Erreur.h"
#include "Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>

namespace Mesures {

namespace {

// A forward-only read of the statement: the references read as the program's writers do, row by row.
QSqlQuery lire(const Base::Connexion& cx, const QString& sql)
{
    QSqlQuery q(cx.db());
    // Forward only, so the driver need not keep the rows it has already returned.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw Erreur(q.lastError().text());
    return q;
}

void ouvrir(QFile& f)
{
    if (!f.open(QIODevice::WriteOnly))
        throw Erreur(QStringLiteral("écriture impossible : %1").arg(f.fileName()));
}

} // namespace

Generateur::Options options(const QStringList& arguments, Compte compte)
{
    Generateur::Options o;
    // arguments[1] is the count, 100000 when absent. arguments[2] is the seed, 1 when absent. Text
    // that does not parse gives 0.
    const qint64 nombre = arguments.size() > 1 ? arguments.at(1).toLongLong() : 100000;
    if (compte == Compte::Patients) {
        o.patients = static_cast<int>(nombre);
    } else {
        o.rhsMax = nombre;
        // Each patient has about ten summaries: the generator stops at the count asked.
        o.patients = static_cast<int>(nombre / 4 + 100);
    }
    o.graine = arguments.size() > 2 ? arguments.at(2).toUInt() : 1;
    return o;
}

Generateur::Bilan generer(const QString& chemin, const Generateur::Options& options)
{
    QElapsedTimer chrono;
    chrono.start();
    Schema::creerBaseCourante(chemin);
    const Generateur::Bilan b = Generateur::remplir(Base::chaineConnexion(chemin), options);
    std::printf("generated %lld patients, %lld stays, %lld movements, %lld summaries in %.1f s\n",
                static_cast<long long>(b.patients), static_cast<long long>(b.sejours),
                static_cast<long long>(b.mouvements), static_cast<long long>(b.rhs),
                static_cast<double>(chrono.nsecsElapsed()) / 1e9);
    return b;
}

double mesurer(const std::function<void()>& f)
{
    QElapsedTimer chrono;
    chrono.start();
    f();
    // Nanoseconds are converted to milliseconds.
    return static_cast<double>(chrono.nsecsElapsed()) / 1e6;
}

double meilleur(int n, const std::function<void()>& avant, const std::function<void()>& f)
{
    // Starts above any real timing so that the first run always replaces it. With n at 0 the
    // result stays 1e300.
    double m = 1e300;
    for (int i = 0; i < n; ++i) {
        // avant runs outside the timed span, for instance to reset a file before each run.
        if (avant)
            avant();
        m = std::min(m, mesurer(f));
    }
    return m;
}

qint64 vidageSimple(const QString& base, const QString& sql, const QString& fichier, QChar separateur, Codage codage)
{
    const Base::Connexion cx(base, Base::Acces::Lecture);
    QSqlQuery q = lire(cx, sql);
    QFile f(fichier);
    ouvrir(f);
    const int n = q.record().count();
    qint64 lignes = 0;
    QString ligne;
    while (q.next()) {
        ligne.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                ligne += separateur;
            ligne += q.value(i).toString();
        }
        // Values are joined unquoted with the separator, and each row ends with CR LF.
        ligne += QLatin1String("\r\n");
        f.write(codage == Codage::Latin1 ? ligne.toLatin1() : ligne.toUtf8());
        ++lignes;
    }
    return lignes;
}

void ecrireCsv(const QString& base, const QString& sql, const QString& fichier, int premiere)
{
    const Base::Connexion cx(base, Base::Acces::Lecture);
    QSqlQuery q = lire(cx, sql);
    QFile f(fichier);
    ouvrir(f);
    const int n = q.record().count();
    QString ligne;
    while (q.next()) {
        ligne.clear();
        // Columns before premiere are left out. Every value is quoted and its inner quotes are
        // doubled, so a"b becomes "a""b".
        for (int i = premiere; i < n; ++i) {
            if (i > premiere)
                ligne += QLatin1Char(',');
            ligne += QLatin1Char('"') + q.value(i).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"');
        }
        ligne += QLatin1Char('\n');
        f.write(ligne.toUtf8());
    }
}

void nouvelleBase(const QString& chemin)
{
    // The -wal and -shm files of an earlier database at that path are removed as well, so the new
    // file starts without them.
    for (const QString& s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(chemin + s);
    Schema::creerBaseCourante(chemin);
}

void retirerIndexNumeros(const QString& chemin)
{
    const Base::Connexion c(chemin);
    for (const char* index : {"SEJOUR_IdSejour_Numero", "SEJOUR_NumAdminSejour_Numero", "PATIENT_IdPat_Numero"})
        c.executer(QStringLiteral("DROP INDEX ") + QLatin1String(index));
}

void ligne(const char* etape, double ms, double reference)
{
    // The ratio is the step's time over the reference: 150 ms against 100 gives 1.50.
    std::printf("  %-52s %10.1f ms   ratio %.2f\n", etape, ms, ms / reference);
}

QString optionBase(QStringList& arguments)
{
    // Removes --base and the path after it, so the count and the seed stay at indexes 1 and 2.
    // With no path after it, arguments are left unchanged and an empty string is returned.
    const qsizetype i = arguments.indexOf(QStringLiteral("--base"));
    if (i < 0 || i + 1 >= arguments.size())
        return {};
    const QString chemin = QFileInfo(arguments.at(i + 1)).absoluteFilePath();
    arguments.remove(i, 2);
    return chemin;
}

double mediane(std::vector<double> temps)
{
    if (temps.empty())
        return 0;
    std::sort(temps.begin(), temps.end());
    // For an even count this is the upper middle: four timings return the third smallest.
    return temps[temps.size() / 2];
}

double medianeDe(int n, const std::function<void()>& avant, const std::function<void()>& f)
{
    std::vector<double> temps;
    for (int i = 0; i < n; ++i) {
        if (avant)
            avant();
        temps.push_back(mesurer(f));
    }
    return mediane(std::move(temps));
}

void vidageOutil(const QString& base, const QString& sql, const QString& fichier)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-readonly"), base,
                                        QStringLiteral(".output ") + fichier, sql.endsWith(u';') ? sql : sql + u';'});
    // Waits with no time limit. The tool's standard error text goes into the thrown Erreur.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Erreur(QStringLiteral("sqlite3 n'a pas pu vider les lignes : %1")
                         .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

void copierFichier(const QString& source, const QString& cible)
{
    for (const QString& s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(cible + s);
    // QFile::copy does not overwrite an existing file, which is why the target and its -wal and
    // -shm files are removed first.
    if (!QFile::copy(source, cible))
        throw Erreur(QStringLiteral("copie impossible : %1 vers %2").arg(source, cible));
}

namespace {

double champStatutMo(const QByteArray& nom)
{
    QFile f(QStringLiteral("/proc/self/status"));
    // Returns 0 when the file cannot be opened, as on systems without /proc, and also when the
    // field is absent.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith(nom + ':'))
            return l.mid(nom.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double residentMo()
{
    return champStatutMo("VmRSS");
}

double creteMo()
{
    return champStatutMo("VmHWM");
}

void remettreCrete()
{
    // Linux resets the peak resident size to the current one on "5".
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace Mesures
