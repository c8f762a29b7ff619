#pragma once

#include <QString>
#include <QStringList>

#include <array>

class Class3;

// The rules of the associated-diagnosis dialog: how many boxes and how wide an entry for a year, the list cut
// into boxes and built back from them, and the check of one code.
namespace ListeDiagnostics {

inline constexpr int kBoites = 20;
using Boites = std::array<QString, kBoites>;

// Boxes in use: 5 before 2007, 20 from 2007.
[[nodiscard]] int nombre(const QString& annee);
// Width of one entry: 6 before 2002, 8 from 2002.
[[nodiscard]] int largeur(const QString& annee);

// The entries of a list, each without its surrounding spaces; an empty list holds none.
[[nodiscard]] QStringList entrees(const QString& liste);
// The first `nombre` entries in their boxes; further entries are dropped, further boxes empty.
[[nodiscard]] Boites RemplirDiag(const QString& liste, int nombre);
// The boxes in use, each padded to `largeur`, separated by "|".
[[nodiscard]] QString LireDiag(const Boites& boites, int nombre, int largeur);

struct Controle
{
    QString code;    // upper case
    QString libelle; // "" for an empty or unknown code
    bool interdit;   // the code may not be an associated diagnosis
};
[[nodiscard]] Controle controler(const QString& texte, const Class3& catalogue);

} // namespace ListeDiagnostics
