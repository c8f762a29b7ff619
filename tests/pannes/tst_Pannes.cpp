#include "Administrer.h"
#include "Avis.h"
#include "CatalogueUM.h"
#include "Chargeur.h"
#include "Class1.h"
#include "Class2.h"
#include "Class4.h"
#include "Class6.h"
#include "ComptesUtilisateurs.h"
#include "CorrectionSejour.h"
#include "DossierProgramme.h"
#include "EditeurPreferences.h"
#include "FauxGroupeur.h"
#include "FichePatient.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "ImportRHS.h"
#include "LignesTest.h"
#include "LimiteTaille.h"
#include "ListeUtilisateurs.h"
#include "MaintenanceBase.h"
#include "MiseAjour.h"
#include "OutilsTest.h"
#include "Pannes.h"
#include "Recodage.h"
#include "Requetes.h"
#include "ResumesStockes.h"
#include "Schema.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

#include <algorithm>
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
    // The same without the indexes of the current layout, the patients' search index included, and one index of
    // another definition under a current name.
    SansIndex,
};

// The operation, on the program folder prepared for it: true when it says it succeeded.
using Operation = std::function<bool(DossierProgramme&)>;

struct Cas
{
    Depart depart;
    Operation operation;
    // The work tables the operation fills in the main database, whose contents it does not promise.
    QStringList travail = {};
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
        p.resume(p.mvtA, QStringLiteral("022006"), QStringLiteral("1111111"), QStringLiteral("01"),
                 QStringLiteral("123"), QStringLiteral("00"));
        // Stay 2's weeks carry its type (full time): a change of its type takes them with it. A week of stay 5 (day
        // care) keeps the full-time type a card once gave it: the upgrade at start gives it the stay's.
        p.cx->executer(QStringLiteral("UPDATE RHS SET TypeActiv = '1' WHERE IdMvt IN (?, ?)"), {p.mvtA, p.mvtB});
        p.resume(p.mvtBernard, QStringLiteral("102006"), QStringLiteral("1111111"), QStringLiteral("01"),
                 QStringLiteral("123"), QStringLiteral("00"));
        p.cx->executer(QStringLiteral("UPDATE RHS SET TypeActiv = '1' WHERE IdMvt = ?"), {p.mvtBernard});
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
            for (const char* index : {"RHS_Mvt_Sem", "MVT_Sejour", "PATIENT_Nom", "PATIENT_DateN", "PATIENT_Archiver"})
                p.cx->executer(QStringLiteral("DROP INDEX ") + QLatin1String(index));
            for (const char* declencheur :
                 {"PATIENT_Recherche_Ajout", "PATIENT_Recherche_Suppression", "PATIENT_Recherche_Modification"})
                p.cx->executer(QStringLiteral("DROP TRIGGER ") + QLatin1String(declencheur));
            p.cx->executer(QStringLiteral("DROP TABLE ") + QLatin1String(Schema::kTableRecherche));
            p.cx->executer(QStringLiteral("DROP TABLE ") + QLatin1String(Schema::kTableRechercheAttente));
            // An index an earlier version made under a current name with another definition.
            p.cx->executer(QStringLiteral("DROP INDEX SEJOUR_NumAdminSejour_Numero"));
            p.cx->executer(
                QStringLiteral("CREATE INDEX SEJOUR_NumAdminSejour_Numero ON SEJOUR (trim(NumAdminSejour))"));
        }
    }
    p.cx.reset();
}

// A patient file of two new patients and one already there (the card's).
QStringList lignesPatients()
{
    QStringList lignes;
    for (const char* id : {"N1", "P0006", "N2"})
        lignes << FichierPatients::ecrire({QStringLiteral("NOM"), QStringLiteral("Un"), QLatin1String(id),
                                           QStringLiteral("01012001"), QStringLiteral("1"), QStringLiteral("75001"),
                                           QStringLiteral("0")});
    return lignes;
}

// A correspondence file of two new stays and one already there.
QStringList lignesCorrespondance()
{
    QStringList lignes;
    for (const char* sejour : {"123", "5", "124"})
        lignes << FichierCorrespondance::ecrire(
            {QLatin1String(sejour), QStringLiteral("A0001"), QStringLiteral("ADM") + QLatin1String(sejour)});
    return lignes;
}

