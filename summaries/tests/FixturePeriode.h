/*
 * Builds the fixture's database through DossierProgramme, then inserts its rows inside one
 * transaction. That transaction is committed only if valider is reached after every insert.
 */
#pragma once

#include "DossierProgramme.h"

#include <QTest>

// A main database with its establishment, two patients and three stays with summaries in the first weeks of
// 2008: stay 1 (P0001, ADM1) in weeks 01 and 02, stay 2 (P0002, ADM2) in week 02, stay 3 (P0001, ADM3) in
// week 20.
struct FixturePeriode
{
    DossierProgramme p;

    FixturePeriode()
    {
        p.creerBase();
        p.ouvrirBase();
        Base::Transaction t(*p.cx);
        p.cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Clinique', '123456789')"));
        p.patient(QStringLiteral("P0001"), QStringLiteral("MARTIN"), QStringLiteral("Paul"), QStringLiteral("02031940"),
                  1, QStringLiteral("75012"), 0);
        p.patient(QStringLiteral("P0002"), QStringLiteral("PETIT"), QStringLiteral("Léa"), QStringLiteral("05061950"),
                  2, QStringLiteral("69001"), 0);
        // m1 is kept so weeks 01 and 02 of 2008 belong to the same movement.
        const QString m1 = sejour(1, QStringLiteral("P0001"));
        resume(m1, QStringLiteral("012008"));
        resume(m1, QStringLiteral("022008"));
        resume(sejour(2, QStringLiteral("P0002")), QStringLiteral("022008"));
        resume(sejour(3, QStringLiteral("P0001")), QStringLiteral("202008"));
        t.valider();
    }

    // Creates stay n of the patient with administrative number ADMn. Then creates its movement in
    // unit U01, running from "02012008" to "31122008", and returns the movement's key for resume
    // to store.
    QString sejour(int n, const QString& patient)
    {
        p.sejourDe(patient, n, 1, QStringLiteral("ADM%1").arg(n));
        return p.mouvement(n, QStringLiteral("U01"), QStringLiteral("02012008"), QStringLiteral("8"),
                           QStringLiteral("1"), QStringLiteral("31122008"), QStringLiteral("8"), QString());
    }

    void resume(const QString& idMvt, const QString& numSem)
    {
        // Columns and values pair up by index: 17 of each here.
        QStringList colonnes = {"IdMvt", "NumSem", "Catalogue",  "Jours",        "CodeP",    "CodeM",
                                "CodeE", "Diag1",  "Dependance", "FauteuilR",    "NbActes",  "Actes",
                                "Cmc",   "Ghj",    "CodeRet",    "ZoneReservee", "TypeActiv"};
        QVariantList valeurs = {idMvt, numSem, 1,   "1111100", "A001", "B002", "",    "C003", 123412,
                                2,     0,      " ", "01",      "123",  "00",   "   ", "1"};
        // Adds Diag2 to Diag20, 19 columns of eight blanks each.
        for (int i = 2; i <= 20; ++i) {
            colonnes << QStringLiteral("Diag%1").arg(i);
            valeurs << QString(8, u' ');
        }
        // Adds twelve time columns, all at 0.
        for (const char* c : {"TmpMeca", "TmpSenso", "TmpNeuro", "TmpCardio", "TmpNutri", "TmpUro", "TmpRein",
                              "TmpAdap", "TmpCollect", "TmpBilan", "TmpPhysio", "TmpBalneo"}) {
            colonnes << QLatin1String(c);
            valeurs << 0;
        }
        // One "?" per column: 17 + 19 + 12 gives 48 placeholders, bound from valeurs in the same
        // order.
        const QString marques = QStringList(colonnes.size(), QStringLiteral("?")).join(u',');
        p.cx->executer(QStringLiteral("INSERT INTO RHS (%1) VALUES (%2)").arg(colonnes.join(u','), marques), valeurs);
    }
};
