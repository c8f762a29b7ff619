/*
 * Runs MiseAjour::MettreAJourCatalogues on a new CatalogueTest catalogue after writing the two
 * update files into its folder. The catalogue starts with three CIM rows and two CCAM0b rows.
 * Checks read whole tables through lignes and compare them row by row. On success, CIM holds
 * exactly the file's rows, CCAM0b keeps its rows and gains new ones after them, FLAG.CCAMV1
 * becomes 2 and the files are deleted. A missing file returns kFichierManquant and raises no
 * notice. Each failure tested returns another nonzero code, leaves tables, FLAG and files as
 * before, and raises exactly one Avis notice.
 */
#include "Avis.h"
#include "CatalogueTest.h"
#include "MiseAjour.h"

#include <QFile>
#include <QSqlRecord>

namespace {

// Fields are separated by semicolons, lines end in CRLF and a header row comes first. The \xe9
// bytes must read back as the é in the expected rows. Quoting lets XCCC001 carry a semicolon
// inside its short label, which comes back without the quotes.
const QByteArray kActes = "Code;Phase;Activite;LibCourt;LibLong\r\n"
                          "XAAA001;0;2;autre libell\xe9;autre\r\n" // pair held with a label: not added
                          "XAAA001;1;1;nouvelle phase;long\r\n"
                          "XBBB001;0;1;libell\xe9 repris;long\r\n" // pair held without a label: added
                          "XCCC001;0;1;\"nouveau; acte\";long\r\n";
// The file holds A01 and C03 but not B02, so B02 disappearing after the update shows that CIM is
// replaced by the file rather than merged with it.
const QByteArray kDiagnostics = "Code;LibCourt;LibLong;P;M;E;D\r\n"
                                "A01;Court A;Long A;O;O;O;O\r\n"
                                "C03;Court C;Long \xe9;N;O;E;I\r\n";

// Gives each result row as its fields joined by '|', with NULL written as <nul> so a null label
// cannot be mistaken for empty text.
QStringList lignes(const Base::Connexion& c, const QString& sql)
{
    QStringList r;
    QSqlQuery q = c.executer(sql);
    while (q.next()) {
        QStringList champs;
        for (int i = 0; i < q.record().count(); ++i)
            champs << (q.value(i).isNull() ? QStringLiteral("<nul>") : q.value(i).toString());
        r << champs.join('|');
    }
    return r;
}

} // namespace

class TestMiseAjour : public QObject
{
    Q_OBJECT

    std::unique_ptr<CatalogueTest> m_cat;

    QString fichier(const char* nom) const { return m_cat->dossier.filePath(QString::fromLatin1(nom)); }
    // A QVERIFY failure here marks the running test failed but returns from this helper only.
    void ecrire(const char* nom, const QByteArray& octets) const
    {
        QFile f(fichier(nom));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    // Ordering by rowid shows insertion order, so rows the update appends come after the rows
    // seeded in init.
    QStringList cim() const { return lignes(*m_cat->connexion(), "SELECT * FROM CIM ORDER BY rowid"); }
    QStringList ccam0b() const { return lignes(*m_cat->connexion(), "SELECT * FROM CCAM0b ORDER BY rowid"); }
    QStringList flag() const { return lignes(*m_cat->connexion(), "SELECT CCAMV1 FROM FLAG"); }

private Q_SLOTS:
    void init()
    {
        // Clears collected notices so each test counts only those raised by its own run.
        Avis::effacer();
        m_cat = std::make_unique<CatalogueTest>();
        m_cat->executer("INSERT INTO CIM VALUES ('A01', 'a', 'ancien A', 'O', 'O', 'O', 'O')");
        m_cat->executer("INSERT INTO CIM VALUES ('B02', 'b', 'ancien B', 'O', 'O', 'O', 'O')");
        m_cat->executer("INSERT INTO CIM VALUES ('C03', 'c', 'ancien C', 'O', 'O', 'O', 'O')");
        // XAAA001 phase 0 has a short label and XBBB001 phase 0 has none; kActes offers both pairs
        // again to show the two cases.
        m_cat->executer("INSERT INTO CCAM0b VALUES ('XAAA001', 0, 1, 'tenu', 'tenu long')");
        m_cat->executer("INSERT INTO CCAM0b VALUES ('XBBB001', 0, 1, NULL, 'sans libellé court')");
    }
    void cleanup() { m_cat.reset(); }

    void mise_a_jour_puis_seconde_execution()
    {
        // Names in any case are found.
        ecrire("vantorccam.txt", kActes);
        ecrire("VantorCim.txt", kDiagnostics);
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), 0);
        QCOMPARE(cim(), (QStringList{"A01|Court A|Long A|O|O|O|O", "C03|Court C|Long é|N|O|E|I"}));
        // The two seeded rows keep their place and values, and three file rows follow in file
        // order. The XAAA001 phase 0 row of the file is the only one left out.
        QCOMPARE(ccam0b(), (QStringList{"XAAA001|0|1|tenu|tenu long", "XBBB001|0|1|<nul>|sans libellé court",
                                        "XAAA001|1|1|nouvelle phase|long", "XBBB001|0|1|libellé repris|long",
                                        "XCCC001|0|1|nouveau; acte|long"}));
        QCOMPARE(flag(), QStringList{"2"});
        // A successful run deletes both update files, leaves no Temp or TempCIM table and raises
        // no notice.
        QVERIFY(!QFile::exists(fichier("vantorccam.txt")));
        QVERIFY(!QFile::exists(fichier("VantorCim.txt")));
        const auto c = m_cat->connexion();
        QVERIFY(!BaseCatalogue::tableExiste(*c, "Temp"));
        QVERIFY(!BaseCatalogue::tableExiste(*c, "TempCIM"));
        QVERIFY(Avis::vus().empty());

