#include "Ansi.h"
#include "BaseCatalogue.h"
#include "Class1.h"
#include "DossierProgramme.h"
#include "FauxGroupeur.h"
#include "FormatsRHS.h"
#include "OutilsTest.h"

#include <QTest>

using namespace FormatsRHS;

namespace {

const QString kFiness = QStringLiteral("123456789");

QString donnee(const QString& nom)
{
    return QStringLiteral(VANTOR_TEST_DATA "/export/") + nom;
}

// A main database with its establishment and one patient; each summary gets its own stay and movement unless
// it names one.
struct Base1
{
    DossierProgramme p;
    int prochainSejour = 1;

    Base1()
    {
        p.creerBase();
        p.ouvrirBase();
        p.cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Clinique', ?)"), {kFiness});
        p.patient(QStringLiteral("P0001"), QStringLiteral("MARTIN"), QStringLiteral("Paul"), QStringLiteral("02031940"),
                  1, QStringLiteral("75012"), 0);
    }

    // A stay of the patient with one movement; returns the movement's key.
    QString sejourEtMouvement(int sejour, const QString& um = QStringLiteral("U01"), int type = 1)
    {
        p.sejourDe(QStringLiteral("P0001"), sejour, type, QStringLiteral("ADM%1").arg(sejour));
        return p.mouvement(sejour, um, QStringLiteral("01012001"), QStringLiteral("8"), QStringLiteral("1"),
                           QStringLiteral("31122008"), QStringLiteral("8"), QString());
    }

    // A stored summary: the columns given over a complete default.
    void resume(const QString& idMvt, const QString& numSem, int catalogue, const QVariantMap& autres = {})
    {
        QVariantMap c = {{"IdMvt", idMvt},       {"NumSem", numSem},      {"Catalogue", catalogue},
                         {"Jours", "1111100"},   {"DateC", QVariant()},   {"CodeP", "A001"},
                         {"CodeM", "B002"},      {"CodeE", ""},           {"Diag1", "C003"},
                         {"Dependance", 123412}, {"FauteuilR", 2},        {"NbActes", 0},
                         {"Actes", " "},         {"Cmc", "01"},           {"Ghj", "123"},
                         {"CodeRet", "00"},      {"ZoneReservee", "   "}, {"TypeActiv", "1"}};
        for (int i = 2; i <= 20; ++i)
            c.insert(QStringLiteral("Diag%1").arg(i), QString(8, u' '));
        for (const char* t : {"TmpMeca", "TmpSenso", "TmpNeuro", "TmpCardio", "TmpNutri", "TmpUro", "TmpRein",
                              "TmpAdap", "TmpCollect", "TmpBilan", "TmpPhysio", "TmpBalneo"})
            c.insert(QLatin1String(t), 0);
        for (auto i = autres.begin(); i != autres.end(); ++i)
            c.insert(i.key(), i.value());
        QStringList marques;
        QVariantList valeurs;
        for (auto i = c.begin(); i != c.end(); ++i) {
            marques << QStringLiteral("?");
            valeurs << i.value();
        }
        p.cx->executer(QStringLiteral("INSERT INTO RHS (%1) VALUES (%2)").arg(c.keys().join(u','), marques.join(u',')),
                       valeurs);
    }

    // A summary of a new stay of its own.
    void resumeSeul(const QString& numSem, int catalogue, const QVariantMap& autres = {})
    {
        resume(sejourEtMouvement(prochainSejour++), numSem, catalogue, autres);
    }

    [[nodiscard]] QString fichier() const { return p.chemin(QStringLiteral("export.txt")); }

    // Exports through the service, as the file menu does; the count written (those left out in laisses).
    qint32 exporter(int choix, int groupage, const QString& deb = {}, const QString& fin = {})
    {
        Groupage::Interlocuteur interlocuteur;
        Class1 service(interlocuteur);
        service.ConnAdo(p.chaine());
        qint32 n = -1;
        service.Exporter(QStringLiteral("export.txt"), p.racine(), n, deb, fin, choix, groupage, laisses);
        return n;
    }
    ExportRHS::NonExportes laisses;

