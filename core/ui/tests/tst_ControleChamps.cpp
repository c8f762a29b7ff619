#include "ControleChamps.h"
#include "Dialogues.h"
#include "FiltreGuillemets.h"
#include "GardeDialogues.h"
#include "Guillemets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Three fields: a's check sends the focus to c, b's check keeps it, c's check may open another window (as a
// message box does) or move the focus itself.
class TestControleChamps : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_fenetre;
    QLineEdit* a = nullptr;
    QLineEdit* b = nullptr;
    QLineEdit* c = nullptr;
    ControleChamps* m_controle = nullptr;
    QStringList m_controles;
    // For each check, whether a leave started it.
    QList<bool> m_sorties;
    std::function<void()> m_pendantC;

    const GardeDialogues m_dialogues;

    void activer(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private Q_SLOTS:
    void init()
    {
        m_fenetre = std::make_unique<QWidget>();
        auto* disposition = new QVBoxLayout(m_fenetre.get());
        for (QLineEdit** champ : {&a, &b, &c}) {
            *champ = new QLineEdit(m_fenetre.get());
            disposition->addWidget(*champ);
        }
        m_controles.clear();
        m_sorties.clear();
        m_pendantC = {};
        m_controle = new ControleChamps(m_fenetre.get());
        m_controle->surveiller(a, [this]() -> QWidget* {
            m_controles << QStringLiteral("a");
            m_sorties << m_controle->parSortie();
            return c;
        });
        m_controle->surveiller(b, [this]() -> QWidget* {
            m_controles << QStringLiteral("b");
            return nullptr;
        });
        m_controle->surveiller(c, [this]() -> QWidget* {
            m_controles << QStringLiteral("c");
            if (m_pendantC)
                m_pendantC();
            return nullptr;
        });
        activer(*m_fenetre);
        a->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), a);
    }
    void cleanup() { m_fenetre.reset(); }

    // Enter runs the check once; its move comes after, and leaving the field by that move checks nothing.
    void entree()
    {
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(m_controles, QStringList{"a"});
        QCOMPARE(QApplication::focusWidget(), a);
        QTRY_COMPARE(QApplication::focusWidget(), c);
        QCOMPARE(m_controles, QStringList{"a"});
        QCOMPARE(m_sorties, QList<bool>{false});
        // A check that names no field keeps the focus.
        b->setFocus();
        m_controles.clear();
        QTest::keyClick(b, Qt::Key_Enter);
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, QStringList{"b"});
        QCOMPARE(QApplication::focusWidget(), b);
    }

    // Leaving for another field of the window runs the same check, its move included; the field the user
    // went to is not checked when the move takes the focus from it.
    void sortie()
    {
        b->setFocus();
        QCOMPARE(m_controles, QStringList{"a"});
        QCOMPARE(m_sorties, QList<bool>{true});
        QVERIFY(!m_controle->parSortie());
        QTRY_COMPARE(QApplication::focusWidget(), c);
        QCOMPARE(m_controles, QStringList{"a"});
    }

    // A window taking the focus during a check (a message box) is no leave, nor is the check's own move of
    // the focus: one check each time.
    void uneSeuleALaFois()
    {
        QLineEdit autre;
        m_pendantC = [&] {
            autre.show();
            QApplication::setActiveWindow(&autre);
            autre.setFocus();
        };
        c->setFocus();
        QCoreApplication::processEvents();
        m_controles.clear();
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(m_controles, QStringList{"c"});
        QCOMPARE(QApplication::focusWidget(), &autre);
        autre.hide();
        activer(*m_fenetre);
        QCOMPARE(m_controles, QStringList{"c"});

        m_pendantC = [&] { a->setFocus(); };
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, (QStringList{"c", "c"}));
    }

    // Typing a quote without a modifier warns at once, and the quote goes in all the same.
    void guillemets_data()
    {
        QTest::addColumn<QChar>("caractere");
        QTest::addColumn<int>("modificateurs");
        QTest::addColumn<bool>("averti");
        QTest::newRow("apostrophe") << QChar(u'\'') << int(Qt::NoModifier) << true;
        QTest::newRow("guillemet") << QChar(u'"') << int(Qt::NoModifier) << true;
        QTest::newRow("avec_majuscule") << QChar(u'\'') << int(Qt::ShiftModifier) << false;
        QTest::newRow("avec_alt") << QChar(u'"') << int(Qt::AltModifier) << false;
        QTest::newRow("autre_caractere") << QChar(u'e') << int(Qt::NoModifier) << false;
    }
    void guillemets()
    {
        QFETCH(QChar, caractere);
        QFETCH(int, modificateurs);
        QFETCH(bool, averti);
        auto* filtre = new FiltreGuillemets(m_fenetre.get());
        filtre->surveiller(b);
        Dialogues::Test::effacer();
        b->clear();
        QTest::keyClick(b, caractere.toLatin1(), Qt::KeyboardModifiers(modificateurs));
        QCOMPARE(Dialogues::Test::textesVus(), averti ? QStringList{Guillemets::kMessage} : QStringList());
        if (averti)
            QCOMPARE(b->text(), QString(caractere));
    }
};

QTEST_MAIN(TestControleChamps)
#include "tst_ControleChamps.moc"
