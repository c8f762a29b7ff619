#pragma once

#include "Generateur.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the benchmarks share: timing a step, the plain dumps and CSV files that serve as their references, and
// the printing of a step against its reference.
namespace Mesures {

enum class Compte { Patients, Resumes };

// The size and seed of the data from the arguments "[count] [seed]" (100,000 and 1 by default): a count of
// patients, or of summaries with patients enough to hold them.
[[nodiscard]] Generateur::Options options(const QStringList& arguments, Compte compte);

// A database at the current layout at that path, filled with the generated data; what it holds is printed.
Generateur::Bilan generer(const QString& chemin, const Generateur::Options& options);

// The milliseconds one run of f takes.
[[nodiscard]] double mesurer(const std::function<void()>& f);
// The best of n runs, in milliseconds; avant runs untimed before each.
[[nodiscard]] double meilleur(int n, const std::function<void()>& avant, const std::function<void()>& f);

enum class Codage { Latin1, Utf8 };

// The reference of the file writers: the rows of the statement, each value's text joined by the separator and
// ended by CR LF, straight to a file in the code of the file compared with it. The number of rows. Throws Erreur.
qint64 vidageSimple(const QString& base, const QString& sql, const QString& fichier, QChar separateur = u';',
                    Codage codage = Codage::Latin1);

// The rows of the statement as CSV for the sqlite3 tool's .import (every value quoted, no header), from its
// column premiere on. Throws Erreur.
void ecrireCsv(const QString& base, const QString& sql, const QString& fichier, int premiere = 0);

// An empty database at the current layout in place of the file and its journals.
void nouvelleBase(const QString& chemin);
// The database without the three indexes the next numbers are read from (stays, administrative stay numbers,
// patients): the reference of what they cost a bulk load. Throws Erreur when one of them is not there.
void retirerIndexNumeros(const QString& chemin);

// One step's line: its time and its ratio to the reference.
void ligne(const char* etape, double ms, double reference);

// The file named after "--base" among the arguments, taken out of them (its absolute path); empty without one. A
// large database is made there once, by the benchmark or by generer_base, and kept.
[[nodiscard]] QString optionBase(QStringList& arguments);

// The median of the times, in milliseconds.
[[nodiscard]] double mediane(std::vector<double> temps);
// The median of n runs of f, in milliseconds; avant runs untimed before each. On a machine others load, a median
// of runs taken in turn with their reference's is the fair figure.
[[nodiscard]] double medianeDe(int n, const std::function<void()>& avant, const std::function<void()>& f);

// The sqlite3 command-line tool's dump of the statement's rows into the file (its own list mode, "|" between
// values), on the database opened read-only. Throws Erreur when the tool fails.
void vidageOutil(const QString& base, const QString& sql, const QString& fichier);

// A file copied whole over another (a database no connection holds). Throws Erreur.
void copierFichier(const QString& source, const QString& cible);

// The process's resident memory now and its peak since the last remettreCrete(), in megabytes (0 where the system
// does not tell).
[[nodiscard]] double residentMo();
[[nodiscard]] double creteMo();
void remettreCrete();

} // namespace Mesures