    [[nodiscard]] QStringList lignes() const
    {
        const QByteArray octets = OutilsTest::lireOctets(fichier());
        return Ansi::decouperLignes(Ansi::decoder(octets));
    }
    [[nodiscard]] bool table(const char* nom) const { return BaseCatalogue::tableExiste(*p.cx, QLatin1String(nom)); }
};

// The six summaries of the reference files: one per year and catalogue the choices tell apart.
void remplirReference(Base1& b)
{
    // 2001, CdAM, codes stored padded to eight, two acts, a date of completion and a grouping result.
    b.resumeSeul(QStringLiteral("102001"), 0,
                 {{"CodeP", "A001    "},
                  {"DateC", "12032001"},
                  {"NbActes", 2},
                  {"Actes", "DA01DA02"},
                  {"TmpMeca", 15},
                  {"TmpBalneo", 1200},
                  {"Cmc", "08"},
                  {"Ghj", "45"},
                  {"CodeRet", "1"}});
    // 2001, CCAM: one eight-character act.
    b.resumeSeul(QStringLiteral("112001"), 2, {{"NbActes", 1}, {"Actes", "DEMO0001"}, {"CodeRet", "  "}});
    // 2002, CdAM, activity type 2.
    b.resumeSeul(QStringLiteral("202002"), 0, {{"TypeActiv", "2"}, {"NbActes", 1}, {"Actes", "DA07"}});
    // 2005, CCAM, three acts.
    b.resumeSeul(QStringLiteral("302005"), 2,
                 {{"NbActes", 3}, {"Actes", "DEMO0001DEMO0002DEMO0003"}, {"Diag5", "Z999"}, {"TmpNeuro", 30}});
    // 2007, CCAM, twenty diagnoses.
    QVariantMap vingt = {{"NbActes", 1}, {"Actes", "DEMB0001"}, {"Cmc", "12"}, {"Ghj", "7"}, {"CodeRet", "12"}};
    for (int i = 1; i <= 20; ++i)
        vingt.insert(QStringLiteral("Diag%1").arg(i), QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')));
    b.resumeSeul(QStringLiteral("402007"), 2, vingt);
    // 2007, CdAM: goes out as M02.
    b.resumeSeul(QStringLiteral("412007"), 0, {{"Diag6", "D006"}});
}

} // namespace

class TestExportRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each choice, grouped and not, writes the reference file byte for byte, and every line reads back with
    // its week and its stay's number.
    void fichiersDeReference_data()
    {
        QTest::addColumn<int>("choix");
        QTest::addColumn<int>("groupage");
        for (int choix = 1; choix <= 5; ++choix)
            for (int groupage : {0, 1})
                QTest::newRow(
                    qPrintable(QStringLiteral("choix%1_%2").arg(choix).arg(groupage ? "nongroupe" : "groupe")))
                    << choix << groupage;
    }
    void fichiersDeReference()
    {
        QFETCH(int, choix);
        QFETCH(int, groupage);
        Base1 b;
        remplirReference(b);
        const qint32 n = b.exporter(choix, groupage);
        const QString nom = QStringLiteral("choix%1_%2.txt").arg(choix).arg(groupage ? "nongroupe" : "groupe");
        const QByteArray attendu = OutilsTest::lireOctets(donnee(nom));
        const QByteArray obtenu = OutilsTest::lireOctets(b.fichier());
        if (obtenu != attendu) {
            const QString copie = QDir::temp().filePath(nom);
            QVERIFY(OutilsTest::ecrireOctets(copie, obtenu));
            QFAIL(qPrintable(QStringLiteral("%1 differs from the reference; written to %2").arg(nom, copie)));
        }
        QCOMPARE(n, b.lignes().size());
        for (const QString& ligne : b.lignes()) {
            QString erreur;
            const std::optional<LigneLue> l = lire(ligne, &erreur);
            QVERIFY2(l, qPrintable(erreur));
            QCOMPARE(l->groupee(), groupage == 0);
            QCOMPARE(l->champ(Identifiant).trimmed().toString(),
                     QStringLiteral("ADM") + l->champ(IdSejour).trimmed().toString());
            QCOMPARE(l->champ(Finess).toString(), kFiness);
        }
    }

