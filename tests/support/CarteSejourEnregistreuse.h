/*
 * Test double of the stay card: each override notes its call through noter as "Member value", so a
 * test reads the calls in order and fetches a value with valeurDe, and the member named in echec
 * throws as it is noted.
 */
#pragma once

// The stay card as the stay service sees it: records each call, and fails the step it is told to.

#include "CarteSejour.h"
#include "Enregistreur.h"

struct CarteSejourEnregistreuse : CarteSejour, Enregistreur
{
    void Connection(const QString& c) override { noter(QStringLiteral("Connection ") + c); }
    void ConnectionADO(const QString& c) override { noter(QStringLiteral("ConnectionADO ") + c); }
    void ClePatient(const QString& c) override { noter(QStringLiteral("ClePatient ") + c); }
    void CleAdmSejour(const QString& c) override { noter(QStringLiteral("CleAdmSejour ") + c); }
    void CleSejour(const QString& c) override { noter(QStringLiteral("CleSejour ") + c); }
    void CleMvt(const QString& c) override { noter(QStringLiteral("CleMvt ") + c); }
    void iView(qint16 v) override { noter(QStringLiteral("iView %1").arg(v)); }
    void Definir_Struct() override { noter(QStringLiteral("Definir_Struct")); }
    void RemplirInfos(int n, int r) override { noter(QStringLiteral("RemplirInfos %1 %2").arg(n).arg(r)); }
    void RemplirCombo(const QStringList& cles, const QStringList& valeurs, const QString& nom) override
    {
        // Only the name and the two list sizes are noted, not the entries: three keys and three
        // values under "Um" give "RemplirCombo Um 3 3".
        noter(QStringLiteral("RemplirCombo %1 %2 %3").arg(nom).arg(cles.size()).arg(valeurs.size()));
    }
    void RemplirUm() override { noter(QStringLiteral("RemplirUm")); }
    void montrer() override { noterMontree(); }
    // Not noted, so it never throws, even when echec names it.
    void abandonner() override { abandonnee = true; }
};
