#pragma once

// A program folder for the entry form: the main database, the demonstration catalogue, the carry-over keys
// at "1", a fixed day (Wednesday 14 March 2007), and one patient with a full-time stay whose movement runs
// from Wednesday 10 to Thursday 25 January 2007.

#include "DialogueDiagnostics.h"
#include "DossierProgramme.h"
#include "Environnement.h"
#include "FauxGroupeur.h"

#include <QDir>
#include <QFile>

// The diagnosis dialog as the form sees it.
struct DiagnosticsTest : DialogueDiagnostics
{
    QString liste;
    QStringList ouvertures;
    [[nodiscard]] QString sTabDiag() const override { return liste; }
    void sTabDiag(const QString& l) override { liste = l; }
    void Saisir(const QString& annee) override { ouvertures << annee; }
};

struct FixtureResume : DossierProgramme
{
    static constexpr const char* kCles[] = {"Actes_Medicaux", "Codes_Principaux",   "Diagnostics_Associees",
                                            "Dependances",    "Temps_Intervenants", "Fauteuil_Roulant"};

    FixtureResume()
    {
        creerBase(Disposition::Courante, QStringLiteral("Bd/Bdio.mdb"));
        ouvrirBase();
        cim = chemin(QStringLiteral("Bd/Cim.mde"));
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim));
        QFile(cim).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        reglage("Cim", cim);
        for (const char* cle : kCles)
            ecrire("Variables", cle, QStringLiteral("1"));
        Environnement::definirHorloge([] { return QDate(2007, 3, 14); });
        patient(QStringLiteral("P1"), QStringLiteral("MARTIN "), QStringLiteral(" Léa<"), QStringLiteral("01011950"), 2,
                QStringLiteral("75001"), 0);
        sejourDe(QStringLiteral("P1"), 12, 1, QStringLiteral("ADM12"));
        mvt = mouvement(12, QStringLiteral("U01 "), QStringLiteral("10012007"), QStringLiteral("8"),
                        QStringLiteral("1"), QStringLiteral("25012007"), QStringLiteral("8"), QStringLiteral("1"));
    }
    ~FixtureResume() { Environnement::definirHorloge({}); }

    // For saves: the stand-in grouping program in the grouping folder of 2007, the work folder, and the
    // establishment's FINESS number in the settings and in the database.
    void installerGroupeur() const
    {
        const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/Kz34"));
        QVERIFY(QDir().mkpath(fonction(QStringLiteral("Kz34"))));
        QVERIFY(QDir().mkpath(temp()));
        for (const QString& f : construit.entryList(QDir::Files))
            QVERIFY(QFile::copy(construit.filePath(f), fonction(QStringLiteral("Kz34")) + QLatin1Char('/') + f));
        ecrire("Etablissement", "Finess", QStringLiteral("123456789"));
        cx->executer(QStringLiteral("DELETE FROM ETABLISSEMENT"));
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
    }

    // A stored summary of the movement; acts run together as stored.
    void resumeComplet(const QString& numSem, int catalogue, int nbActes, const QString& actes,
                       const QString& dateC = QString(), const QString& type = QStringLiteral("1"),
                       const QString& id = QString()) const
    {
        cx->executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Jours, DateC, CodeP, CodeM, CodeE, Diag1, Diag2, "
                                    "Dependance, FauteuilR, TmpMeca, TmpBalneo, NbActes, Cmc, Ghj, CodeRet, Actes, "
                                    "Catalogue, Diag20, TypeActiv) "
                                    "VALUES (?, ?, '0011111', ?, 'Z50', 'I10', 'I21', 'I25', 'DM010', 123412, 1, 15, "
                                    "30, ?, '01', '011', '00', ?, ?, 'Z54', ?)"),
                     {id.isEmpty() ? mvt : id, numSem, dateC, nbActes, actes, catalogue, type});
    }

    QString mvt;
};
