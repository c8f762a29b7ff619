/*
 * Checks each catalogue item of the main window. A program folder gets a copy of the shipped CIM
 * database, named in the settings. For each item, the test triggers it twice, expects two
 * sub-windows, checks that the first is a Form7 showing the expected title, table and a non-empty
 * grid, and checks that no dialog text was recorded.
 */
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "Form7.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

// Each catalogue item of the main window opens a new viewer on its table of the demonstration catalogue.
class TstCatalogues : public QObject
{
    Q_OBJECT

    DossierProgramme m_programme;
    const GardeDialogues m_dialogues;

private Q_SLOTS:
    void initTestCase()
    {
        // initTestCase runs once, so the copy is made once for all rows. The tests work on the
        // copy, never on the shipped file.
        QVERIFY(QDir(m_programme.racine()).mkpath(QStringLiteral("Bd")));
        const QString cim = m_programme.chemin(QStringLiteral("Bd/Cim.mde"));
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim));
        // The settings key CIM points at that copy.
        m_programme.reglage("CIM", cim);
    }

    void ouverture_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("table");
        QTest::newRow("actes") << "mnuComplementsCatalogueActesM"
                               << "Catalogue Des Actes Médicaux"
                               << "ACTEM";
        QTest::newRow("diagnostics") << "mnuComplementsCatalogueDiagsM"
                                     << "Catalogue des Diagnostics Médicaux"
                                     << "CIM";
        QTest::newRow("cmc") << "mnuCataloguesCMC"
                             << "Catalogue des Catégories Majeures Cliniques"
                             << "CMC";
        QTest::newRow("ghj") << "mnuCataloguesGHJ"
                             << "Catalogue des Groupes Homogènes de Journées"
                             << "GHJ";
        QTest::newRow("erreurs") << "mnuComplementsCatalogueCodeErr"
                                 << "Catalogue des Codes Erreurs (KZ)"
                                 << "ERREURS_KZ";
        QTest::newRow("ccam") << "mnuComplementsCatalogueCCAM"
                              << "Catalogue Commun des Actes Médicaux (Version 0)"
                              << "CCAM";
        QTest::newRow("ccam0b") << "mnuComplementsCatalogueCCAM0b"
                                << "Catalogue Commun des Actes Médicaux (Version 0Bis et Version 1)"
                                << "CCAM0b";
        QTest::newRow("recod") << "mnuComplementsCatalogueRecodCCAM"
                               << "Catalogue de Trans-Codage pour CCAM v0 --> v0Bis"
                               << "Recod";
    }

    void ouverture()
    {
        QFETCH(QString, item);
        QFETCH(QString, titre);
        QFETCH(QString, table);
        FrmPrincipale principale;
        principale.show();
        QAction* a = action(principale, item);
        QVERIFY(a->isEnabled());
        // Two triggers should give two windows, each trigger opening a new viewer rather than
        // bringing an existing one forward.
        a->trigger();
        a->trigger();

        const QList<QMdiSubWindow*> fenetres = principale.zoneMdi()->subWindowList();
        QCOMPARE(fenetres.size(), 2);
        // subWindowList lists windows in creation order by default, so the first is the viewer
        // from the first trigger.
        auto* f = qobject_cast<Form7*>(fenetres.first()->widget());
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), titre);
        QCOMPARE(f->table(), table);
        QVERIFY(trouver<QTableView>(*f, QStringLiteral("DataGrid1"))->model()->rowCount() > 0);
        // An empty list means no message box was shown while the viewers opened.
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{});
    }
};

QTEST_MAIN(TstCatalogues)
#include "tst_Catalogues.moc"