        // Done once: files shipped again stay, nothing changes.
        ecrire("VANTORCCAM.TXT", kActes);
        ecrire("VANTORCIM.TXT", "Code;LibCourt;LibLong;P;M;E;D\r\nZ99;z;z;O;O;O;O\r\n");
        // The second run meets FLAG at 2, so the new code Z99 in the diagnostics file must not
        // reach CIM.
        const QStringList avant = cim();
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), 0);
        QCOMPARE(cim(), avant);
        QVERIFY(QFile::exists(fichier("VANTORCCAM.TXT")));
        QVERIFY(QFile::exists(fichier("VANTORCIM.TXT")));
    }

    void flag_vide_recoit_sa_ligne()
    {
        // The table just created has no row, so the update must add its row with 2 rather than
        // only change an existing one; a second run must still return 0.
        m_cat->executer("CREATE TABLE FLAG (CCAMV1 INTEGER)");
        ecrire("VANTORCCAM.TXT", kActes);
        ecrire("VANTORCIM.TXT", kDiagnostics);
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), 0);
        QCOMPARE(flag(), QStringList{"2"});
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), 0);
    }

    void fichier_manquant()
    {
        // Only the diagnostics file is written, so the actions file is missing: CIM is untouched,
        // FLAG stays 0, the written file stays and no notice is raised.
        ecrire("VANTORCIM.TXT", kDiagnostics);
        const QStringList avant = cim();
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), MiseAjour::kFichierManquant);
        QCOMPARE(cim(), avant);
        QCOMPARE(flag(), QStringList{"0"});
        QVERIFY(QFile::exists(fichier("VANTORCIM.TXT")));
        QVERIFY(Avis::vus().empty());
    }

    void echec_garde_l_ancien_catalogue_data()
    {
        // Each row gives the two file contents and a text that the single notice must contain.
        QTest::addColumn<QByteArray>("actes");
        QTest::addColumn<QByteArray>("diagnostics");
        QTest::addColumn<QString>("message");
        // Fails after CCAM0b was filled and CIM emptied.
        QTest::newRow("insertion_refusee") << kActes << (kDiagnostics + "BOOM;x;x;O;O;O;O\r\n") << "refusé";
        QTest::newRow("phase_non_numerique")
            << (kActes + "XDDD001;un;1;x;x\r\n") << kDiagnostics
            << "VANTORCCAM.TXT, ligne 6 : « un » n'est pas un nombre entier (colonne Phase).";
        QTest::newRow("guillemet_non_ferme")
            << kActes << (kDiagnostics + "\"D04;x\r\n") << "VANTORCIM.TXT, ligne 4 : guillemet non fermé.";
    }
    void echec_garde_l_ancien_catalogue()
    {
        QFETCH(QByteArray, actes);
        QFETCH(QByteArray, diagnostics);
        QFETCH(QString, message);
        // Aborts the insert of code BOOM only, so this failure comes from the database itself
        // while CIM is being filled.
        m_cat->executer("CREATE TRIGGER refus BEFORE INSERT ON CIM WHEN NEW.Code = 'BOOM' "
                        "BEGIN SELECT RAISE(ABORT, 'refusé'); END");
        ecrire("VANTORCCAM.TXT", actes);
        ecrire("VANTORCIM.TXT", diagnostics);
        const QStringList cimAvant = cim();
        const QStringList ccamAvant = ccam0b();

        const int r = MiseAjour::MettreAJourCatalogues();
        QVERIFY(r != 0 && r != MiseAjour::kFichierManquant);
        QCOMPARE(cim(), cimAvant);
        QCOMPARE(ccam0b(), ccamAvant);
        QCOMPARE(flag(), QStringList{"0"});
        QVERIFY(!BaseCatalogue::tableExiste(*m_cat->connexion(), "Temp"));
        QVERIFY(QFile::exists(fichier("VANTORCCAM.TXT")));
        QVERIFY(QFile::exists(fichier("VANTORCIM.TXT")));
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        QVERIFY2(Avis::vus().front().texte.contains(message), qPrintable(Avis::vus().front().texte));
        // The notice's last line is the returned code, written after a newline.
        QVERIFY(Avis::vus().front().texte.endsWith('\n' + QString::number(r)));
    }

    // The catalogue and update files as the build made them.
    void catalogue_de_demonstration()
    {
        const QString livre = QStringLiteral(VANTOR_LIVRAISON_DIR);
        QVERIFY(QFile::remove(m_cat->cim));
        // The shipped catalogue replaces the test one, and both shipped update files go into its
        // folder under their MiseAjour names.
        QVERIFY(QFile::copy(livre + "/Bd/Cim.mde", m_cat->cim));
        for (const QString& nom : {MiseAjour::kFichierActes, MiseAjour::kFichierDiagnostics})
            QVERIFY(QFile::copy(livre + '/' + nom, m_cat->dossier.filePath(nom)));
        const QStringList avant = cim();
        QVERIFY(avant.size() > 200);
        QCOMPARE(MiseAjour::MettreAJourCatalogues(), 0);
        // The shipped files match the shipped catalogue, so CIM must come out unchanged row for
        // row.
        QCOMPARE(cim(), avant);
        QCOMPARE(flag(), QStringList{"2"});
        const auto c = m_cat->connexion();
        QCOMPARE(c->valeur("SELECT LibLong FROM CIM WHERE Code = 'i10'").toString(),
                 "Hypertension essentielle (primitive)");
        // Equal counts mean every Recod row has the first seven characters of Champ2 in CCAM0b and
        // those of Champ1 in CCAM.
        QCOMPARE(c->valeur("SELECT count(*) FROM Recod r WHERE "
                           "EXISTS (SELECT 1 FROM CCAM0b b WHERE b.Code = substr(r.Champ2, 1, 7)) AND "
                           "EXISTS (SELECT 1 FROM CCAM a WHERE a.Code = substr(r.Champ1, 1, 7))")
                     .toInt(),
                 c->valeur("SELECT count(*) FROM Recod").toInt());
    }

    void catalogue_absent_n_est_pas_cree()
    {
        const QString absent = m_cat->dossier.filePath("Bd/Absent.mde");
        // Points the Fichiers/CIM entry of the ini file at a catalogue path that does not exist.
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "Fichiers", "CIM", absent));
        // No update file is written, yet the code is not kFichierManquant, so the missing
        // catalogue is reported before the missing files.
        const int r = MiseAjour::MettreAJourCatalogues();
        QVERIFY(r != 0 && r != MiseAjour::kFichierManquant);
        // The failed open must not leave a new empty catalogue file at that path.
        QVERIFY(!QFile::exists(absent));
        QCOMPARE(Avis::vus().size(), std::size_t(1));
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestMiseAjour)
#include "tst_MiseAjour.moc"
