/*
 * Qt Test cases for Reglages and Module1::CompleterIni, which fill, read, create and migrate the
 * program's Vantor.ini. DossierProgramme gives each case a new program folder, and the expected
 * defaults are paths under its root. The Reglages accessors take no path; the test expects them to
 * see the values written to m_ini. Values are checked through LireIni, and the order of lines
 * through Ansi::lireLignes.
 */
#include "Ansi.h"
#include "Ini.h"
#include "Reglages.h"

#include "DossierProgramme.h"
#include <QDir>
#include <QFile>
#include <QtTest>

class TestReglages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new program folder for each case. m_ini is only a path until a write creates it.
        m_programme = std::make_unique<DossierProgramme>();
        m_p = m_programme->racine();
        m_ini = m_p + "/Vantor.ini";
    }

    void completerIni()
    {
        // A value of blanks counts as missing and is filled. Temp and Dependances, already set,
        // are kept, and an unknown key stays empty.
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Base", "   "));
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Temp", "/ailleurs/Temp"));
        QVERIFY(Module6::EcrireIni(m_ini, "Variables", "Dependances", "0"));
        QVERIFY(Module6::EcrireIni(m_ini, "Autres", "Inconnue", ""));
        Module1::CompleterIni(m_ini);

        const QList<QPair<QString, QString>> attendus = {
            {"Base", m_p + "/Bd/Bdio.mdb"},     {"Cim", m_p + "/Bd/Cim.mde"}, {"Export", m_p + "/Export"},
            {"Tables", m_p + "/Groupage/Kz34"}, {"Temp", "/ailleurs/Temp"},   {"Sauver", m_p + "/Sauver"},
            {"Sql", m_p + "/Bd/Requetes.sql"}};
        for (const auto& [cle, valeur] : attendus)
            QCOMPARE(Module6::LireIni(m_ini, "Fichiers", cle), valeur);
        QCOMPARE(Module6::LireIni(m_ini, "Variables", "Dependances"), QString("0"));
        for (const char* v :
             {"Actes_Medicaux", "Codes_Principaux", "Diagnostics_Associees", "Fauteuil_Roulant", "Temps_Intervenants"})
            QCOMPARE(Module6::LireIni(m_ini, "Variables", v), QString("1"));
        QCOMPARE(Module6::LireIni(m_ini, "Autres", "Inconnue"), QString());
        QVERIFY(Module6::LireIni(m_ini, "Autres", "MotDePasse_Bases").isEmpty());

        // Keys go in the order completed, after the ones already there.
        const QStringList lignes = *Ansi::lireLignes(m_ini);
        // Base is replaced in place and Temp keeps its place. The missing keys follow in the order
        // Cim, Export, Tables, Sauver, Sql.
        QCOMPARE(lignes.mid(0, 9), (QStringList{"[Fichiers]", "Base=" + m_p + "/Bd/Bdio.mdb", "Temp=/ailleurs/Temp",
                                                "Cim=" + m_p + "/Bd/Cim.mde", "Export=" + m_p + "/Export",
                                                "Tables=" + m_p + "/Groupage/Kz34", "Sauver=" + m_p + "/Sauver",
                                                "Sql=" + m_p + "/Bd/Requetes.sql", "[Variables]"}));
    }

    // What the program reads: blanks fall back on folders of the program folder, never on the root of the
    // disk; an existing "TEMP" is taken whatever its case.
    void accesseurs()
    {
        // Section and key are written in cases unlike the ones the accessors read, and the path
        // contains a space.
        QVERIFY(Module6::EcrireIni(m_ini, "FICHIERS", "base", "/donnees/a b.mdb"));
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "CIM", "/donnees/Cim.mde"));
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Temp", "  "));
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Tables", "/g/Kz24"));
        QCOMPARE(Reglages::cheminBase(), QString("/donnees/a b.mdb"));
        // The connection string is "Data Source=" followed by the path as written.
        QCOMPARE(Reglages::connexionBase(), QString("Data Source=/donnees/a b.mdb"));
        QCOMPARE(Reglages::cheminCatalogue(), QString("/donnees/Cim.mde"));
        // Temp is blank, so it falls back to "Temp" under the program folder. Once a "TEMP" folder
        // exists, its own spelling is returned.
        QCOMPARE(Reglages::dossierTemp(), m_p + "/Temp");
        QVERIFY(QDir(m_p).mkdir("TEMP"));
        QCOMPARE(Reglages::dossierTemp(), m_p + "/TEMP");
        // 2006 uses the Tables value and 2007 the default Kz34 folder. After definirTables, 2001
        // uses the new value.
        QCOMPARE(Reglages::dossierFonction("2006"), QString("/g/Kz24"));
        QCOMPARE(Reglages::dossierFonction("2007"), m_p + "/Groupage/Kz34");
        QVERIFY(Reglages::definirTables("/g/Kz12"));
        QCOMPARE(Reglages::dossierFonction("2001"), QString("/g/Kz12"));
        QCOMPARE((QStringList{Reglages::fonctionGroupage(2001), Reglages::fonctionGroupage(2002),
                              Reglages::fonctionGroupage(2006), Reglages::fonctionGroupage(2007)}),
                 (QStringList{"Kz12", "Kz23", "Kz24", "Kz34"}));
    }

    void creerIniDefaut()
    {
        // A new file gets the default sections in this exact order, with no Base key.
        QVERIFY(Reglages::CreerIniDefaut(m_ini));
        const QStringList attendu = {"[Etablissement]",
                                     "Etab_Nom=",
                                     "Finess=",
                                     "[Bases]",
                                     "1=",
                                     "[Fichiers]",
                                     "Cim=" + m_p + "/Bd/Cim.mde",
                                     "Export=" + m_p + "/Export",
                                     "Sauver=" + m_p + "/Sauver",
                                     "Tables=" + m_p + "/Groupage/Kz34",
                                     "Temp=" + m_p + "/Temp",
                                     "Sql=" + m_p + "/Bd/requetes.sql",
                                     "[Variables]",
                                     "Actes_Medicaux=1",
                                     "Codes_Principaux=1",
                                     "Dependances=1",
                                     "Diagnostics_Associees=1",
                                     "Fauteuil_Roulant=1",
                                     "Temps_Intervenants=1"};
        QCOMPARE(*Ansi::lireLignes(m_ini), attendu);
        QVERIFY(Module6::LireIni(m_ini, "Fichiers", "Base").isEmpty());

        // An existing file, even under another case, is left alone.
        QFile::remove(m_ini);
        QFile f(m_p + "/vantor.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Fichiers]\r\nBase=x\r\n");
        f.close();
        // An existing file named in another case makes CreerIniDefaut return false and leaves its
        // bytes alone.
        QVERIFY(!Reglages::CreerIniDefaut(m_ini));
        QCOMPARE(*Ansi::lireLignes(m_p + "/vantor.ini"), (QStringList{"[Fichiers]", "Base=x"}));
    }

    void migrerIni()
    {
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Tables", "/choix/utilisateur"));
        // The user's Tables value is replaced by the Kz24 folder, Tables2007 gets the Kz34 folder,
        // and MAJ Log is set to 2.5.
        Reglages::MigrerIni(m_ini);
        QCOMPARE(Module6::LireIni(m_ini, "Fichiers", "Tables"), m_p + "/Groupage/Kz24");
        QCOMPARE(Module6::LireIni(m_ini, "Fichiers", "Tables2007"), m_p + "/Groupage/Kz34");
        QCOMPARE(Module6::LireIni(m_ini, "MAJ", "Log"), QString("2.5"));
    }

    void migrerIniLectureSeule()
    {
        QVERIFY(Module6::EcrireIni(m_ini, "Fichiers", "Tables", "/choix/utilisateur"));
        QFile f(m_ini);
        // The bytes are read with a separate QFile; f is opened only after MigrerIni.
        const QByteArray avant = [&] {
            QFile g(m_ini);
            g.open(QIODevice::ReadOnly);
            return g.readAll();
        }();
        // The file is made read-only for its owner: MigrerIni must leave it unchanged, and no
        // exception may escape.
        QFile::setPermissions(m_ini, QFileDevice::ReadOwner);
        Reglages::MigrerIni(m_ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), avant);
    }

private:
    std::unique_ptr<DossierProgramme> m_programme;
    QString m_p;
    QString m_ini;
};

QTEST_GUILESS_MAIN(TestReglages)
#include "tst_reglages.moc"
