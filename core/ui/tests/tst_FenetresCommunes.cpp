/*
 * Exercises the shared window helpers through their visible results: the file dialog built by
 * Dialogues::dialogueFichier, the FrmInfoDemar text window, the message box built by
 * Dialogues::boiteMessage, and Commande::executer when its task throws. Boxes are not shown to a
 * user but recorded, and each test reads them back through Dialogues::Test::textesVus. The
 * m_dialogues member lives as long as the test object, and init empties the record before every
 * test, so each comparison sees only the boxes that test raised.
 */
#include "Commande.h"
#include "Erreur.h"
#include "Fenetres.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <stdexcept>

class TestFenetresCommunes : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    // Runs before each test function, so boxes recorded by an earlier test never count against the
    // next one.
    void init() { Dialogues::Test::effacer(); }

    // The file dialog writes sizes and dates in French although the session's locale is not (the tests run
    // under C.UTF-8): what the list shows, row by row.
    void dialogue_de_fichiers_en_francais()
    {
        // Set before the dialog is built; the expected cells below use French formatting, such as
        // the decimal comma in "2,00 Kio" and the "octets" unit.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QTemporaryDir d;
        QVERIFY(QDir(d.path()).mkdir(QStringLiteral("Sauvegardes")));
        // One empty file and one of 2048 bytes, which is 2048 / 1024 = 2 Kio, shown as "2,00 Kio";
        // with the folder made above the list holds three rows.
        for (const auto& [nom, taille] : {std::pair{"vide.txt", 0}, std::pair{"Bdio.mdb", 2048}}) {
            QFile f(d.filePath(QLatin1String(nom)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(taille, 'x'));
        }
        const auto dialogue = Dialogues::dialogueFichier(nullptr, QStringLiteral("Base de données"), d.path(),
                                                         QString(), QFileDialog::AcceptOpen);
        dialogue->setViewMode(QFileDialog::Detail);
        dialogue->show();
        auto* vue = dialogue->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(vue);
        // QTRY_COMPARE polls until the dialog's model has listed the folder; the two files plus
        // the folder make 3 rows.
        QTRY_COMPARE(vue->model()->rowCount(vue->rootIndex()), 3);
        QMap<QString, QStringList> lignes;
        // Cells are keyed by the name in column 0, so the test does not depend on the order the
        // dialog sorts its rows; columns 1 to 3 are kept in order.
        for (int r = 0; r < 3; ++r) {
            QStringList cellules;
            for (int c = 1; c < 4; ++c)
                cellules << vue->model()->index(r, c, vue->rootIndex()).data().toString();
            lignes.insert(vue->model()->index(r, 0, vue->rootIndex()).data().toString(), cellules);
        }
        QCOMPARE(lignes.value(QStringLiteral("vide.txt")).value(0), QStringLiteral("0 octets"));
        QCOMPARE(lignes.value(QStringLiteral("Bdio.mdb")).value(0), QStringLiteral("2,00 Kio"));
        // The folder row has an empty size cell, whereas a file of 0 bytes still shows "0 octets".
        QCOMPARE(lignes.value(QStringLiteral("Sauvegardes")).value(0), QString());
        // A day/month/four-digit-year date followed by hours and minutes, checked on the third
        // kept cell of every row, folder included.
        const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
        for (const QStringList& l : lignes)
            QVERIFY2(date.match(l.value(2)).hasMatch(), qPrintable(l.value(2)));
        dialogue->reject();
    }

    void texte_qui_defile_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        QString lignes;
        // 5000 short lines with "\r\n" endings: tall enough for a vertical scroll bar while no
        // line is wide enough for a horizontal one.
        for (int i = 0; i < 5000; ++i)
            lignes += QStringLiteral("ligne %1\r\n").arg(i);
        QTest::newRow("milliers_de_lignes") << lignes << true << false;
        // One line of 3000 characters: only a horizontal scroll bar, which holds only if the text
        // is not wrapped.
        QTest::newRow("ligne_longue") << QString(3000, QLatin1Char('x')) << false << true;
    }

    void texte_qui_defile()
    {
        QFETCH(QString, texte);
        QFETCH(bool, vertical);
        QFETCH(bool, horizontal);
        auto* f = new FrmInfoDemar;
        f->setTexte(texte);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QCOMPARE(f->windowTitle(), QStringLiteral("Information"));
        // texte() gives the text back with each "\r\n" turned into "\n".
        QCOMPARE(f->texte(), QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        auto* t = trouver<QPlainTextEdit>(*f, QStringLiteral("Text1"));
        QVERIFY(t->isReadOnly());
        QCOMPARE(t->verticalScrollBar()->maximum() > 0, vertical);
        QCOMPARE(t->horizontalScrollBar()->maximum() > 0, horizontal);
        // The QPointer becomes null once the window is deleted; flushing deferred deletes after
        // close shows that closing the window deletes it.
        QPointer<FrmInfoDemar> garde(f);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(garde.isNull());
    }

    // A short text under a long title: the box is as wide as its title bar needs, so that the title is not cut.
    void boite_aussi_large_que_son_titre_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("titre");
        QTest::newRow("titre_long") << QStringLiteral("Sauvegarde réussi") << QStringLiteral("Enregistrer patient");
        QTest::newRow("titre_tres_long") << QStringLiteral("OK")
                                         << QStringLiteral("Finalité principale de prise en charge");
    }

    void boite_aussi_large_que_son_titre()
    {
        QFETCH(QString, texte);
        QFETCH(QString, titre);
        const auto boite = Dialogues::boiteMessage(nullptr, texte, titre, QMessageBox::Warning, QMessageBox::Ok,
                                                   QMessageBox::NoButton);
        boite->show();
        QVERIFY(QTest::qWaitForWindowExposed(boite.get()));
        // Width of the title alone in the font of the sub-window title bar; the box must be wider
        // than that by more than 100 pixels.
        const int titreSeul = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(titre);
        QVERIFY2(boite->width() > titreSeul + 100, qPrintable(QString::number(boite->width())));
        boite->close();
    }

    void valeur_convertie_en_texte()
    {
        FrmInfoDemar f;
        // setTexte also takes a non-text value: the integer 42 is read back as "42".
        f.setTexte(42);
        QCOMPARE(f.texte(), QStringLiteral("42"));
    }

    void commande_en_erreur_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QString>("message");
        // Genre 0 throws nothing; 1 throws a numbered Erreur, whose box text is "Erreur 3044",
        // "\r\n" and then the text; 2 throws an unnumbered Erreur shown as its text alone; 3
        // throws a standard exception shown by its what() text.
        QTest::newRow("reussie") << 0 << QString();
        QTest::newRow("erreur_numerotee") << 1 << QStringLiteral("Erreur 3044\r\nChemin introuvable");
        QTest::newRow("erreur_sans_numero") << 2 << QStringLiteral("Base illisible");
        QTest::newRow("exception_standard") << 3 << QStringLiteral("plus de mémoire");
    }

    // An error never takes the program down, is told, and leaves no busy cursor behind.
    void commande_en_erreur()
    {
        QFETCH(int, genre);
        QFETCH(QString, message);
        const bool ok = Commande::executer(nullptr, [genre] {
            // The wait cursor is set before any throw, so the check below that no override cursor
            // remains shows that executer gives the cursor back even when the task fails.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            if (genre == 1)
                throw Erreur(3044, QStringLiteral("Chemin introuvable"));
            if (genre == 2)
                throw Erreur(QStringLiteral("Base illisible"));
            if (genre == 3)
                throw std::runtime_error("plus de mémoire");
        });
        // executer returns true only when the task ended without throwing.
        QCOMPARE(ok, genre == 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        // Exactly one box per failure with the expected text; a success shows none.
        QCOMPARE(Dialogues::Test::textesVus(), message.isEmpty() ? QStringList() : QStringList{message});
    }
};

QTEST_MAIN(TestFenetresCommunes)
#include "tst_FenetresCommunes.moc"
