#include "Avis.h"
#include "Base.h"
#include "Erreur.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "LigneRHS.h"

#include "DossierProgramme.h"
#include <QDir>
#include <QFile>
#include <QTest>

using namespace FormatsRHS;

namespace {

// Field texts at the positions the line layouts give (1-based), checked on the line itself.
using Attendus = QList<QPair<int, QString>>;

FicheSM ficheSM()
{
    FicheSM sm;
    sm.TypeActiv = "9";
    sm.IdSejour = "     42";
    sm.Um = "U1  ";
    sm.DateEnt = "02012006";
    sm.ModeEnt = "8";
    sm.Provenance = "";
    sm.DateSor = "";
    sm.ModeSor = "";
    sm.Destination = "";
    return sm;
}

// A summary of the week of 09/01/2006 (week 02 of 2006), CdAM, two acts of four characters.
FicheRHS ficheRHS()
{
    FicheRHS r;
    r.Catalogue = "0";
    r.Lundi = "09/01/2006";
    const int jours[] = {1, 1, 1, 1, 1, 0, 0};
    for (int i = 1; i <= 7; ++i)
        r.Jours[i] = static_cast<std::uint8_t>(jours[i - 1]);
    r.DateC = "05/01/2006";
    r.Code[1] = "A01 ";
    r.Code[2] = " B02";
    r.Code[3] = "C03";
    r.Diag[1] = "D1";
    r.Diag[2] = "D2 ";
    for (int i = 1; i <= 12; ++i)
        r.Tmp[i] = static_cast<std::int16_t>(10 * i);
    const int dep[] = {1, 2, 3, 4, 1, 2};
    for (int i = 1; i <= 6; ++i)
        r.Dependance[i] = static_cast<std::uint8_t>(dep[i - 1]);
    r.FauteuilR = 2;
    r.NbActes = 2;
    r.Actes[1] = "AB12";
    r.Actes[2] = "CD34";
    return r;
}

QString temps()
{
    QString s;
    for (int i = 1; i <= 12; ++i)
        s += QString::number(10 * i).rightJustified(4);
    return s;
}

} // namespace

class TstLigneRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ligneDeReference();
    void lignes_data();
    void lignes();
    void dossierTables_data();
    void dossierTables();
    void dossierTablesNonEcrit();
    void refus_data();
    void refus();
    void acteTropLongSansRecepteur();
    void allerRetourGroupee();
    void nomCatalogue();

private:
    QString construire(FicheRHS& r, FicheSM& sm, const QString& type = "2");
    std::unique_ptr<DossierProgramme> m_programme;
    QString m_ini;
    QString m_base;
    QStringList m_messages;
};

void TstLigneRHS::init()
{
    m_programme = std::make_unique<DossierProgramme>();
    m_ini = m_programme->chemin("Vantor.ini");
    m_base = m_programme->chemin("Bdio.mdb");
    Base::creerFichierBase(m_base);
    QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "123456789"));
    const Base::Connexion c(m_base);
    c.executer("CREATE TABLE PATIENT (IdPat TEXT COLLATE NOCASE, DateN TEXT, Sexe TEXT, CodeGeo TEXT)");
    c.executer("INSERT INTO PATIENT VALUES (?, ?, ?, ?)",
               {QString("P001").leftJustified(20), "15031950", "2", "75001"});
    c.executer("INSERT INTO PATIENT VALUES (?, ?, ?, ?)", {QString("P002").leftJustified(20), "", "1", "75001"});
    m_messages.clear();
}

void TstLigneRHS::cleanup()
{
    m_programme.reset();
}

QString TstLigneRHS::construire(FicheRHS& r, FicheSM& sm, const QString& type)
{
    return Module6::ConstruireLigneRHS(Base::chaineConnexion(m_base), r, sm, QString("P001").leftJustified(20), type,
                                       r.Lundi.right(4), [this](const QString& m) { m_messages << m; });
}

