#pragma once

// What the saving of one weekly summary needs beside the entry form without its window (FeuilleSansFenetre.h), for
// the tests and benchmarks that save one as a user would: a new stay as the stay card hands it over, and a diagnosis
// dialog that types no associated diagnosis.

#include "DialogueDiagnostics.h"
#include "Fiches.h"
#include "FormatsRHS.h"

struct SansDiagnostics : DialogueDiagnostics
{
    QString liste;
    [[nodiscard]] QString sTabDiag() const override { return liste; }
    void sTabDiag(const QString& l) override { liste = l; }
    void Saisir(const QString&) override {}
};

// A new full-time stay, its movement in unit 1001 from Monday 4 January 2010 to Sunday 25 April 2010 (16 weeks); its
// administrative number is the prefix followed by the stay number.
inline TableauSM nouveauSejour(const QString& idSejour, const QString& prefixe)
{
    using namespace FormatsRHS;
    TableauSM t;
    t[IndexSM::TypeActiv] = QStringLiteral("1");
    t[IndexSM::IdSejour] = idSejour;
    t[IndexSM::NumAdminSejour] = prefixe + idSejour.trimmed();
    t[IndexSM::Um] = QStringLiteral("1001");
    t[IndexSM::DateEnt] = QStringLiteral("04012010");
    t[IndexSM::ModeEnt] = QStringLiteral("8");
    t[IndexSM::Provenance] = QStringLiteral(" ");
    t[IndexSM::DateSor] = QStringLiteral("25042010");
    t[IndexSM::ModeSor] = QStringLiteral("8");
    t[IndexSM::Destination] = QStringLiteral(" ");
    Valeurs v;
    v[IdSejour] = idSejour;
    v[Um] = t[IndexSM::Um];
    v[TypeActiv] = t[IndexSM::TypeActiv];
    v[DateEnt] = t[IndexSM::DateEnt];
    v[ModeEnt] = t[IndexSM::ModeEnt];
    v[Provenance] = t[IndexSM::Provenance];
    v[DateSor] = t[IndexSM::DateSor];
    v[ModeSor] = t[IndexSM::ModeSor];
    v[Destination] = t[IndexSM::Destination];
    t[IndexSM::IdMvt] = cleMouvement(v);
    return t;
}
