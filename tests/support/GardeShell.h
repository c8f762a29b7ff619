#pragma once

// Replaces the desktop hand-over for the guard's life and gives it back however the test ends.

#include "Shell.h"

#include <QStringList>

class GardeShell
{
public:
    // Each file handed over is recorded as "verbe|chemin" instead of reaching the desktop.
    GardeShell()
    {
        Shell::remplacer([this](const QString& verbe, const QString& chemin) { appels << verbe + u'|' + chemin; });
    }
    explicit GardeShell(Shell::Executant executant) { Shell::remplacer(std::move(executant)); }
    ~GardeShell() { Shell::remplacer({}); }
    GardeShell(const GardeShell&) = delete;
    GardeShell& operator=(const GardeShell&) = delete;

    QStringList appels;
};