// The whole line of one summary, written out field by field.
void TstLigneRHS::ligneDeReference()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    const QString attendu = QString("123456789") + "M02" + "     42" + "2" + QString("P001").leftJustified(20) +
                            "15031950" + "2" + "75001" + QString(20, ' ') + "022006" + "1111100" + "U1  " + "05012006" +
                            "A01     " + "B02     " + "C03     " + "D1      " + "D2      " + QString(24, ' ') +
                            "123412" + "2" + temps() + "02" + "AB12" + "CD34";
    QCOMPARE(construire(r, sm), attendu);
    QCOMPARE(sm.TypeActiv, QString("2"));
    QVERIFY(m_messages.isEmpty());
}

void TstLigneRHS::lignes_data()
{
    QTest::addColumn<QString>("lundi");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("actes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("longueur");
    QTest::addColumn<Attendus>("attendus");

    QTest::newRow("m02_2006_cdam_deux_actes") << "09/01/2006"
                                              << "0" << QStringList{"AB12", "CD34"} << "2" << 228
                                              << Attendus{{10, "M02"}, {219, "02"}, {221, "AB12"}, {225, "CD34"}};
    QTest::newRow("m03_2006_ccam_un_acte_complete")
        << "09/01/2006"
        << "2" << QStringList{"AB12"} << "2" << 228 << Attendus{{10, "M03"}, {219, "01"}, {221, "AB12    "}};
    QTest::newRow("cdam_2005_acte_trop_long")
        << "10/01/2005"
        << "0" << QStringList{"ABCD1234"} << "2" << 220 << Attendus{{10, "M02"}, {219, "00"}};
    QTest::newRow("m04_2007_type_2_sans_mouvement")
        << "08/01/2007"
        << "2" << QStringList{"ABCD1234"} << "2" << 351
        << Attendus{{10, "M04"}, {55, QString(20, ' ')}, {75, "022007"}, {342, "01"}, {344, "ABCD1234"}};
    QTest::newRow("m04_2007_type_1_mouvement")
        << "08/01/2007"
        << "2" << QStringList{} << "1" << 343
        << Attendus{{55, "02012006"}, {63, "8"}, {64, " "}, {65, QString(8, ' ')}, {73, "  "}, {342, "00"}};
    QTest::newRow("m01_1999_codes_de_six")
        << "11/01/1999"
        << "0" << QStringList{"AB12", "CD34", "EF56"} << "2" << 216
        << Attendus{{10, "M01"},      {75, "021999"}, {100, "A01   B02   C03   D1    D2    "},
                    {148, "1234122"}, {203, "03"},    {205, "AB12CD34EF56"}};
    QTest::newRow("actes_non_coupes_codes_coupes")
        << "09/01/2006"
        << "0" << QStringList{"AB1 ", "", " CD3"} << "2" << 228
        << Attendus{{100, "A01     B02     "}, {219, "02"}, {221, "AB1  CD3"}};
}

void TstLigneRHS::lignes()
{
    QFETCH(QString, lundi);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, actes);
    QFETCH(QString, type);
    QFETCH(int, longueur);
    QFETCH(Attendus, attendus);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = lundi;
    r.Catalogue = catalogue;
    r.NbActes = static_cast<std::int16_t>(actes.size());
    for (int i = 1; i <= 10; ++i)
        r.Actes[i] = i <= actes.size() ? actes[i - 1] : QString();
    const QString ligne = construire(r, sm, type);
    QCOMPARE(ligne.size(), longueur);
    for (const auto& [position, texte] : attendus)
        QCOMPARE(ligne.mid(position - 1, texte.size()), texte);
    // The line reads back through the layout with as many acts as it announces.
    QString erreur;
    const std::optional<LigneLue> lue = lire(ligne, &erreur);
    QVERIFY2(lue, qPrintable(erreur));
    QCOMPARE(lue->champ(NbActes).toInt(), lue->nbActes());
    if (QTest::currentDataTag() == QByteArray("cdam_2005_acte_trop_long")) {
        QCOMPARE(m_messages, QStringList{"CATALOGUE choisi : CdAM.\r\nLongueur attendue pour Acte(n°1) = 4,\r\n\r\n"
                                         "L' acte ne sera pas enregistrer."});
        QCOMPARE(r.NbActes, std::int16_t(0));
        QVERIFY(r.Actes[1].isEmpty());
    } else {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(r.NbActes, std::int16_t(actes.size()));
    }
}

