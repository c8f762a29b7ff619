#pragma once

#include "DialogueDiagnostics.h"

#include <QPointer>

class Form1;

// The associated-diagnosis dialog's owner: one dialog object for its whole life, opened for a year.
class Class5 : public DialogueDiagnostics
{
public:
    Class5();
    ~Class5() override;
    Class5(const Class5&) = delete;
    Class5& operator=(const Class5&) = delete;

    [[nodiscard]] Form1& FeuilleDiag();
    // Sets the year, the number of boxes and the entry width, then shows the dialog (brought forward when open).
    void Saisir(const QString& annee) override;

    [[nodiscard]] QString sTabDiag() const override;
    void sTabDiag(const QString& liste) override;

private:
    // A top-level window: whoever closes every window may delete it first.
    QPointer<Form1> m_feuille;
};
