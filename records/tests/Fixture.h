#pragma once

// A temporary program folder holding Vantor.ini, Cfg_Mvt.ini and a small main database.

#include "Base.h"
#include "Environnement.h"
#include "Ini.h"
#include "Schema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct Fixture
{
    QTemporaryDir dossier;
    QString base;
    std::unique_ptr<Base::Connexion> cx;

    Fixture()
    {
        Environnement::definirDossierProgramme(dossier.path());
        base = dossier.filePath(QStringLiteral("Bdio.mdb"));
        Schema::creerBaseCourante(base);
        QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), dossier.filePath(QStringLiteral("Cfg_Mvt.ini")));
        QVERIFY(
            Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Fichiers"), QStringLiteral("Base"), base));
        cx = std::make_unique<Base::Connexion>(base);
    }

    QString chaine() const { return Base::chaineConnexion(base); }

    static QString sejour(int n) { return QString::number(n).rightJustified(7, u' '); }

    // Movement key: stay, unit, entry date and codes, exit date and codes, run together.
    static QString idMvt(int sej, const QString& um, const QString& ent, const QString& modeEnt, const QString& prov,
                         const QString& sor, const QString& modeSor, const QString& dest)
    {
        return sejour(sej) + um + ent + modeEnt + prov + sor + modeSor + dest;
    }

    void patient(const QString& id, const QString& nom, const QString& prenom, const QString& dateN, int sexe,
                 const QString& codeGeo, int archiver) const
    {
        cx->executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, nom, prenom, dateN, sexe, codeGeo, archiver});
    }

    void sejourDe(const QString& idPat, int sej, int type, const QString& numAdmin) const
    {
        cx->executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, NumAdminSejour) "
                                    "VALUES (?, ?, ?, ?)"),
                     {sejour(sej), idPat, type, numAdmin.rightJustified(20, u' ')});
    }

    QString mouvement(int sej, const QString& um, const QString& ent, const QString& modeEnt, const QString& prov,
                      const QString& sor, const QString& modeSor, const QString& dest) const
    {
        const QString id = idMvt(sej, um, ent, modeEnt, prov, sor, modeSor, dest);
        cx->executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, "
                                    "ModeSor, Destination) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, sejour(sej), um, ent, modeEnt, prov, sor, modeSor, dest});
        return id;
    }

    void resume(const QString& idMvt, const QString& numSem, const QString& jours, const QString& cmc,
                const QString& ghj, const QString& codeRet) const
    {
        cx->executer(
            QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Jours, Cmc, Ghj, CodeRet) VALUES (?, ?, ?, ?, ?, ?)"),
            {idMvt, numSem, jours, cmc, ghj, codeRet});
    }

    // Five patients, one of them archived; the first by name has one stay of one movement, DUPONT two
    // stays of two movements each, summaries under his third movement.
    void remplir()
    {
        Base::Transaction t(*cx);
        patient(QStringLiteral("A0001"), QStringLiteral("DUPONT"), QStringLiteral("Jean"), QStringLiteral("15031950"),
                1, QStringLiteral("75001"), 0);
        patient(QStringLiteral("A0002"), QStringLiteral("durand"), QStringLiteral("Marie"), QStringLiteral("00000000"),
                2, QStringLiteral("69002"), 1);
        patient(QStringLiteral("A0003"), QStringLiteral("BERNARD"), QStringLiteral("Luc"), QStringLiteral("01022001"),
                1, QStringLiteral("13100"), 0);
        patient(QStringLiteral("A0004"), QStringLiteral("DELMAS"), QStringLiteral("Anne"), QStringLiteral("12121960"),
                2, QStringLiteral("33000"), 0);
        patient(QStringLiteral("A0005"), QStringLiteral("LEROY"), QStringLiteral("Zoé_50%"), QStringLiteral("07071977"),
                2, QStringLiteral("59000"), 0);

        sejourDe(QStringLiteral("A0003"), 5, 2, QStringLiteral("ADM5"));
        mvtBernard =
            mouvement(5, QStringLiteral("U01 "), QStringLiteral("03032006"), QStringLiteral("8"), QStringLiteral("1"),
                      QStringLiteral("10032006"), QStringLiteral("8"), QStringLiteral("1"));

        // Stay 10 stored before stay 2: the tree orders stays by number.
        sejourDe(QStringLiteral("A0001"), 10, 6, QStringLiteral("ADM10"));
        sejourDe(QStringLiteral("A0001"), 2, 1, QStringLiteral("ADM002"));
        mvtA = mouvement(2, QStringLiteral("U01 "), QStringLiteral("02012006"), QStringLiteral("8"),
                         QStringLiteral("1"), QStringLiteral("15012006"), QStringLiteral("6"), QStringLiteral("2"));
        mvtB = mouvement(2, QStringLiteral("U02 "), QStringLiteral("15012006"), QStringLiteral(" "),
                         QStringLiteral(" "), QStringLiteral("20012006"), QStringLiteral("8"), QStringLiteral("1"));
        mvtC = mouvement(10, QStringLiteral("U03 "), QStringLiteral("20122006"), QStringLiteral("6"),
                         QStringLiteral("2"), QString(), QString(), QString());
        mvtD = mouvement(10, QStringLiteral("U04 "), QStringLiteral("05012007"), QStringLiteral("7"),
                         QStringLiteral("3"), QStringLiteral("31012007"), QStringLiteral("8"), QStringLiteral("4"));
        // Week 01/2007 stored before 52/2006.
        resume(mvtC, QStringLiteral("012007"), QStringLiteral("1111111"), QStringLiteral("01"), QStringLiteral("123"),
               QStringLiteral("00"));
        resume(mvtC, QStringLiteral("522006"), QStringLiteral("0011111"), QStringLiteral("02"), QStringLiteral("456"),
               QStringLiteral("01"));
        t.valider();
    }

    QString mvtBernard, mvtA, mvtB, mvtC, mvtD;
};