void TstLigneRHS::dossierTables_data()
{
    QTest::addColumn<QString>("lundi");
    QTest::addColumn<QString>("dossier");
    QTest::newRow("1999") << "11/01/1999"
                          << "Kz12";
    QTest::newRow("2002") << "07/01/2002"
                          << "Kz23";
    QTest::newRow("2004") << "05/01/2004"
                          << "Kz24";
    QTest::newRow("2008") << "07/01/2008"
                          << "Kz34";
    QTest::newRow("lundi_de_2001_semaine_de_2002") << "31/12/2001"
                                                   << "Kz23";
}

void TstLigneRHS::dossierTables()
{
    QFETCH(QString, lundi);
    QFETCH(QString, dossier);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = lundi;
    Module6::PointerTablesGroupage(r.Lundi);
    QCOMPARE(Module6::LireIni(m_ini, "Fichiers", "Tables"), m_programme->racine() + "/Groupage/" + dossier);
}

// Settings that cannot be written: the grouping must not go on with another year's tables.
void TstLigneRHS::dossierTablesNonEcrit()
{
    QVERIFY(QFile::remove(m_ini));
    QVERIFY(QDir().mkdir(m_ini));
    QVERIFY_THROWS_EXCEPTION(Erreur, Module6::PointerTablesGroupage("07/01/2008"));
    QVERIFY_THROWS_EXCEPTION(Erreur, Module6::PointerTablesGroupage("31/02/2008"));
}

void TstLigneRHS::refus_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("finess_de_dix") << "FINESS";
    QTest::newRow("finess_de_huit") << "FINESS";
    QTest::newRow("um_de_cinq") << "Um";
    QTest::newRow("dependance_de_deux_chiffres") << "Dependance";
    QTest::newRow("jour_de_deux_chiffres") << "Jours";
    QTest::newRow("fauteuil_de_deux_chiffres") << "FauteuilR";
    QTest::newRow("temps_de_cinq_chiffres") << "Tmp3";
    QTest::newRow("temps_negatif") << "Tmp3";
    QTest::newRow("code_trop_long") << "CodeM";
    QTest::newRow("sejour_de_huit") << "IdSejour";
    QTest::newRow("date_c_31_fevrier") << "DateC";
    QTest::newRow("date_ent_31_fevrier") << "DateEnt";
    QTest::newRow("lundi_31_fevrier") << "lundi";
    QTest::newRow("patient_inconnu") << "pas dans la base";
    QTest::newRow("patient_sans_date") << "manque";
    QTest::newRow("identifiant_de_21") << "20 caractères";
    QTest::newRow("caractere_hors_page") << "Ω";
    QTest::newRow("base_absente") << "introuvable";
}

// Each failure leaves no line, whatever the step it comes from.
void TstLigneRHS::refus()
{
    const QString cas = QString::fromLatin1(QTest::currentDataTag());
    QFETCH(QString, message);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    QString id = "P001";
    QString type = "2";
    QString base = m_base;
    if (cas == "finess_de_dix")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "1234567890"));
    else if (cas == "finess_de_huit")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "12345678"));
    else if (cas == "um_de_cinq")
        sm.Um = "U1234";
    else if (cas == "dependance_de_deux_chiffres")
        r.Dependance[4] = 12;
    else if (cas == "jour_de_deux_chiffres")
        r.Jours[2] = 10;
    else if (cas == "fauteuil_de_deux_chiffres")
        r.FauteuilR = 10;
    else if (cas == "temps_de_cinq_chiffres")
        r.Tmp[3] = 10000;
    else if (cas == "temps_negatif")
        r.Tmp[3] = -5;
    else if (cas == "code_trop_long")
        r.Code[2] = " ABCDEFGHI ";
    else if (cas == "sejour_de_huit")
        sm.IdSejour = "12345678";
    else if (cas == "date_c_31_fevrier")
        r.DateC = "31/02/2006";
    else if (cas == "date_ent_31_fevrier") {
        sm.DateEnt = "31/02/2006";
        type = "1";
    } else if (cas == "lundi_31_fevrier")
        r.Lundi = "31/02/2006";
    else if (cas == "patient_inconnu")
        id = "P999";
    else if (cas == "patient_sans_date")
        id = "P002";
    else if (cas == "identifiant_de_21")
        id = QString(21, 'X');
    else if (cas == "caractere_hors_page")
        r.Diag[1] = "DΩ";
    else if (cas == "base_absente")
        base = m_programme->chemin("absente.mdb");
    try {
        const QString ligne = Module6::ConstruireLigneRHS(Base::chaineConnexion(base), r, sm, id, type, "2006");
        QFAIL(qPrintable("line produced: " + ligne));
    } catch (const Erreur& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
    // The caller's record takes the type first, line or no line.
    QCOMPARE(sm.TypeActiv, type);
}