    // Which summaries a choice writes, and in which format.
    void selection_data()
    {
        QTest::addColumn<int>("choix");
        QTest::addColumn<QString>("numSem");
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<QString>("code"); // empty: not written
        QTest::newRow("1_2001_cdam") << 1 << "522001" << 0 << "M11";
        QTest::newRow("1_2001_ccam") << 1 << "522001" << 2 << "";
        QTest::newRow("1_2002_cdam") << 1 << "012002" << 0 << "";
        QTest::newRow("2_2002_cdam") << 2 << "012002" << 0 << "M12";
        QTest::newRow("2_2008_cdam") << 2 << "012008" << 0 << "M12";
        QTest::newRow("2_2001_cdam") << 2 << "522001" << 0 << "";
        QTest::newRow("2_2005_ccam") << 2 << "012005" << 1 << "";
        QTest::newRow("3_2002_ccam1") << 3 << "012002" << 1 << "M13";
        QTest::newRow("3_2006_ccam") << 3 << "522006" << 2 << "M13";
        QTest::newRow("3_2007_ccam") << 3 << "012007" << 2 << "";
        QTest::newRow("3_2001_ccam") << 3 << "522001" << 2 << "";
        QTest::newRow("3_2004_cdam") << 3 << "012004" << 0 << "";
        QTest::newRow("4_2001_cdam") << 4 << "522001" << 0 << "M11";
        QTest::newRow("4_2001_ccam") << 4 << "522001" << 2 << "M13";
        QTest::newRow("4_2003_cdam") << 4 << "012003" << 0 << "M12";
        QTest::newRow("4_2006_ccam") << 4 << "522006" << 2 << "M13";
        QTest::newRow("4_2007_cdam") << 4 << "012007" << 0 << "M12";
        QTest::newRow("4_2007_ccam") << 4 << "012007" << 2 << "M14";
        QTest::newRow("5_2007_ccam") << 5 << "012007" << 2 << "M14";
        QTest::newRow("5_2007_cdam") << 5 << "012007" << 0 << "";
        QTest::newRow("5_2006_ccam") << 5 << "522006" << 2 << "";
    }
    void selection()
    {
        QFETCH(int, choix);
        QFETCH(QString, numSem);
        QFETCH(int, catalogue);
        QFETCH(QString, code);
        Base1 b;
        b.resumeSeul(numSem, catalogue);
        const qint32 n = b.exporter(choix, 0);
        if (code.isEmpty()) {
            QCOMPARE(n, 0);
            QVERIFY(!QFile::exists(b.fichier()));
            return;
        }
        QCOMPARE(n, 1);
        const QStringList lignes = b.lignes();
        QCOMPARE(lignes.size(), 1);
        QCOMPARE(lignes[0].mid(9, 3), code);
        QCOMPARE(lignes[0].mid(21, 3), QStringLiteral("M0") + code.right(1));
        QCOMPARE(lignes[0].mid(86, 6), numSem);
    }

    // The head of a grouped line and the act count, from what is stored.
    void valeurs_data()
    {
        QTest::addColumn<QVariantMap>("stocke");
        QTest::addColumn<QString>("entete");
        QTest::addColumn<QString>("fin"); // the line from its act count on
        QTest::newRow("sans_resultat") << QVariantMap{{"Cmc", "03"}, {"Ghj", "456"}, {"CodeRet", "  "}}
                                       << "049999999M14"
                                       << "00";
        QTest::newRow("resultat_nul") << QVariantMap{{"Cmc", QVariant()}, {"Ghj", QVariant()}, {"CodeRet", QVariant()}}
                                      << "049999999M14"
                                      << "00";
        QTest::newRow("ghj_45") << QVariantMap{{"Cmc", "08"}, {"Ghj", "45"}, {"CodeRet", "1"}} << "040804501M14"
                                << "00";
        QTest::newRow("trois_actes") << QVariantMap{{"NbActes", 3}, {"Actes", "DEMO0001DEMO0002DEMO3"}}
                                     << "040112300M14"
                                     << "03DEMO0001DEMO0002DEMO3   ";
        QTest::newRow("actes_sans_nombre") << QVariantMap{{"NbActes", 0}, {"Actes", " "}} << "040112300M14"
                                           << "00";
        QTest::newRow("nombre_nul") << QVariantMap{{"NbActes", QVariant()}, {"Actes", QVariant()}} << "040112300M14"
                                    << "00";
    }
    void valeurs()
    {
        QFETCH(QVariantMap, stocke);
        QFETCH(QString, entete);
        QFETCH(QString, fin);
        Base1 b;
        b.resumeSeul(QStringLiteral("102008"), 2, stocke);
        QCOMPARE(b.exporter(4, 0), 1);
        const QString ligne = b.lignes().value(0);
        QCOMPARE(ligne.left(12), entete);
        QCOMPARE(ligne.mid(12 + 341), fin);
    }

