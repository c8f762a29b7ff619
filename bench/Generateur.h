#pragma once

#include <QString>

// Synthetic main-database content for benchmarks: patients with their stays, movements and weekly
// summaries, plausible and always the same for the same seed. Keys, widths and codes follow the layout
// the program reads (padded identifiers, "ddmmyyyy" dates, "wwyyyy" weeks, codes of Cfg_Mvt.ini).
namespace Generateur {

struct Options
{
    int patients = 1000;
    quint32 graine = 1;
    // Stops as soon as this many summaries are written (negative: no limit).
    qint64 rhsMax = -1;
};

struct Bilan
{
    qint64 patients = 0;
    qint64 sejours = 0;
    qint64 mouvements = 0;
    qint64 rhs = 0;
};

// Fills an existing, empty main database at the current or the oldest layout (columns the file lacks
// are left out) in one transaction; also the establishment row and the medical units when those tables
// are empty. Throws Erreur; a failure leaves the database as it was.
Bilan remplir(const QString& chaineConnexion, const Options& options);

} // namespace Generateur