// Without a receiver the message about a dropped act still reaches the user, as the box it stands for.
void TstLigneRHS::acteTropLongSansRecepteur()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = "10/01/2005";
    r.NbActes = 1;
    r.Actes[1] = "ABCD1234";
    r.Actes[2].clear();
    Avis::effacer();
    const QString ligne = Module6::ConstruireLigneRHS(Base::chaineConnexion(m_base), r, sm, "P001", "2", "2005");
    QCOMPARE(ligne.mid(218), QString("00"));
    QCOMPARE(Avis::vus().size(), size_t(1));
    QCOMPARE(Avis::vus()[0].texte, QString("CATALOGUE choisi : CdAM.\r\nLongueur attendue pour Acte(n°1) = 4,\r\n\r\n"
                                           "L' acte ne sera pas enregistrer."));
    QCOMPARE(Avis::vus()[0].titre, QString("Information"));
    QCOMPARE(Avis::vus()[0].icone, Avis::Icone::Information);
}

// Builder line -> grouped line with a head -> reader: the same fields; without its head the grouped
// line is the builder's line again.
void TstLigneRHS::allerRetourGroupee()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = "08/01/2007";
    r.Catalogue = "2";
    r.Actes[1] = "ABCD1234";
    for (int i = 1; i <= 20; ++i)
        r.Diag[i] = QString("D%1").arg(i);
    const QString ligne = construire(r, sm, "1");
    QCOMPARE(ligne.mid(283, 3), QString("   "));
    QCOMPARE(ligne.mid(275, 8), QString("D20     "));
    const std::optional<LigneLue> lue = lire(ligne);
    QVERIFY(lue);
    Valeurs v = lue->valeurs();
    v[VClassif] = "04";
    v[Cmc] = "08";
    v[Ghj] = "012";
    v[CodeRet] = "00";
    const QString groupee = ecrireGroupee(lue->format(), v);
    QCOMPARE(groupee.left(12), QString("040801200M14"));
    QVERIFY(estGroupee(groupee, Paires::Assorties));
    const std::optional<LigneLue> relue = lire(groupee);
    QVERIFY(relue && relue->groupee());
    for (int c = 0; c < VClassif; ++c)
        QCOMPARE(relue->champ(Champ(c)), lue->champ(Champ(c)));
    QCOMPARE(relue->champ(Ghj).toString(), QString("012"));
    QCOMPARE(groupee.mid(12), ligne);
    QCOMPARE(groupee.mid(88, 4), QString("2007"));
}

void TstLigneRHS::nomCatalogue()
{
    QCOMPARE(Module6::NomCatalogueActes(0), QString("CdAM"));
    QCOMPARE(Module6::NomCatalogueActes(1), QString("CdAM"));
    QCOMPARE(Module6::NomCatalogueActes(2), QString("CCAM"));
    QCOMPARE(Module6::NomCatalogueActes(3), QString());
    QCOMPARE(Module6::NomCatalogueActes(-1), QString());
}

QTEST_GUILESS_MAIN(TstLigneRHS)
#include "tst_LigneRHS.moc"