    // A range of weeks across a year's end selects by year then week, both bounds included; other choices add
    // their own condition.
    void plage()
    {
        Base1 b;
        for (const char* s : {"492002", "502002", "522002", "012003", "032003", "042003", "512001"})
            b.resumeSeul(QLatin1String(s), 0);
        QCOMPARE(b.exporter(4, 1, QStringLiteral("200250"), QStringLiteral("200303")), 4);
        QStringList semaines;
        for (const QString& l : b.lignes())
            semaines << l.mid(74, 6);
        QCOMPARE(semaines, QStringList({"502002", "522002", "012003", "032003"}));
        QCOMPARE(b.exporter(2, 1, QStringLiteral("200250"), QStringLiteral("200303")), 4);
        QCOMPARE(b.exporter(1, 1, QStringLiteral("200150"), QStringLiteral("200303")), 1);
        // One bound alone restricts nothing.
        QCOMPARE(b.exporter(4, 1, QStringLiteral("200250"), QString()), 7);
    }

    // Lines follow the stay, the unit, then the week as text: week 01 of 2008 before week 52 of 2007.
    void ordre()
    {
        Base1 b;
        const QString u2 = b.sejourEtMouvement(12, QStringLiteral("U02"));
        const QString u1 = b.p.mouvement(12, QStringLiteral("U01"), QStringLiteral("01012007"), QStringLiteral("8"),
                                         QStringLiteral("1"), QString(), QString(), QString());
        const QString autre = b.sejourEtMouvement(3);
        b.resume(u2, QStringLiteral("522007"), 2);
        b.resume(u1, QStringLiteral("522007"), 2);
        b.resume(u1, QStringLiteral("012008"), 2);
        b.resume(autre, QStringLiteral("022008"), 2);
        QCOMPARE(b.exporter(4, 1), 4);
        QStringList cles;
        for (const QString& l : b.lignes())
            cles << l.mid(12, 7) + u'|' + l.mid(87, 4) + u'|' + l.mid(74, 6);
        QCOMPARE(cles, QStringList({"      3|U01 |022008", "     12|U01 |012008", "     12|U01 |522007",
                                    "     12|U02 |522007"}));
    }

    // A summary whose movement, stay or patient is missing, or a database without establishment, writes
    // nothing.
    void orphelins()
    {
        Base1 b;
        b.resume(QStringLiteral("sans mouvement"), QStringLiteral("012007"), 2);
        const QString sansSejour =
            b.p.mouvement(40, QStringLiteral("U01"), QStringLiteral("01012007"), QStringLiteral("8"),
                          QStringLiteral("1"), QString(), QString(), QString());
        b.resume(sansSejour, QStringLiteral("022007"), 2);
        b.p.sejourDe(QStringLiteral("P9999"), 41, 1, QStringLiteral("ADM41"));
        const QString sansPatient =
            b.p.mouvement(41, QStringLiteral("U01"), QStringLiteral("01012007"), QStringLiteral("8"),
                          QStringLiteral("1"), QString(), QString(), QString());
        b.resume(sansPatient, QStringLiteral("032007"), 2);
        b.resumeSeul(QStringLiteral("042007"), 2);
        QCOMPARE(b.exporter(4, 0), 1);
        QCOMPARE(b.lignes().value(0).mid(12 + 74, 6), QStringLiteral("042007"));

        // A second establishment row does not write a summary twice; without one nothing goes out.
        b.p.cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Autre', '999999999')"));
        QCOMPARE(b.exporter(4, 0), 1);
        QCOMPARE(b.lignes().value(0).left(9 + 12).mid(12), kFiness);
        b.p.cx->executer(QStringLiteral("DELETE FROM ETABLISSEMENT"));
        QCOMPARE(b.exporter(4, 0), 0);
    }

