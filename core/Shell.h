#pragma once

#include <QString>

#include <functional>

// Hands a file to the desktop without waiting for it: "open" shows it with the application the desktop
// associates with it, "print" sends an HTML page to the print queue. Tests replace the hand-over to see
// what would have been shown.
namespace Shell {

inline const QString kOuvrir = QStringLiteral("open");
inline const QString kImprimer = QStringLiteral("print");

// Hands the file over with the verb "open" or "print"; any other verb is taken as "open". Returns at once.
void executer(const QString& verbe, const QString& chemin);
void ouvrir(const QString& chemin);
void imprimer(const QString& chemin);

// Replaces the hand-over for tests (verb, absolute path); an empty function restores the desktop.
using Executant = std::function<void(const QString& verbe, const QString& chemin)>;
void remplacer(Executant executant);

// The desktop hand-over, set by the window layer at start; without one, files are shown by the desktop's
// opener and "print" shows the page.
void definirBureau(Executant executant);

} // namespace Shell
