/*
 * Checks that, once the start-up has loaded French, Qt's own built-in texts come out in French.
 * initTestCase installs the translations once on the running application before any test function
 * runs. textes_de_qt looks up each context and source pair from its data table through
 * QCoreApplication::translate. boutons_et_types_affiches checks the same translations where Qt
 * itself uses them: standard message-box buttons, a folder's type name and the default locale.
 */
#include "Demarrage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

// Qt's own texts in French: the buttons of every message box and the file dialog, down to the texts Qt moved
// to a context of their own.
class TestDemarrage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so every row below already sees the French translators
    // installed on the application object.
    void initTestCase() { Demarrage::chargerFrancais(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void textes_de_qt_data()
    {
        QTest::addColumn<QString>("contexte");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("attendu");
        // Each row is a Qt context, the English source and the expected French. translate matches
        // on both context and source, so a pair under the wrong context finds nothing and returns
        // the English unchanged.
        QTest::newRow("oui") << "QPlatformTheme"
                             << "&Yes"
                             << "&Oui";
        QTest::newRow("annuler") << "QPlatformTheme"
                                 << "Cancel"
                                 << "Annuler";
        QTest::newRow("dialogue_voir_dans") << "QFileDialog"
                                            << "Look in:"
                                            << "Voir dans :";
        QTest::newRow("dialogue_nouveau_dossier") << "QFileDialog"
                                                  << "New Folder"
                                                  << "Nouveau dossier";
        QTest::newRow("type_dossier") << "QAbstractFileIconProvider"
                                      << "Folder"
                                      << "Dossier";
        // The %1 placeholder is kept unsubstituted, so this row checks that the word order moves
        // the suffix after "Fichier".
        QTest::newRow("type_fichier_suffixe") << "QAbstractFileIconProvider"
                                              << "%1 File"
                                              << "Fichier %1";
        QTest::newRow("colonne_modification") << "QFileSystemModel"
                                              << "Date Modified"
                                              << "Dernière modification";
    }
    void textes_de_qt()
    {
        QFETCH(QString, contexte);
        QFETCH(QString, source);
        QFETCH(QString, attendu);
        // Every context and source in the table is ASCII, so toLatin1 is enough. The temporary
        // byte arrays live until the end of the full expression, which keeps constData valid
        // during the call.
        QCOMPARE(QCoreApplication::translate(contexte.toLatin1().constData(), source.toLatin1().constData()), attendu);
    }

    void boutons_et_types_affiches()
    {
        // Only the three standard buttons matter here. Their labels come from Qt's translated
        // texts, not from the title or message given.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Information"), QStringLiteral("Sortir du logiciel ?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));

        // The path has to be a real directory for the provider to report the folder type. The
        // temporary directory is removed when d goes out of scope.
        QTemporaryDir d;
        QCOMPARE(QFileIconProvider().type(QFileInfo(d.path())), QStringLiteral("Dossier"));
        // Checks that loading French also set the default locale, not only the translators.
        QCOMPARE(QLocale().language(), QLocale::French);
    }
};

// Builds the main function that creates the application and runs each private slot as a test.
QTEST_MAIN(TestDemarrage)
#include "tst_Demarrage.moc"
