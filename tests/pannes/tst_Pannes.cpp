#include "Administrer.h"
#include "CatalogueUM.h"
#include "Class2.h"
#include "Class4.h"
#include "Class6.h"
#include "DossierProgramme.h"
#include "EditeurPreferences.h"
#include "FauxGroupeur.h"
#include "FichePatient.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "ListeUtilisateurs.h"
#include "MaintenanceBase.h"
#include "MiseAjour.h"
#include "OutilsTest.h"
#include "Pannes.h"
#include "Recodage.h"
#include "ResumesStockes.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// The database an operation starts from.
enum class Depart {
    // The oldest layout, with a few summaries.
    Ancienne,
    // The current layout, filled, with acts to recode and units, and a patient stored by the card (identifier
    // padded to 20) with one stay; the catalogue holds recoding pairs and the update files are in the program
    // folder; the work and backup folders exist.
    Courante,
    // The same without the indexes of the current layout.
    SansIndex,
};

// The operation, on the program folder prepared for it: true when it says it succeeded.
using Operation = std::function<bool(DossierProgramme&)>;

struct Cas
{
    Depart depart;
    Operation operation;
};

bool reussit(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const Erreur&) {
        return false;
    }
}

bool colonnePresente(const QString& base, const QString& table, const QString& colonne)
{
    const Pannes::Pause pause;
    const Base::Connexion c(base);
    return c.valeur(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"), {table, colonne})
               .toInt() == 1;
}

// The answer OK to the question before a deletion.
InterlocuteurTest& confirme()
{
    static InterlocuteurTest i;
    i.reponses = {Groupage::Interlocuteur::Reponse::Ok};
    return i;
}

const QString kPatientFiche = QStringLiteral("P0006").leftJustified(20, u' ');

// A file of the program folder holding those lines, each closed by CR LF; its path, empty when it could not be
// written.
QString fichierDe(const DossierProgramme& p, const char* nom, const QStringList& lignes)
{
    const QString chemin = p.chemin(QLatin1String(nom));
    const QString texte = lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return OutilsTest::ecrireOctets(chemin, texte.toLatin1()) ? chemin : QString();
}

void preparer(DossierProgramme& p, Depart depart)
{
    p.creerReglages();
    p.creerCatalogue(false);
    {
        const Base::Connexion cat(p.cim);
        cat.executer(QStringLiteral("CREATE TABLE FLAG (CCAMV1 INTEGER)"));
        cat.executer(QStringLiteral("INSERT INTO FLAG VALUES (0)"));
        cat.executer(QStringLiteral("INSERT INTO Recod VALUES ('AAAA0010', 'BBBB0010'), ('CCCC0010', 'DDDD0010')"));
        cat.executer(QStringLiteral("INSERT INTO CIM VALUES ('A01', 'a', 'ancien A', 'O', 'O', 'O', 'O'), "
                                    "('B02', 'b', 'ancien B', 'O', 'O', 'O', 'O')"));
        cat.executer(QStringLiteral("INSERT INTO CCAM0b VALUES ('XBBB001', 0, 1, NULL, 'sans libellé court')"));
    }
    QVERIFY(OutilsTest::ecrireOctets(p.chemin(QStringLiteral("VANTORCCAM.TXT")),
                                     "Code;Phase;Activite;LibCourt;LibLong\r\nXAAA001;1;1;nouvelle phase;long\r\n"
                                     "XBBB001;0;1;libell\xe9 repris;long\r\n"));
    QVERIFY(OutilsTest::ecrireOctets(p.chemin(QStringLiteral("VANTORCIM.TXT")),
                                     "Code;LibCourt;LibLong;P;M;E;D\r\nA01;Court A;Long A;O;O;O;O\r\n"
                                     "C03;Court C;Long \xe9;N;O;E;I\r\n"));
    if (depart == Depart::Ancienne) {
        p.creerBase(DossierProgramme::Disposition::Ancienne);
        p.ouvrirBase();
        p.cx->executer(QStringLiteral("INSERT INTO SEJOUR VALUES ('      1', 'A1', 1)"));
        p.cx->executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Actes, Catalogue) VALUES "
                                      "('      1U01 ', '012006', 'AAAA0010', 1), ('      1U01 ', '022006', '', 1)"));
    } else {
        p.creerBase();
        p.ouvrirBase();
        p.remplir();
        p.cx->executer(QStringLiteral("UPDATE RHS SET Actes = 'AAAA0010CCCC0010XXXX0010', Catalogue = 1"));
        p.resume(p.mvtD, QStringLiteral("042007"), QStringLiteral("1111111"), QStringLiteral("01"),
                 QStringLiteral("123"), QStringLiteral("00"));
        p.cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01 ', 'Un'), ('U02 ', 'Deux')"));
        p.cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
        p.patient(kPatientFiche, QStringLiteral("MOREAU"), QStringLiteral("Eve"), QStringLiteral("02022002"), 2,
                  QStringLiteral("44000"), 0);
        p.sejourDe(kPatientFiche, 7, 1, QStringLiteral("ADM7"));
        QVERIFY(QDir().mkpath(p.temp()));
        p.reglage("Temp", p.temp());
        QVERIFY(QDir().mkpath(p.chemin(QStringLiteral("Sauver"))));
        p.reglage("Sauver", p.chemin(QStringLiteral("Sauver")));
        if (depart == Depart::SansIndex) {
            for (const char* index : {"RHS_Mvt_Sem", "MVT_Sejour", "PATIENT_Nom", "PATIENT_DateN"})
                p.cx->executer(QStringLiteral("DROP INDEX ") + QLatin1String(index));
        }
    }
    p.cx.reset();
}

} // namespace

