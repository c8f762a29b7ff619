#pragma once

// The weekly summary entry form without its window, as the summary service opens it: the service drives the
// form's rules themselves, with the diagnosis dialog the caller chooses.

#include "FenetreResume.h"
#include "FicheResume.h"
#include "Groupage.h"

template <typename Diagnostics> struct FeuilleSansFenetre : FenetreResume
{
    Diagnostics diagnostics;
    FicheResume fiche;
    explicit FeuilleSansFenetre(Groupage::Interlocuteur& i) : fiche(i, diagnostics) {}

    void sKeyPatient(const QString& c) override { fiche.sKeyPatient(c); }
    void sKeyMvt(const QString& c) override { fiche.sKeyMvt(c); }
    void sKeyRhs(const QString& c) override { fiche.sKeyRhs(c); }
    void Connx(const QString& c) override { fiche.Connx(c); }
    void ConnAdo(const QString& c) override { fiche.ConnAdo(c); }
    void iMethode(qint16 m) override { fiche.iMethode(m); }
    void DeclarSM(const TableauSM& t) override { fiche.DeclarSM(t); }
    void OuvrirConn() override { fiche.OuvrirConn(); }
    void RemplirInfosSM() override { fiche.RemplirInfosSM(); }
    void RemplirInfos(const QString& c, int r) override { fiche.RemplirInfos(c, r); }
    void RemplirCboLundi(int v) override { (void)fiche.RemplirCboLundi(v); }
    [[nodiscard]] bool lundiLibre() const override { return !fiche.ecran().lundis.isEmpty(); }
    void montrer() override {}
    void abandonner() override {}
};