// The work tables of the summary import.
const QStringList kTablesImport = {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3")};

// A grouped summary line of stay 10 (of A0001, administrative number ADM10) in the week, with the changes.
QString ligneSejour10(const QString& numSem, const LignesTest::Changes& changes = {})
{
    using namespace FormatsRHS;
    return LignesTest::groupee(
        Format::M04, numSem,
        LignesTest::Changes{{IdSejour, QStringLiteral("10")}, {Identifiant, QStringLiteral("ADM10")}} + changes);
}

// The grouped file of the work folder that the summary import takes; its path.
QString fichierImport(const DossierProgramme& p, const QStringList& lignes)
{
    const QString chemin = p.temp() + QStringLiteral("/$rhs.grp");
    return Ansi::ecrireLignes(chemin, lignes) ? chemin : QString();
}

// The grouping counters of the last run, in every grouping folder, letting one summary through.
void compteursGroupage(DossierProgramme& p)
{
    p.creerDossiersGroupage();
    for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"})
        for (const auto& [cle, v] : {std::pair{"NbLus", 1}, {"NbErrBloq", 0}, {"NbErrNonBloq", 0}, {"NbErrForm", 0}})
            QVERIFY(Module6::EcrireIni(p.fonction(QLatin1String(f)) + QStringLiteral("/Quorl.ini"),
                                       QStringLiteral("Résultats"), QLatin1String(cle), QString::number(v)));
}

// The summary import's result as the user learns it: true when it says it succeeded, which it may only say by
// its code, and a failure must come with a message (its description, or one told to the interlocutor).
bool importReussi(const ResultatImport& r, qint16 code, const InterlocuteurTest& i)
{
    const bool ditEchec = r.code != code && (!r.erreur.isEmpty() || !i.messages.empty());
    return !ditEchec;
}

// The entry form's summary line handed to the import door after a grouping run that let it through: iMode 1
// saved as new, 2 a correction.
bool entreeFormulaire(DossierProgramme& p, const QString& ligne, int iMode, const QString& annee, const QString& adm,
                      bool sejourNouveau = false)
{
    compteursGroupage(p);
    QString fichier = fichierImport(p, {ligne});
    InterlocuteurTest i;
    Class1 service(i);
    service.ConnAdo(p.chaine());
    return importReussi(service.Import_Fic_Sejour(fichier, iMode, iMode, annee, adm, sejourNouveau), 1, i);
}

// A merge loader run in this process on those lines: true when it says it succeeded, by its code, or when it
// fails without saying so in its account.
bool chargeur(const DossierProgramme& p, Chargeur::Sorte sorte, const QStringList& lignes)
{
    const QString donnees = fichierDe(p, "donnees.txt", lignes);
    const QString sortie = p.chemin(QStringLiteral("Fusion.$$$"));
    const int code = Chargeur::executer(sorte, {donnees, sortie, QStringLiteral("1")});
    const QString compte = Ansi::decoder(OutilsTest::lireOctets(sortie));
    return code == 0 || !compte.contains(QStringLiteral("\r\nErreur : "));
}

// A file the program replaces and the operation that writes it: "" when it says it succeeded, else what it tells.
struct Remplacement
{
    const char* fichier;
    std::function<QString(DossierProgramme&)> operation;
    // What the database needs first, if anything.
    std::function<void(DossierProgramme&)> preparation = {};
};

QString dit(const std::function<void()>& f)
{
    try {
        f();
        return {};
    } catch (const Erreur& e) {
        return e.description().isEmpty() ? QStringLiteral("?") : e.description();
    }
}

} // namespace