    // Nothing selected: no file (an older one removed), 0 lines, Table1 kept only with a first week. The work
    // tables of other operations go.
    void rienDeSelectionne_data()
    {
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<bool>("table1");
        QTest::newRow("toute_la_base") << QString() << QString() << false;
        QTest::newRow("periode") << "200101"
                                 << "200152" << true;
    }
    void rienDeSelectionne()
    {
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(bool, table1);
        Base1 b;
        b.resumeSeul(QStringLiteral("012007"), 2);
        b.p.cx->executer(QStringLiteral("CREATE TABLE Table2 (Ligne TEXT)"));
        b.p.cx->executer(QStringLiteral("CREATE TABLE Table3 (F1 TEXT)"));
        QVERIFY(OutilsTest::ecrireOctets(b.fichier(), "ancien\r\n"));
        QCOMPARE(b.exporter(1, 0, debut, fin), 0);
        QVERIFY(!QFile::exists(b.fichier()));
        QCOMPARE(b.table("Table1"), table1);
        QVERIFY(!b.table("Table2"));
        QVERIFY(!b.table("Table3"));
    }

    // After a period's export Table1 holds what its companion files read: the stay, its administrative number
    // and the week of every line written.
    void table1Gardee()
    {
        Base1 b;
        b.resumeSeul(QStringLiteral("102007"), 2);
        b.resumeSeul(QStringLiteral("112007"), 2);
        QCOMPARE(b.exporter(5, 0, QStringLiteral("200701"), QStringLiteral("200752")), 2);
        QSqlQuery q =
            b.p.cx->executer(QStringLiteral("SELECT IdSejour, NumAdminSejour, NumSem FROM Table1 ORDER BY NumSem"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("      1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("ADM1").rightJustified(20, u' '));
        QCOMPARE(q.value(2).toString(), QStringLiteral("102007"));
        QVERIFY(q.next());
        QVERIFY(!q.next());
    }

    // A summary whose line cannot be written is left out, named with its field and what mends it; the export goes
    // on, and the file holds every other summary as it would without it.
    void refus_data()
    {
        QTest::addColumn<QVariantMap>("stocke");
        QTest::addColumn<int>("groupage");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("remede");
        const QString resume = QStringLiteral("corrigez ce RHS dans sa saisie, puis enregistrez-le");
        const QString type = QStringLiteral("changez le type d'activité du séjour, puis enregistrez de nouveau ce RHS");
        QTest::newRow("code_trop_long") << QVariantMap{{"CodeP", "A0011234X"}} << 1 << "CodeP" << resume;
        QTest::newRow("ghj_non_numerique") << QVariantMap{{"Ghj", "1A"}} << 0 << "Ghj" << resume;
        QTest::newRow("coderet_negatif") << QVariantMap{{"CodeRet", "-1"}} << 0 << "CodeRet" << resume;
        QTest::newRow("ghj_trop_grand") << QVariantMap{{"Ghj", "1234"}} << 0 << "Ghj" << resume;
        QTest::newRow("saut_de_ligne") << QVariantMap{{"Diag2", "A\nB"}} << 1 << "Diag2" << resume;
        QTest::newRow("actes_au_dela") << QVariantMap{{"NbActes", 1}, {"Actes", "DEMO0001DEMO0002"}} << 1 << "actes"
                                       << resume;
        QTest::newRow("onze_actes") << QVariantMap{{"NbActes", 11}, {"Actes", "DEMO0001"}} << 1 << "actes" << resume;
        QTest::newRow("caractere_hors_page")
            << QVariantMap{{"CodeE", QStringLiteral("Ж1")}} << 1 << "Ж"
            << "remplacez ce caractère là où il a été saisi (fiche du patient, du séjour ou RHS)";
        // A line the import would refuse is not written.
        QTest::newRow("type_activite_nul") << QVariantMap{{"TypeActiv", QVariant()}} << 1 << "type d'activité" << type;
        QTest::newRow("jours_nuls") << QVariantMap{{"Jours", QVariant()}} << 0 << "jours de présence" << resume;
        QTest::newRow("semaine_inexistante") << QVariantMap{{"NumSem", "532007"}} << 1 << "semaine « 532007 »"
                                             << "supprimez ce RHS, puis saisissez-le de nouveau sur sa semaine";
        QTest::newRow("type_activite_inconnu")
            << QVariantMap{{"TypeActiv", "9"}} << 1 << "type d'activité « 9 » inconnu" << type;
        QTest::newRow("type_6_en_2005") << QVariantMap{{"TypeActiv", "6"}, {"NumSem", "102005"}} << 0
                                        << "n'existe pas avant 2007" << type;
        // The type is judged first: it is mended on the stay, whatever else the summary holds.
        QTest::newRow("type_inconnu_et_jours")
            << QVariantMap{{"TypeActiv", "0"}, {"Jours", "11"}} << 0 << "type d'activité « 0 » inconnu" << type;
    }
    void refus()
    {
        QFETCH(QVariantMap, stocke);
        QFETCH(int, groupage);
        QFETCH(QString, champ);
        QFETCH(QString, remede);
        Base1 b;
        b.resumeSeul(QStringLiteral("012008"), 2);
        b.resumeSeul(QStringLiteral("012008"), 2, {{"TypeActiv", "2"}});
        b.resumeSeul(QStringLiteral("022008"), 2, stocke);
        QVERIFY(OutilsTest::ecrireOctets(b.fichier(), "ancien\r\n"));
        QCOMPARE(b.exporter(4, groupage), 2);
        QCOMPARE(b.laisses.size(), std::size_t(1));
        const ExportRHS::NonExporte& n = b.laisses.front();
        QCOMPARE(n.sejour, QStringLiteral("3"));
        QCOMPARE(n.patient, QStringLiteral("P0001"));
        QCOMPARE(n.um, QStringLiteral("U01"));
        QCOMPARE(n.semaine, stocke.value(QStringLiteral("NumSem"), QStringLiteral("022008")).toString());
        QVERIFY2(n.motif.contains(champ), qPrintable(n.motif));
        QCOMPARE(n.remede, remede);
        const QByteArray ecrit = OutilsTest::lireOctets(b.fichier());

        // The same file as the base without that summary gives.
        b.p.cx->executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt LIKE '      3%'"));
        QCOMPARE(b.exporter(4, groupage), 2);
        QVERIFY(b.laisses.empty());
        QCOMPARE(ecrit, OutilsTest::lireOctets(b.fichier()));
    }

    // One run names every summary it cannot write, from several stays and for several reasons, in the order of the
    // file; the file holds all the others byte for byte as a base without them gives it, and Table1 of a period keeps
    // only what went out.
    void tousNommesEnUneFois_data()
    {
        QTest::addColumn<QString>("debut");
        QTest::newRow("toute_la_base") << QString();
        QTest::newRow("periode") << "200501";
    }
    void tousNommesEnUneFois()
    {
        QFETCH(QString, debut);
        const QString fin = debut.isEmpty() ? QString() : QStringLiteral("200852");
        Base1 b;
        // Stay 1 lost its movement's dates to a re-typing, its weeks still typed 1; stay 2 holds a week typed 5
        // under a movement without dates beside a good one; stay 3 a week of an unknown type; stay 4 a type 6 in
        // 2005; stay 5 a grouping result that is not a number; stays 6 and 7 are whole.
        b.p.sejourDe(QStringLiteral("P0001"), 1, 3, QStringLiteral("ADM1"));
        const QString sansDates = b.p.mouvementSansDates(1, QStringLiteral("U01 "));
        b.resume(sansDates, QStringLiteral("162005"), 2);
        b.resume(sansDates, QStringLiteral("172005"), 2);
        const QString bon2 = b.sejourEtMouvement(2, QStringLiteral("U01"), 5);
        b.resume(bon2, QStringLiteral("032008"), 2, {{"TypeActiv", "5"}});
        const QString sansDates2 = b.p.mouvementSansDates(2, QStringLiteral("U02 "));
        b.resume(sansDates2, QStringLiteral("042008"), 2, {{"TypeActiv", "5"}});
        b.resume(b.sejourEtMouvement(3), QStringLiteral("102006"), 2, {{"TypeActiv", "9"}});
        b.resume(b.sejourEtMouvement(4, QStringLiteral("U01"), 6), QStringLiteral("102005"), 2, {{"TypeActiv", "6"}});
        b.resume(b.sejourEtMouvement(5), QStringLiteral("202007"), 2, {{"Ghj", "1A"}});
        b.resume(b.sejourEtMouvement(6), QStringLiteral("202007"), 2);
        b.resume(b.sejourEtMouvement(7), QStringLiteral("012006"), 0);

        QCOMPARE(b.exporter(4, 0, debut, fin), 3);
        const QString date = QStringLiteral("donnez la date d'entrée du mouvement sur la fiche du séjour");
        const QString type = QStringLiteral("changez le type d'activité du séjour, puis enregistrez de nouveau ce RHS");
        QStringList nommes;
        for (const ExportRHS::NonExporte& n : b.laisses)
            nommes << QStringList{n.sejour, n.patient, n.um, n.semaine, n.remede}.join(u'|');
        QCOMPARE(nommes,
                 (QStringList{"1|P0001|U01|162005|" + date, "1|P0001|U01|172005|" + date, "2|P0001|U02|042008|" + date,
                              "3|P0001|U01|102006|" + type, "4|P0001|U01|102005|" + type,
                              "5|P0001|U01|202007|corrigez ce RHS dans sa saisie, puis enregistrez-le"}));
        QCOMPARE(b.laisses[0].motif, QStringLiteral("type d'activité « 1 » sans date d'entrée du mouvement : les types "
                                                    "1 et 5 la portent."));
        const QByteArray ecrit = OutilsTest::lireOctets(b.fichier());
        if (!debut.isEmpty()) {
            QCOMPARE(b.p.cx
                         ->valeur(QStringLiteral("SELECT group_concat(trim(IdSejour) || '/' || NumSem, ' ') FROM "
                                                 "(SELECT * FROM Table1 ORDER BY IdSejour, NumSem)"))
                         .toString(),
                     QStringLiteral("2/032008 6/202007 7/012006"));
        }

        b.p.cx->executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt IN (?, ?) OR substr(IdMvt, 1, 7) IN (?, ?, ?)"),
                         {sansDates, sansDates2, DossierProgramme::sejour(3), DossierProgramme::sejour(4),
                          DossierProgramme::sejour(5)});
        QCOMPARE(b.exporter(4, 0, debut, fin), 3);
        QVERIFY(b.laisses.empty());
        QCOMPARE(ecrit, OutilsTest::lireOctets(b.fichier()));
    }

    // The listing the user keeps: the file, each summary left out with why and what to do, the two counts; the
    // closing message counts both and the listing is opened. A run that leaves none out says the count alone.
    void conclusion()
    {
        Base1 b;
        QVERIFY(QDir().mkpath(b.p.temp()));
        b.resumeSeul(QStringLiteral("012008"), 2);
        b.resumeSeul(QStringLiteral("022008"), 2, {{"TypeActiv", "9"}});
        ExportRHS::Bilan bilan;
        bilan.ecrits = b.exporter(4, 0);
        bilan.nonExportes = b.laisses;
        InterlocuteurTest i;
        ExportRHS::conclure(i, b.fichier(), bilan);
        const QString liste = b.p.temp() + QStringLiteral("/Export_RHS.err");
        QCOMPARE(ExportRHS::cheminListe(), liste);
        QCOMPARE(i.messages.size(), std::size_t(1));
        QCOMPARE(i.messages[0].texte,
                 QStringLiteral("1 RHS écrit dans\r\n\r\n%1\r\n\r\n1 RHS non exporté(s), absent(s) de ce fichier : "
                                "voir la liste des RHS non exportés (%2).")
                     .arg(b.fichier(), liste));
        QCOMPARE(i.messages[0].icone, Groupage::Interlocuteur::Icone::Exclamation);
        QCOMPARE(i.ouvertures, QStringList(liste + QStringLiteral(".txt")));
        QCOMPARE(Ansi::decouperLignes(Ansi::decoder(OutilsTest::lireOctets(liste + QStringLiteral(".txt")))),
                 (QStringList{"[RHS non exportés]", "Fichier=" + b.fichier(),
                              "Séjour 2 (patient P0001), unité U01, semaine 022008 : type d'activité « 9 » inconnu : "
                              "les types vont de 1 à 8. À faire : changez le type d'activité du séjour, puis "
                              "enregistrez de nouveau ce RHS.",
                              "Total_RHS_Ecrits=1", "Total_RHS_Non_Exportes=1"}));

        InterlocuteurTest j;
        ExportRHS::conclure(j, b.fichier(), {1, {}});
        QCOMPARE(j.textes(), QStringList(QStringLiteral("1 RHS écrit dans\r\n\r\n") + b.fichier()));
        QCOMPARE(j.messages[0].icone, Groupage::Interlocuteur::Icone::Information);
        QVERIFY(j.ouvertures.isEmpty());
    }

    // A summary left out for a character Windows-1252 lacks, exported to a folder whose name holds another: the
    // listing is written all the same, each such character named by its code, and the message sends the user to it.
    void listeCaracteresHorsPage()
    {
        Base1 b;
        QVERIFY(QDir().mkpath(b.p.temp()));
        b.resumeSeul(QStringLiteral("012008"), 2);
        b.resumeSeul(QStringLiteral("022008"), 2, {{"CodeE", QStringLiteral("Ж1")}});
        ExportRHS::Bilan bilan;
        bilan.ecrits = b.exporter(4, 0);
        bilan.nonExportes = b.laisses;
        const QString fichier = b.p.chemin(QStringLiteral("Łódź/export.txt"));
        InterlocuteurTest i;
        ExportRHS::conclure(i, fichier, bilan);
        const QString liste = b.p.temp() + QStringLiteral("/Export_RHS.err");
        QCOMPARE(i.textes(),
                 QStringList(QStringLiteral("1 RHS écrit dans\r\n\r\n%1\r\n\r\n1 RHS non exporté(s), absent(s) "
                                            "de ce fichier : voir la liste des RHS non exportés (%2).")
                                 .arg(fichier, liste)));
        QCOMPARE(i.ouvertures, QStringList(liste + QStringLiteral(".txt")));
        const QStringList lignes = Ansi::decouperLignes(Ansi::decoder(OutilsTest::lireOctets(liste)));
        QCOMPARE(lignes.value(1), QStringLiteral("Fichier=") + b.p.chemin(QStringLiteral("U+0141ódU+017A/export.txt")));
        QCOMPARE(lignes.value(2), QStringLiteral("Séjour 2 (patient P0001), unité U01, semaine 022008 : le caractère "
                                                 "« U+0416 » ne peut pas être écrit dans le fichier. À faire : "
                                                 "remplacez ce caractère là où il a été saisi (fiche du patient, du "
                                                 "séjour ou RHS)."));
    }

    // A summary of type 1 or 5 goes out with its movement's entry date: one whose movement has none (its stay
    // re-typed, its dates gone) is left out, named with that remedy; a type without dates goes out without them.
    void sansDateEntree_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("type_1") << "1" << true;
        QTest::newRow("type_5") << "5" << true;
        QTest::newRow("type_2") << "2" << false;
        QTest::newRow("type_8") << "8" << false;
    }
    void sansDateEntree()
    {
        QFETCH(QString, type);
        QFETCH(bool, refuse);
        Base1 b;
        b.p.sejourDe(QStringLiteral("P0001"), 1, 2, QStringLiteral("ADM1"));
        const QString cle = b.p.mouvementSansDates(1, QStringLiteral("U01 "));
        b.resume(cle, QStringLiteral("022008"), 2, {{"TypeActiv", type}});
        QCOMPARE(b.exporter(4, 0), qint32(refuse ? 0 : 1));
        QCOMPARE(QFileInfo::exists(b.fichier()), !refuse);
        QCOMPARE(b.laisses.size(), std::size_t(refuse ? 1 : 0));
        if (refuse) {
            QCOMPARE(b.laisses[0].motif, QStringLiteral("type d'activité « %1 » sans date d'entrée du mouvement : les "
                                                        "types 1 et 5 la portent.")
                                             .arg(type));
            QCOMPARE(b.laisses[0].remede,
                     QStringLiteral("donnez la date d'entrée du mouvement sur la fiche du séjour"));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportRHS)
#include "tst_ExportRHS.moc"
