#include "Administrer.h"
#include "CatalogueUM.h"
#include "DossierProgramme.h"
#include "EditeurPreferences.h"
#include "FauxGroupeur.h"
#include "ListeUtilisateurs.h"
#include "MaintenanceBase.h"
#include "MiseAjour.h"
#include "OutilsTest.h"
#include "Pannes.h"
#include "Recodage.h"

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
    // The current layout, filled, with acts to recode and units; the catalogue holds recoding pairs and the
    // update files are in the program folder.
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
