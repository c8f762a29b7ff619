#pragma once

// The weekly summary entry form as the summary service sees it: records each call, keeps the stay and movement
// handed over, and fails the step it is told to.

#include "Enregistreur.h"
#include "FenetreResume.h"

struct FeuilleResumeEnregistreuse : FenetreResume, Enregistreur
{
    TableauSM recu;
    // Whether the movement it is opened on has a free Monday.
    bool lundi = true;
    void sKeyPatient(const QString& c) override { noter(QStringLiteral("sKeyPatient ") + c); }
    void sKeyMvt(const QString& c) override { noter(QStringLiteral("sKeyMvt ") + c); }
    void sKeyRhs(const QString& c) override { noter(QStringLiteral("sKeyRhs ") + c); }
    void Connx(const QString& c) override { noter(QStringLiteral("Connx ") + c); }
    void ConnAdo(const QString& c) override { noter(QStringLiteral("ConnAdo ") + c); }
    void iMethode(qint16 m) override { noter(QStringLiteral("iMethode %1").arg(m)); }
    void DeclarSM(const TableauSM& t) override
    {
        recu = t;
        noter(QStringLiteral("DeclarSM"));
    }
    void OuvrirConn() override { noter(QStringLiteral("OuvrirConn")); }
    void RemplirInfosSM() override { noter(QStringLiteral("RemplirInfosSM")); }
    void RemplirInfos(const QString& c, int r) override { noter(QStringLiteral("RemplirInfos %1 %2").arg(c).arg(r)); }
    void RemplirCboLundi(int v) override { noter(QStringLiteral("RemplirCboLundi %1").arg(v)); }
    [[nodiscard]] bool lundiLibre() const override { return lundi; }
    void montrer() override { noterMontree(); }
    void abandonner() override { abandonnee = true; }
};
