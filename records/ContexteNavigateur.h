#pragma once

#include <QString>

namespace Base {
class Connexion;
}

// What the browser's commands act on, read afresh by each of them from the current patient's key and the keys
// of the current node and of its stay.
struct ContexteNavigateur
{
    QString patient;
    // "s" stay (also with no node), "m" movement, "r" weekly summary, "1" to "4" entry, exit and no-entry nodes.
    QString type;
    QString sejour;
    QString mouvement;
    // Week and presence days of one summary of the movement.
    QString resume;

    // cleNoeud is the current node's key, cleSejour the key of that node's stay when it is a movement.
    [[nodiscard]] static ContexteNavigateur lire(const QString& patient, const QString& cleNoeud,
                                                 const QString& cleSejour);
};

namespace ActionsNavigateur {

// Whether the key names a patient row: typed text is never the target of a command.
[[nodiscard]] bool patientExiste(const Base::Connexion& c, const QString& idPat);
// Files the stay under the patient; its movements and summaries follow it. The number of stays changed (0 when
// the stay no longer exists).
[[nodiscard]] int deplacerSejour(const Base::Connexion& c, const QString& idSejour, const QString& idPat);

} // namespace ActionsNavigateur
