#pragma once

#include <QString>

// The associated-diagnosis dialog as the entry form drives it: the summary's diagnosis list, which the form
// writes before the dialog opens and reads back, and the opening for the year of the summary's week.
class DialogueDiagnostics
{
public:
    virtual ~DialogueDiagnostics() = default;

    // The diagnosis list: entries separated by "|".
    [[nodiscard]] virtual QString sTabDiag() const = 0;
    // An open dialog keeps its boxes: they take the list at its next opening.
    virtual void sTabDiag(const QString& liste) = 0;
    // Opens the dialog for that year (four digits), or brings it forward when it is open.
    virtual void Saisir(const QString& annee) = 0;
};
