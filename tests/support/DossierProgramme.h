#pragma once

// The one program-folder fixture of the tests: a temporary folder that Environnement takes as the program
// folder while the fixture lives, holding what the test asks for (settings, main database at the current or
// the oldest layout, code catalogue, Cfg_Mvt.ini, grouping folders), and helpers that fill the main database.

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "Reglages.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class DossierProgramme
{
public:
    enum class Disposition { Courante, Ancienne, Aucune };

    // An empty program folder.
    DossierProgramme()
    {
        QVERIFY(dossier.isValid());
        Environnement::definirDossierProgramme(dossier.path());
        ini = Environnement::fichierIni();
    }
    // The program folder goes back to the executable's, unless a newer fixture took over meanwhile.
    ~DossierProgramme()
    {
        cx.reset();
        if (Environnement::dossierProgramme() == QDir::cleanPath(dossier.path()))
            Environnement::definirDossierProgramme({});
    }
    DossierProgramme(const DossierProgramme&) = delete;
    DossierProgramme& operator=(const DossierProgramme&) = delete;

    QTemporaryDir dossier;
    QString ini;
    // Set by creerBase and creerCatalogue.
    QString base;
    QString cim;
    // The main database's connection, once ouvrirBase has run; the fill helpers use it.
    std::unique_ptr<Base::Connexion> cx;

    [[nodiscard]] QString racine() const { return dossier.path(); }
    [[nodiscard]] QString chemin(const QString& relatif) const { return dossier.filePath(relatif); }
    [[nodiscard]] QString chaine() const { return Base::chaineConnexion(base); }
    [[nodiscard]] QString temp() const { return chemin(QStringLiteral("Temp")); }
    [[nodiscard]] QString fonction(const QString& nom) const { return chemin(QStringLiteral("Groupage/") + nom); }

    // Vantor.ini.
    void ecrire(const char* section, const char* cle, const QString& valeur) const
    {
        QVERIFY(Module6::EcrireIni(ini, QLatin1String(section), QLatin1String(cle), valeur));
    }
    [[nodiscard]] QString lire(const char* section, const char* cle) const
    {
        return Module6::LireIni(ini, QLatin1String(section), QLatin1String(cle));
    }
    // A key of section Fichiers.
    void reglage(const char* cle, const QString& valeur) const { ecrire("Fichiers", cle, valeur); }
    // The first keys a login writes (only into a settings file that does not exist yet).
    void creerReglages() const { QVERIFY(Reglages::CreerIniDefaut(ini)); }

    // The main database at that place, named in Fichiers Base (Aucune: named only, no file).
    void creerBase(Disposition disposition = Disposition::Courante,
                   const QString& relatif = QStringLiteral("Bd/Bdio.mdb"))
    {
        base = chemin(relatif);
        QDir().mkpath(QFileInfo(base).absolutePath());
        if (disposition == Disposition::Courante)
            Schema::creerBaseCourante(base);
        else if (disposition == Disposition::Ancienne)
            Schema::creerAncienneBase(base);
        reglage("Base", base);
    }
    void ouvrirBase() { cx = std::make_unique<Base::Connexion>(base); }

    // An empty code catalogue Bd/Cim.mde, named in Fichiers Cim; majFaite: its update files already loaded.
    void creerCatalogue(bool majFaite)
    {
        QDir(racine()).mkpath(QStringLiteral("Bd"));
        cim = chemin(QStringLiteral("Bd/Cim.mde"));
        BaseCatalogue::creer(cim);
        if (majFaite) {
            const Base::Connexion c(cim);
            c.executer(QStringLiteral("CREATE TABLE FLAG (CCAMV1 INTEGER)"));
            c.executer(QStringLiteral("INSERT INTO FLAG VALUES (2)"));
        }
        reglage("Cim", cim);
    }

    // The movement codes shipped with the program.
    void copierCfgMvt() const
    {
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), chemin(QStringLiteral("Cfg_Mvt.ini"))));
    }

    // The work folder and the four grouping-function folders, Tables on Kz24 and Tables2007 on Kz34.
    void creerDossiersGroupage() const
    {
        QDir().mkpath(temp());
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"})
            QDir().mkpath(fonction(QLatin1String(f)));
        reglage("Temp", temp());
        reglage("Tables", fonction(QStringLiteral("Kz24")));
        reglage("Tables2007", fonction(QStringLiteral("Kz34")));
    }

    // Filling the main database through cx.

    // Keys as the program stores them: the stay number right-aligned in 7, the patient identifier completed to 20
    // with blanks.
    static QString sejour(int n) { return QString::number(n).rightJustified(7, u' '); }
    static QString idPat(const QString& id) { return id.leftJustified(20, u' '); }

    // Movement key, as the summary lines of the movement carry it: stay, unit, then the entry date and codes,
    // the exit date and codes for an activity type that carries them (20 blanks for another).
    static QString idMvt(int sej, const QString& um, const QString& ent, const QString& modeEnt, const QString& prov,
                         const QString& sor, const QString& modeSor, const QString& dest,
                         const QString& type = QStringLiteral("1"))
    {
        using namespace FormatsRHS;
        Valeurs v;
        v[IdSejour] = sejour(sej);
        v[Um] = um;
        v[TypeActiv] = type;
        v[DateEnt] = ent;
        v[ModeEnt] = modeEnt;
        v[Provenance] = prov;
        v[DateSor] = sor;
        v[ModeSor] = modeSor;
        v[Destination] = dest;
        return cleMouvement(v);
    }

    void patient(const QString& id, const QString& nom, const QString& prenom, const QString& dateN, int sexe,
                 const QString& codeGeo, int archiver) const
    {
        cx->executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {idPat(id), nom, prenom, dateN, sexe, codeGeo, archiver});
    }

    void sejourDe(const QString& idPatient, int sej, int type, const QString& numAdmin) const
    {
        cx->executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, NumAdminSejour) "
                                    "VALUES (?, ?, ?, ?)"),
                     {sejour(sej), idPat(idPatient), type, numAdmin.rightJustified(20, u' ')});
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

    // A movement as a type whose key carries no dates stores it: dates, modes, provenance and destination empty.
    QString mouvementSansDates(int sej, const QString& um) const
    {
        const QString id = idMvt(sej, um, {}, {}, {}, {}, {}, {}, QStringLiteral("2"));
        cx->executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, "
                                    "ModeSor, Destination) VALUES (?, ?, ?, '', '', '', '', '', '')"),
                     {id, sejour(sej), um});
        return id;
    }

    void resume(const QString& idMvt, const QString& numSem, const QString& jours, const QString& cmc,
                const QString& ghj, const QString& codeRet) const
    {
        cx->executer(
            QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Jours, Cmc, Ghj, CodeRet) VALUES (?, ?, ?, ?, ?, ?)"),
            {idMvt, numSem, jours, cmc, ghj, codeRet});
    }

    // Five patients, one of them archived; the first by name has one stay of one movement, DUPONT two stays of
    // two movements each, summaries under his third movement.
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

    // Every stored summary given what the entry form always stores (a main code, dependences, wheelchair, minutes,
    // no act, its stay's activity type in the form of its year: 5 to 8 exist from 2007), so that an export writes it.
    void completerResumes() const
    {
        cx->executer(QStringLiteral("UPDATE RHS SET CodeP = 'Z501    ', Dependance = 223322, FauteuilR = 2, "
                                    "TmpMeca = 30, TmpSenso = 0, TmpNeuro = 0, TmpCardio = 0, TmpNutri = 0, "
                                    "TmpUro = 0, TmpRein = 0, TmpAdap = 0, TmpCollect = 0, TmpBilan = 0, "
                                    "TmpPhysio = 0, TmpBalneo = 15, NbActes = 0, TypeActiv = (SELECT CASE WHEN "
                                    "CAST(substr(RHS.NumSem, 3, 4) AS INTEGER) < 2007 AND S.TypeActiv > 4 THEN "
                                    "S.TypeActiv - 4 ELSE S.TypeActiv END FROM MVT AS M JOIN SEJOUR AS S ON "
                                    "S.IdSejour = M.IdSejour WHERE M.IdMvt = RHS.IdMvt)"));
    }

    QString mvtBernard, mvtA, mvtB, mvtC, mvtD;
};
