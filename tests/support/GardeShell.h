#pragma once

// Replaces the desktop hand-over for the guard's life and puts back what was there however the test ends, so
// that a guard inside a test leaves the test class's own guard in place.

#include "Shell.h"

#include <QStringList>

class GardeShell
{
public:
    // Each file handed over is recorded as "verbe|chemin" instead of reaching the desktop.
    GardeShell() : m_precedent(Shell::remplacement())
    {
        Shell::remplacer([this](const QString& verbe, const QString& chemin) { appels << verbe + u'|' + chemin; });
    }
    explicit GardeShell(Shell::Executant executant) : m_precedent(Shell::remplacement())
    {
        Shell::remplacer(std::move(executant));
    }
    ~GardeShell() { Shell::remplacer(std::move(m_precedent)); }
    GardeShell(const GardeShell&) = delete;
    GardeShell& operator=(const GardeShell&) = delete;

    QStringList appels;

private:
    Shell::Executant m_precedent;
};
