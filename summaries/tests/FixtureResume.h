#pragma once

// A program folder for the entry form: the main database, the demonstration catalogue, the carry-over keys
// at "1", a fixed day (Wednesday 14 March 2007), and one patient with a full-time stay whose movement runs
// from Wednesday 10 to Thursday 25 January 2007.

#include "Class1.h"
#include "DialogueDiagnostics.h"
#include "DossierProgramme.h"
#include "Environnement.h"
#include "Fabrique.h"
#include "FauxGroupeur.h"
#include "FeuilleSansFenetre.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

// The diagnosis dialog as the form sees it.
struct DiagnosticsTest : DialogueDiagnostics
{
    QString liste;
    QStringList ouvertures;
    [[nodiscard]] QString sTabDiag() const override { return liste; }
    void sTabDiag(const QString& l) override { liste = l; }
    void Saisir(const QString& annee) override { ouvertures << annee; }
};

// The entry form without its window: the summary service drives the rules themselves.
struct FeuilleLogique : FeuilleSansFenetre<DiagnosticsTest>
{
    using FeuilleSansFenetre::FeuilleSansFenetre;
};

// While it lives, each entry form the summary service opens is a FeuilleLogique telling that interlocutor.
struct FeuillesResume
{
    InterlocuteurTest& interlocuteur;
    std::vector<std::unique_ptr<FeuilleLogique>> feuilles;

    explicit FeuillesResume(InterlocuteurTest& i) : interlocuteur(i)
    {
        Fabrique<FenetreResume>::installer([this] { return nouvelle(); });
    }
    ~FeuillesResume() { Fabrique<FenetreResume>::installer({}); }
    FeuillesResume(const FeuillesResume&) = delete;
    FeuillesResume& operator=(const FeuillesResume&) = delete;

    FeuilleLogique* nouvelle()
    {
        feuilles.push_back(std::make_unique<FeuilleLogique>(interlocuteur));
        return feuilles.back().get();
    }

    // The form the service opens on the patient's movement (methode 1: a new week, 2: the stored week cleRhs);
    // with a card, its stay and movement are handed over first and its movement is the one opened.
    FicheResume& ouvrir(const QString& chaine, const QString& patient, const QString& mvt, const QString& cleRhs,
                        int methode, const TableauSM* carte = nullptr)
    {
        Class1 service(interlocuteur);
        service.Connx(chaine);
        service.ConnAdo(chaine);
        if (carte)
            service.DeclarSM(*carte);
        service.Ajouter(patient, carte ? (*carte)[IndexSM::IdMvt] : mvt, cleRhs, 0, methode);
        return feuilles.back()->fiche;
    }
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

    // For saves: the stand-in grouping program in the grouping folders of 2003 to 2006 and of 2007, the work
    // folder, and the establishment's FINESS number in the settings and in the database.
    void installerGroupeur() const
    {
        for (const QString& dossier : {QStringLiteral("Kz24"), QStringLiteral("Kz34")}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + dossier);
            QVERIFY(QDir().mkpath(fonction(dossier)));
            for (const QString& f : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(f), fonction(dossier) + QLatin1Char('/') + f));
        }
        QVERIFY(QDir().mkpath(temp()));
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