Q_DECLARE_METATYPE(Cas)

// Each multi-statement write, made to fail at each of its statements in turn and then at each commit, must
// leave both databases row for row as they were. A new operation is one row of operation_data().
class TestPannes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Pannes::installer(); }

    void operation_data()
    {
        QTest::addColumn<Cas>("cas");
        using P = DossierProgramme;
        QTest::newRow("ajout_champs_rhs")
            << Cas{Depart::Ancienne,
                   [](P& p) { return reussit([&] { Module1::AjouterChampsRHS(QStringLiteral("RHS"), p.chaine()); }); }};
        QTest::newRow("ajout_notes") << Cas{
            Depart::Ancienne, [](P& p) {
                Module1::AjouterChampsOpt(p.chaine());
                return colonnePresente(p.base, QStringLiteral("SEJOUR"), QStringLiteral("Opt1")) &&
                       colonnePresente(p.base, QStringLiteral("MVT"), QStringLiteral("Opt2"));
            }};
        QTest::newRow("ajout_num_admin_sejour")
            << Cas{Depart::Ancienne, [](P& p) {
                       return reussit([&] { Module1::AjouterNumAdminSejour(QStringLiteral("SEJOUR"), p.chaine()); });
                   }};
        QTest::newRow("completer_champs_rhs")
            << Cas{Depart::Courante, [](P& p) { return reussit([&] { Module1::CompleterChampsRHS(p.chaine()); }); }};
        QTest::newRow("type_activite_rhs")
            << Cas{Depart::Courante, [](P& p) { return reussit([&] { Module1::CopierTypeActivRHS(p.chaine()); }); }};
        QTest::newRow("index") << Cas{Depart::SansIndex,
                                      [](P& p) { return reussit([&] { Schema::creerIndex(p.chaine()); }); }};
        QTest::newRow("recodage_actes") << Cas{
            Depart::Courante, [](P& p) { return reussit([&] { Module1::RecoderActesRHS(p.chaine()); }); }};
        QTest::newRow("mise_a_jour_catalogue")
            << Cas{Depart::Courante, [](P&) { return MiseAjour::MettreAJourCatalogues() == 0; }};
        QTest::newRow("suppression_um") << Cas{Depart::Courante, [](P& p) {
                                                   CatalogueUM um;
                                                   um.Connection(p.chaine());
                                                   return !um.SupprimerUM(QStringLiteral("U02")).isEmpty();
                                               }};
        QTest::newRow("vidage_base") << Cas{
            Depart::Courante,
            [](P& p) { return reussit([&] { (void)Administrer::SupprimerBase(p.chaine(), confirme()); }); }};
        QTest::newRow("vidage_sejours") << Cas{
            Depart::Courante,
            [](P& p) { return reussit([&] { (void)Administrer::SupprimerSejours(p.chaine(), confirme()); }); }};
        QTest::newRow("etablissement") << Cas{Depart::Courante, [](P&) {
                                                  InterlocuteurTest i;
                                                  EditeurPreferences e(true, {}, i);
                                                  return reussit([&] {
                                                      e.EnregistrerEtablissement(QStringLiteral("Autre"),
                                                                                 QStringLiteral("987654321"));
                                                  });
                                              }};
        QTest::newRow("suppression_patient")
            << Cas{Depart::Courante, [](P& p) {
                       Class4 service(confirme());
                       service.Connexion(p.chaine());
                       int iRet = 0;
                       const bool ok =
                           reussit([&] { service.Supprimer(DossierProgramme::idPat(QStringLiteral("A0001")), iRet); });
                       return ok && iRet == 1;
                   }};
        QTest::newRow("modification_patient") << Cas{Depart::Courante, [](P& p) {
                                                         FichePatient fiche;
                                                         TableauPatient t;
                                                         t[IndexPatient::IdPat] = kPatientFiche;
                                                         fiche.DeclarPAT(t);
                                                         fiche.Mode(2);
                                                         fiche.Connexion(p.chaine());
                                                         EnrPatient e = fiche.charge();
                                                         e.IdPat = QStringLiteral("P0009");
                                                         e.Nom = QStringLiteral("MOREAU-PETIT");
                                                         e.DateN = QStringLiteral("02022002");
                                                         e.Sexe = QStringLiteral("2");
                                                         e.Archiver = QStringLiteral("0");
                                                         return reussit([&] { fiche.ModifierPatient(e); });
                                                     }};
        // The whole stay, then one movement of a stay that keeps another.
        for (const bool sejour : {true, false}) {
            QTest::newRow(sejour ? "suppression_sejour" : "suppression_mouvement")
                << Cas{Depart::Courante, [sejour](P& p) {
                           InterlocuteurTest i;
                           Class2 service(i);
                           service.ConnxADO(p.chaine());
                           service.Connx(p.chaine());
                           int iRet = 0;
                           return reussit([&] {
                               service.Supprimer(DossierProgramme::idPat(QStringLiteral("A0001")),
                                                 DossierProgramme::sejour(10), sejour ? QString() : p.mvtC, iRet);
                           });
                       }};
        }
        QTest::newRow("suppression_resume") << Cas{Depart::Courante, [](P& p) {
                                                       InterlocuteurTest i;
                                                       int iOK = 0;
                                                       ResumesStockes(p.chaine(), i)
                                                           .Supprimer(DossierProgramme::idPat(QStringLiteral("A0001")),
                                                                      p.mvtD, QStringLiteral("0420071111111"), iOK);
                                                       return iOK == 1;
                                                   }};
        // Two new patients and one already there.
        QTest::newRow("import_patients") << Cas{
            Depart::Courante, [](P& p) {
                using namespace FichierPatients;
                QStringList lignes;
                for (const char* id : {"N1", "P0006", "N2"})
                    lignes << ecrire({QStringLiteral("NOM"), QStringLiteral("Un"), QLatin1String(id),
                                      QStringLiteral("01012001"), QStringLiteral("1"), QStringLiteral("75001"),
                                      QStringLiteral("0")});
                InterlocuteurTest i;
                Class4 service(i);
                service.Connexion(p.chaine());
                int iRet = 0;
                return reussit([&] { service.Importer(fichierDe(p, "pat.txt", lignes), iRet); }) && iRet == 1;
            }};
        // Two new stays, one already there.
        QTest::newRow("import_correspondance")
            << Cas{Depart::Courante, [](P& p) {
                       QStringList lignes;
                       for (const char* sejour : {"123", "5", "124"})
                           lignes << FichierCorrespondance::ecrire({QLatin1String(sejour), QStringLiteral("A0001"),
                                                                    QStringLiteral("ADM") + QLatin1String(sejour)});
                       Class6 service;
                       service.Connexion(p.chaine());
                       int iRet = 0;
                       return reussit([&] { service.Importer(fichierDe(p, "cor.txt", lignes), iRet); }) && iRet == 1;
                   }};
    }
    void operation()
    {
        QFETCH(Cas, cas);
        for (const Pannes::Mode mode : {Pannes::Mode::Instruction, Pannes::Mode::Validation}) {
            for (int n = 1;; ++n) {
                DossierProgramme p;
                preparer(p, cas.depart);
                const QStringList fichiers{p.base, p.cim};
                const QStringList avant = Pannes::contenu(fichiers);
                Pannes::armer(mode, n);
                const bool reussie = cas.operation(p);
                const bool panne = Pannes::desarmer();
                const QStringList apres = Pannes::contenu(fichiers);
                if (!panne) {
                    // Past its last statement or commit: the operation does its work.
                    QVERIFY2(reussie, qPrintable(QStringLiteral("sans panne, n = %1").arg(n)));
                    QVERIFY(apres != avant);
                    QVERIFY(n > 1);
                    break;
                }
                const QString ou = QStringLiteral("%1 %2")
                                       .arg(mode == Pannes::Mode::Instruction ? "instruction" : "validation")
                                       .arg(n);
                QVERIFY2(!reussie, qPrintable(ou));
                for (qsizetype i = 0; i < std::max(avant.size(), apres.size()); ++i)
                    QVERIFY2(i < avant.size() && i < apres.size() && avant[i] == apres[i],
                             qPrintable(ou + QStringLiteral(" : ") + avant.value(i) + QStringLiteral(" / ") +
                                        apres.value(i)));
            }
        }
    }

    // The users file is replaced by a file written beside it: a write that fails at any byte (a full disk)
    // leaves the former file whole and nothing beside it.
    void remplacement_utilisateurs()
    {
        DossierProgramme p;
        ListeUtilisateurs liste;
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("ADMIN"), QStringLiteral("secret"));
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("Zoé"), QStringLiteral("autre"));
        QCOMPARE(Administrer::EnregistrerUtilisateurs(liste), 1);
        QVERIFY(Administrer::RemplacerUtilisateurs());
        const QString fichier = Administrer::fichierUtilisateurs();
        const QByteArray avant = OutilsTest::lireOctets(fichier);
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("Paul"), QStringLiteral("troisième"));

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limite), 0);
        for (rlim_t n = 0;; ++n) {
            rlimit reduite = limite;
            reduite.rlim_cur = n;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &reduite), 0);
            const bool remplace =
                Administrer::EnregistrerUtilisateurs(liste) == 1 && Administrer::RemplacerUtilisateurs();
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
            if (remplace) {
                QVERIFY(n > 0);
                QVERIFY(OutilsTest::lireOctets(fichier) != avant);
                break;
            }
            QVERIFY2(OutilsTest::lireOctets(fichier) == avant, qPrintable(QString::number(n)));
            QCOMPARE(QDir(p.racine()).entryList(QDir::Files), QStringList{QFileInfo(fichier).fileName()});
        }
    }
};

QTEST_GUILESS_MAIN(TestPannes)
#include "tst_Pannes.moc"