Q_DECLARE_METATYPE(Cas)
Q_DECLARE_METATYPE(Remplacement)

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
        QTest::newRow("completion_resumes")
            << Cas{Depart::Courante, [](P& p) { return reussit([&] { Module1::CompleterResumes(p.chaine()); }); }};
        QTest::newRow("completion_notee") << Cas{
            Depart::Courante, [](P& p) { return reussit([&] { Module1::RemplirNumAdminSejourEtNoter(p.chaine()); }); }};
        QTest::newRow("types_semaines") << Cas{
            Depart::Courante, [](P& p) { return reussit([&] { Module1::RetyperSemainesSansDates(p.chaine()); }); }};
        QTest::newRow("index") << Cas{Depart::SansIndex,
                                      [](P& p) { return reussit([&] { Schema::creerIndex(p.chaine()); }); }};
        // The patients written by the fill wait to be written into the search index.
        QTest::newRow("mise_a_jour_recherche") << Cas{Depart::Courante, [](P& p) {
                                                          return reussit([&] {
                                                              const Base::Connexion c(p.base);
                                                              Schema::mettreAJourRecherche(c);
                                                          });
                                                      }};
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
        // A stay's number and a movement's unit corrected, its summaries re-keyed, its exit week narrowed.
        QTest::newRow("correction_sejour")
            << Cas{Depart::Courante, [](P& p) {
                       FicheSM ancienne;
                       ancienne.IdSejour = DossierProgramme::sejour(10);
                       ancienne.NumAdminSejour = QStringLiteral("ADM10").rightJustified(20, u' ');
                       FicheSM nouvelle = ancienne;
                       nouvelle.NumAdminSejour = QStringLiteral("ADM11").rightJustified(20, u' ');
                       nouvelle.TypeActiv = QStringLiteral("6");
                       nouvelle.Um = QStringLiteral("U05 ");
                       nouvelle.DateEnt = QStringLiteral("20122006");
                       nouvelle.ModeEnt = QStringLiteral("6");
                       nouvelle.Provenance = QStringLiteral("2");
                       nouvelle.DateSor = QStringLiteral("03012007");
                       nouvelle.ModeSor = QStringLiteral("8");
                       nouvelle.Destination = QStringLiteral("1");
                       nouvelle.IdMvt = DossierProgramme::idMvt(10, nouvelle.Um, nouvelle.DateEnt, nouvelle.ModeEnt,
                                                                nouvelle.Provenance, nouvelle.DateSor, nouvelle.ModeSor,
                                                                nouvelle.Destination);
                       InterlocuteurTest i;
                       return CorrectionSejour(i, p.chaine()).ModifierSejourMvt(nouvelle, ancienne, p.mvtC, {}) ==
                              CorrectionSejour::Issue::Reussie;
                   }};
        // Stay 2 (full time) becomes a day-care stay: its two movements and their summaries take keys without dates.
        QTest::newRow("changement_type_sejour")
            << Cas{Depart::Courante, [](P& p) {
                       FicheSM ancienne;
                       ancienne.IdSejour = DossierProgramme::sejour(2);
                       ancienne.NumAdminSejour = QStringLiteral("ADM002").rightJustified(20, u' ');
                       ancienne.TypeActiv = QStringLiteral("1");
                       FicheSM nouvelle = ancienne;
                       nouvelle.TypeActiv = QStringLiteral("2");
                       nouvelle.Um = QStringLiteral("U02 ");
                       nouvelle.IdMvt =
                           DossierProgramme::idMvt(2, nouvelle.Um, {}, {}, {}, {}, {}, {}, nouvelle.TypeActiv);
                       InterlocuteurTest i;
                       // The user agrees to the movements' dates going.
                       i.reponses = {Groupage::Interlocuteur::Reponse::Oui};
                       return CorrectionSejour(i, p.chaine()).ModifierSejourMvt(nouvelle, ancienne, p.mvtB, {}) ==
                              CorrectionSejour::Issue::Reussie;
                   }};
        QTest::newRow("import_patients") << Cas{
            Depart::Courante, [](P& p) {
                const QStringList lignes = lignesPatients();
                InterlocuteurTest i;
                Class4 service(i);
                service.Connexion(p.chaine());
                int iRet = 0;
                return reussit([&] { service.Importer(fichierDe(p, "pat.txt", lignes), iRet); }) && iRet == 1;
            }};
        QTest::newRow("import_correspondance")
            << Cas{Depart::Courante, [](P& p) {
                       const QStringList lignes = lignesCorrespondance();
                       Class6 service;
                       service.Connexion(p.chaine());
                       int iRet = 0;
                       return reussit([&] { service.Importer(fichierDe(p, "cor.txt", lignes), iRet); }) && iRet == 1;
                   }};
        // By stay: a new movement of stay 10 with two weeks, a week already stored left alone, the stay's type, a
        // week given twice (the second refused and named).
        QTest::newRow("import_resumes_fichier")
            << Cas{Depart::Courante,
                   [](P& p) {
                       using FormatsRHS::Dependance;
                       using FormatsRHS::TypeActiv;
                       QString fichier = fichierImport(
                           p, {ligneSejour10(QStringLiteral("032008")),
                               ligneSejour10(QStringLiteral("042008"), {{TypeActiv, QStringLiteral("5")}}),
                               ligneSejour10(QStringLiteral("042007")),
                               ligneSejour10(QStringLiteral("032008"), {{Dependance, QStringLiteral("111111")}})});
                       InterlocuteurTest i;
                       const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
                       return importReussi(r, 0, i) && r.raison == RaisonImport::Aucune;
                   },
                   kTablesImport};
        // By stay, a file that makes stay 2 (full time) a day-care stay: its two movements and their summaries take
        // keys without dates, its week of 2006 included, and the new week joins its unit's movement.
        QTest::newRow("import_resumes_type_change")
            << Cas{Depart::Courante,
                   [](P& p) {
                       using namespace FormatsRHS;
                       QString fichier = fichierImport(p, {LignesTest::groupee(Format::M04, QStringLiteral("032006"),
                                                                               {{IdSejour, QStringLiteral("2")},
                                                                                {Identifiant, QStringLiteral("ADM002")},
                                                                                {TypeActiv, QStringLiteral("2")},
                                                                                {Um, QStringLiteral("U01")}})});
                       InterlocuteurTest i;
                       const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
                       return importReussi(r, 0, i) && r.raison == RaisonImport::Aucune && r.stockes == 1;
                   },
                   kTablesImport};
        // By stay, a file that makes stay 2 (full time) a rehabilitation night stay: its movements lose their dates,
        // its week of 2006 takes the night type of before 2007, and the new week of 2007 is stored.
        QTest::newRow("import_semaines_retypees") << Cas{
            Depart::Courante,
            [](P& p) {
                using namespace FormatsRHS;
                QString fichier = fichierImport(p, {LignesTest::groupee(Format::M04, QStringLiteral("032007"),
                                                                        {{IdSejour, QStringLiteral("2")},
                                                                         {Identifiant, QStringLiteral("ADM002")},
                                                                         {TypeActiv, QStringLiteral("7")},
                                                                         {Um, QStringLiteral("U01")}})});
                InterlocuteurTest i;
                const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
                if (!importReussi(r, 0, i) || r.code != 0)
                    return false;
                const Pannes::Pause pause;
                const Base::Connexion c(p.base);
                return r.stockes == 1 && r.sejoursChanges == 1 &&
                       c.valeur(QStringLiteral("SELECT TypeActiv FROM RHS WHERE NumSem = '022006' AND IdMvt LIKE "
                                               "'      2%'"))
                               .toString() == QLatin1String("3");
            },
            kTablesImport};
        // The entry form's summary saved as new for the patient stored by the card: a new stay and movement.
        QTest::newRow("import_resume_nouveau")
            << Cas{Depart::Courante,
                   [](P& p) {
                       using namespace FormatsRHS;
                       return entreeFormulaire(p,
                                               LignesTest::groupee(Format::M04, QStringLiteral("032008"),
                                                                   {{IdSejour, QStringLiteral("12")},
                                                                    {Identifiant, kPatientFiche},
                                                                    {DateN, QStringLiteral("02022002")},
                                                                    {Sexe, QStringLiteral("2")}}),
                                               1, QStringLiteral("2008"), QStringLiteral("ADM12").rightJustified(20));
                   },
                   kTablesImport};
        // The same for a new stay whose number the card's patient took meanwhile with another stay: stored under the
        // next free number.
        QTest::newRow("import_resume_sejour_pris") << Cas{
            Depart::Courante,
            [](P& p) {
                using namespace FormatsRHS;
                return entreeFormulaire(p,
                                        LignesTest::groupee(Format::M04, QStringLiteral("032008"),
                                                            {{IdSejour, QStringLiteral("7")},
                                                             {Identifiant, kPatientFiche},
                                                             {DateN, QStringLiteral("02022002")},
                                                             {Sexe, QStringLiteral("2")}}),
                                        1, QStringLiteral("2008"), QStringLiteral("ADM8").rightJustified(20), true);
            },
            kTablesImport};
        // The entry form's correction of the summary of week 04/2007 of stay 10's last movement.
        QTest::newRow("import_correction_resume") << Cas{
            Depart::Courante,
            [](P& p) {
                using namespace FormatsRHS;
                return entreeFormulaire(p,
                                        ligneSejour10(QStringLiteral("042007"), {{Um, QStringLiteral("U04")},
                                                                                 {DateEnt, QStringLiteral("05012007")},
                                                                                 {ModeEnt, QStringLiteral("7")},
                                                                                 {Provenance, QStringLiteral("3")},
                                                                                 {DateSor, QStringLiteral("31012007")},
                                                                                 {ModeSor, QStringLiteral("8")},
                                                                                 {Destination, QStringLiteral("4")},
                                                                                 {Jours, QStringLiteral("1110000")}}),
                                        2, QStringLiteral("2007"), QStringLiteral("ADM10"));
            },
            kTablesImport};
        // The merge loaders on the same files.
        QTest::newRow("chargeur_patients")
            << Cas{Depart::Courante, [](P& p) { return chargeur(p, Chargeur::Sorte::Patients, lignesPatients()); }};
        QTest::newRow("chargeur_sejours") << Cas{
            Depart::Courante, [](P& p) { return chargeur(p, Chargeur::Sorte::Sejours, lignesCorrespondance()); }};
    }
    void operation()
    {
        QFETCH(Cas, cas);
        for (const Pannes::Mode mode : {Pannes::Mode::Instruction, Pannes::Mode::Validation}) {
            // The faults the operation told as a notice and got past, with what it left.
            QList<std::pair<QString, QStringList>> passees;
            for (int n = 1;; ++n) {
                DossierProgramme p;
                preparer(p, cas.depart);
                const QStringList fichiers{p.base, p.cim};
                const QStringList avant = Pannes::contenu(fichiers, cas.travail);
                Avis::effacer();
                Pannes::armer(mode, n);
                const bool reussie = cas.operation(p);
                const bool panne = Pannes::desarmer();
                const QStringList apres = Pannes::contenu(fichiers, cas.travail);
                if (!panne) {
                    // Past its last statement or commit: the operation does its work.
                    QVERIFY2(reussie, qPrintable(QStringLiteral("sans panne, n = %1").arg(n)));
                    QVERIFY(apres != avant);
                    QVERIFY(n > 1);
                    // The recoding's statements have nothing to change in these rows: getting past one that
                    // failed still does the whole work.
                    for (const auto& [ou, contenu] : passees)
                        QVERIFY2(contenu == QStringList(apres).replaceInStrings(p.racine(), QStringLiteral("<P>")),
                                 qPrintable(ou));
                    break;
                }
                const QString ou = QStringLiteral("%1 %2")
                                       .arg(mode == Pannes::Mode::Instruction ? "instruction" : "validation")
                                       .arg(n);
                // The recoding of an import's rows tells each failed statement ("Maj2") and goes on.
                const auto recodage = [](const Avis::Message& m) { return m.titre == QLatin1String("Maj2"); };
                if (reussie && !Avis::vus().empty() &&
                    std::all_of(Avis::vus().cbegin(), Avis::vus().cend(), recodage)) {
                    passees.append({ou, QStringList(apres).replaceInStrings(p.racine(), QStringLiteral("<P>"))});
                    continue;
                }
                QVERIFY2(!reussie, qPrintable(ou));
                for (qsizetype i = 0; i < std::max(avant.size(), apres.size()); ++i)
                    QVERIFY2(i < avant.size() && i < apres.size() && avant[i] == apres[i],
                             qPrintable(ou + QStringLiteral(" : ") + avant.value(i) + QStringLiteral(" / ") +
                                        apres.value(i)));
            }
        }
    }

    // Each file the program replaces, written on a disk that takes only its first bytes (none, one, two, four…, up to
    // the whole file, which is under 4 KB): the older file stays whole and nothing is left beside it, and a failure
    // that the operation tells names the file; the whole new file once the disk takes it.
    void remplacement_fichiers_data()
    {
        QTest::addColumn<Remplacement>("remplacement");
        using P = DossierProgramme;
        QTest::newRow("parametres") << Remplacement{"Vantor.ini", [](P& p) {
                                                        return Module6::EcrireIni(p.ini, QStringLiteral("Fichiers"),
                                                                                  QStringLiteral("Export"),
                                                                                  p.chemin(QStringLiteral("Autre")))
                                                                   ? QString()
                                                                   : QStringLiteral("?");
                                                    }};
        QTest::newRow("export_rhs") << Remplacement{"Export.txt",
                                                    [](P& p) {
                                                        InterlocuteurTest i;
                                                        Class1 service(i);
                                                        service.ConnAdo(p.chaine());
                                                        qint32 n = 0;
                                                        ExportRHS::NonExportes laisses;
                                                        return dit([&] {
                                                            service.Exporter(QStringLiteral("Export.txt"), p.racine(),
                                                                             n, {}, {}, 4, 0, laisses);
                                                        });
                                                    },
                                                    [](P& p) {
                                                        p.completerResumes();
                                                        p.cx->executer(QStringLiteral("UPDATE RHS SET NbActes = 3"));
                                                    }};
        QTest::newRow("export_patients") << Remplacement{
            "Patients.txt", [](P& p) {
                InterlocuteurTest i;
                Class4 service(i);
                service.Connexion(p.chaine());
                int iRet = 0;
                return dit([&] { service.Exporter(QStringLiteral("Patients.txt"), p.racine(), iRet); });
            }};
        QTest::newRow("requetes") << Remplacement{
            "Requetes.sql", [](P& p) {
                return dit([&] {
                    Requetes::EnregistrerRequete(p.chemin(QStringLiteral("Requetes.sql")), QStringLiteral("patients"),
                                                 QStringLiteral("SELECT * FROM PATIENT"));
                });
            }};
        QTest::newRow("resultat_csv") << Remplacement{"Resultat.csv", [](P& p) {
                                                          return dit([&] {
                                                              Requetes r;
                                                              r.ouvrir(p.chaine());
                                                              (void)r.exporter(QStringLiteral("SELECT * FROM PATIENT"))
                                                                  .ecrire(p.chemin(QStringLiteral("Resultat.csv")));
                                                          });
                                                      }};
    }
    void remplacement_fichiers()
    {
        QFETCH(Remplacement, remplacement);
        // The whole file, as a disk without limit takes it; the program folder's path stands as "<P>".
        const auto prepare = [&remplacement](DossierProgramme& p) {
            preparer(p, Depart::Courante);
            const QString fichier = p.chemin(QLatin1String(remplacement.fichier));
            if (!QFileInfo::exists(fichier))
                QVERIFY(OutilsTest::ecrireOctets(fichier, "[ancien]\r\nfichier\r\n"));
            p.ouvrirBase();
            if (remplacement.preparation)
                remplacement.preparation(p);
        };
        const auto lire = [&remplacement](const DossierProgramme& p) {
            return OutilsTest::lireOctets(p.chemin(QLatin1String(remplacement.fichier)))
                .replace(QFile::encodeName(p.racine()), "<P>");
        };
        QByteArray entier;
        {
            DossierProgramme p;
            prepare(p);
            QCOMPARE(remplacement.operation(p), QString());
            entier = lire(p);
        }
        QVERIFY(entier.size() < 4096);

        DossierProgramme p;
        // The database's journal files are there already and keep their size: only the file written can meet the
        // limit.
        prepare(p);
        const QByteArray avant = lire(p);
        const QStringList dossier = QDir(p.racine()).entryList(QDir::Files | QDir::Hidden);

        for (rlim_t n = 0;; n = n == 0 ? 1 : 2 * n) {
            QVERIFY(n < 8192);
            QString echec;
            {
                const LimiteTaille limite(n);
                QVERIFY(limite.posee());
                echec = remplacement.operation(p);
            }
            const QByteArray apres = lire(p);
            QCOMPARE(QDir(p.racine()).entryList(QDir::Files | QDir::Hidden), dossier);
            if (echec.isEmpty()) {
                QVERIFY2(apres == entier, qPrintable(QString::number(n)));
                break;
            }
            QVERIFY2(apres == avant, qPrintable(QString::number(n)));
            QVERIFY2(echec == QLatin1String("?") || echec.contains(QLatin1String(remplacement.fichier)),
                     qPrintable(echec));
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

        for (rlim_t n = 0;; ++n) {
            bool remplace = false;
            {
                const LimiteTaille limite(n);
                QVERIFY(limite.posee());
                remplace = Administrer::EnregistrerUtilisateurs(liste) == 1 && Administrer::RemplacerUtilisateurs();
            }
            if (remplace) {
                QVERIFY(n > 0);
                QVERIFY(OutilsTest::lireOctets(fichier) != avant);
                break;
            }
            QVERIFY2(OutilsTest::lireOctets(fichier) == avant, qPrintable(QString::number(n)));
            QCOMPARE(QDir(p.racine()).entryList(QDir::Files), QStringList{QFileInfo(fichier).fileName()});
        }
    }

    // The other rewrites of the users file, the login's conversion of an older password line and an addition after
    // a lone name line, under file size limits that cut them (each hashes a password, too slow for every byte: the
    // write they share is checked at every byte above): the file stays as it was with nothing beside it, and once
    // the limit is lifted it holds every account.
    void reecritures_utilisateurs_data()
    {
        QTest::addColumn<bool>("connexion");
        QTest::newRow("connexion_ligne_codee") << true;
        QTest::newRow("ajout_apres_un_nom_seul") << false;
    }
    void reecritures_utilisateurs()
    {
        QFETCH(bool, connexion);
        DossierProgramme p;
        const QString fichier = Administrer::fichierUtilisateurs();
        QBuffer b;
        QVERIFY(b.open(QIODevice::WriteOnly));
        QCOMPARE(Administrer::AjouterUtilisateur(QStringLiteral("ADMIN"), QStringLiteral("secret"), b), 1);
        QByteArray avant = b.data() + *Ansi::encoderLignes({Administrer::CoderTexte(QStringLiteral("Zoé")),
                                                            Administrer::CoderTexte(QStringLiteral("ancien"))});
        if (!connexion)
            avant += *Ansi::encoderLignes({Administrer::CoderTexte(QStringLiteral("seul"))});
        QVERIFY(OutilsTest::ecrireOctets(fichier, avant));

        rlimit limite{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limite), 0);
        const auto taille = static_cast<rlim_t>(avant.size());
        for (const rlim_t n : {rlim_t(0), rlim_t(1), taille / 2, taille, limite.rlim_max}) {
            InterlocuteurTest i;
            ComptesUtilisateurs comptes(i);
            if (!connexion)
                QVERIFY(comptes.Charger());
            int r = 0;
            {
                const LimiteTaille reduite(n);
                QVERIFY(reduite.posee());
                r = connexion ? Administrer::VerifierUtilisateur(QStringLiteral("zoé"), QStringLiteral("ANCIEN"))
                              : comptes.Ajouter(QStringLiteral("Paul"), QStringLiteral("nouveau"));
            }
            QCOMPARE(r, connexion ? 2 : (OutilsTest::lireOctets(fichier) == avant ? -1 : 1));
            QCOMPARE(QDir(p.racine()).entryList(QDir::Files), QStringList{QFileInfo(fichier).fileName()});
            if (n != limite.rlim_max) {
                QVERIFY2(OutilsTest::lireOctets(fichier) == avant, qPrintable(QString::number(n)));
                continue;
            }
            QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("secret")), 1);
            QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("zoé"), QStringLiteral("ancien")), 2);
            if (!connexion)
                QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("paul"), QStringLiteral("nouveau")), 2);
            QCOMPARE(Ansi::lireLignes(fichier)->size(), connexion ? 4 : 6);
            QVERIFY(OutilsTest::lireOctets(fichier).startsWith(b.data()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPannes)
#include "tst_Pannes.moc"
