#include "Commande.h"
#include "Erreur.h"
#include "Fenetres.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <stdexcept>

class TestFenetresCommunes : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    void init() { Dialogues::Test::effacer(); }

    void texte_qui_defile_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        QString lignes;
        for (int i = 0; i < 5000; ++i)
            lignes += QStringLiteral("ligne %1\r\n").arg(i);
        QTest::newRow("milliers_de_lignes") << lignes << true << false;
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
        QCOMPARE(f->texte(), QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        auto* t = trouver<QPlainTextEdit>(*f, QStringLiteral("Text1"));
        QVERIFY(t->isReadOnly());
        QCOMPARE(t->verticalScrollBar()->maximum() > 0, vertical);
        QCOMPARE(t->horizontalScrollBar()->maximum() > 0, horizontal);
        QPointer<FrmInfoDemar> garde(f);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(garde.isNull());
    }

    void valeur_convertie_en_texte()
    {
        FrmInfoDemar f;
        f.setTexte(42);
        QCOMPARE(f.texte(), QStringLiteral("42"));
    }

    void commande_en_erreur_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QString>("message");
        QTest::newRow("reussie") << 0 << QString();
        QTest::newRow("erreur_numerotee") << 1 << QStringLiteral("Erreur (3044)\nChemin introuvable");
        QTest::newRow("erreur_sans_numero") << 2 << QStringLiteral("Base illisible");
        QTest::newRow("exception_standard") << 3 << QStringLiteral("plus de mémoire");
    }

    // An error never takes the program down, is told, and leaves no busy cursor behind.
    void commande_en_erreur()
    {
        QFETCH(int, genre);
        QFETCH(QString, message);
        const bool ok = Commande::executer(nullptr, [genre] {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            if (genre == 1)
                throw Erreur(3044, QStringLiteral("Chemin introuvable"));
            if (genre == 2)
                throw Erreur(QStringLiteral("Base illisible"));
            if (genre == 3)
                throw std::runtime_error("plus de mémoire");
        });
        QCOMPARE(ok, genre == 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(Dialogues::Test::textesVus(), message.isEmpty() ? QStringList() : QStringList{message});
    }
};

QTEST_MAIN(TestFenetresCommunes)
#include "tst_FenetresCommunes.moc"
