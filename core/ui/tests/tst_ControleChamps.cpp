#include "ControleChamps.h"
#include "Dialogues.h"
#include "FiltreGuillemets.h"
#include "GardeDialogues.h"
#include "Guillemets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Three fields: a's check sends the focus to c, b's check keeps it or refuses "non", c's check may open another
// window (as a message box does) or move the focus itself. Two buttons: a command and a quit button, whose access
// keys the window also gives to a shortcut of its own.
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
    QPushButton* m_valider = nullptr;
    QPushButton* m_quitter = nullptr;
    // The commands run, and the shortcuts that went off.
    QStringList m_commandes;
    int m_raccourcis = 0;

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
        m_controle->surveiller(b, [this]() -> ControleChamps::Suite {
            m_controles << QStringLiteral("b");
            return b->text() == QLatin1String("non") ? ControleChamps::refuser(b) : nullptr;
        });
        m_controle->surveiller(c, [this]() -> QWidget* {
            m_controles << QStringLiteral("c");
            if (m_pendantC)
                m_pendantC();
            return nullptr;
        });
        m_commandes.clear();
        m_raccourcis = 0;
        m_valider = new QPushButton(QStringLiteral("&Valider"), m_fenetre.get());
        m_quitter = new QPushButton(QStringLiteral("&Quitter"), m_fenetre.get());
        disposition->addWidget(m_valider);
        disposition->addWidget(m_quitter);
        m_controle->commande(m_valider, [this] { m_commandes << QStringLiteral("valider"); });
        m_controle->sortie(m_quitter, [this] { m_commandes << QStringLiteral("quitter"); });
        for (const char* touche : {"Alt+V", "Alt+Q"})
            connect(new QShortcut(QKeySequence(QLatin1String(touche)), m_fenetre.get()), &QShortcut::activated, this,
                    [this] { ++m_raccourcis; });
        activer(*m_fenetre);
        a->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), a);
    }
    void cleanup() { m_fenetre.reset(); }

    // Enter runs the check once; its move is made before the next key, and leaving the field by that move checks
    // nothing.
    void entree()
    {
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c);
        QCoreApplication::processEvents();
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

    // Leaving for another field of the window runs the same check, but the focus stays where the user took it
    // (Tab, Shift+Tab, a click), though the check names another field; a refused value brings it back.
    void sortie()
    {
        b->setFocus();
        QCOMPARE(m_controles, QStringList{"a"});
        QCOMPARE(m_sorties, QList<bool>{true});
        QVERIFY(!m_controle->parSortie());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(m_controles, QStringList{"a"});
        b->setText(QStringLiteral("non"));
        c->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), b);
        QCOMPARE(m_controles, (QStringList{"a", "b"}));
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

    // A command, clicked or pressed by its access key, first runs the check of the field that has the focus, as a
    // leave whose move is not made, and a refusal stops it; the quit button runs no check. The access keys are the
    // buttons', not the window's shortcuts, and type nothing in the field.
    void commandes_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("quitter");
        QTest::addColumn<bool>("touche");
        QTest::addColumn<QStringList>("controles");
        QTest::addColumn<QStringList>("commandes");
        const QStringList valider{"valider"};
        QTest::newRow("clic") << "b"
                              << "oui" << false << false << QStringList{"b"} << valider;
        QTest::newRow("clic_refuse") << "b"
                                     << "non" << false << false << QStringList{"b"} << QStringList();
        QTest::newRow("touche") << "b"
                                << "oui" << false << true << QStringList{"b"} << valider;
        QTest::newRow("touche_refusee") << "b"
                                        << "non" << false << true << QStringList{"b"} << QStringList();
        QTest::newRow("sans_deplacement") << "a"
                                          << "oui" << false << true << QStringList{"a"} << valider;
        QTest::newRow("quitter_clic") << "b"
                                      << "non" << true << false << QStringList() << QStringList{"quitter"};
        QTest::newRow("quitter_touche") << "b"
                                        << "non" << true << true << QStringList() << QStringList{"quitter"};
    }
    void commandes()
    {
        QFETCH(QString, champ);
        QFETCH(QString, texte);
        QFETCH(bool, quitter);
        QFETCH(bool, touche);
        QFETCH(QStringList, controles);
        QFETCH(QStringList, commandes);
        QLineEdit* l = champ == QLatin1String("a") ? a : b;
        // Leaving a sends the focus on to c: the field is reached again from there.
        for (int i = 0; i < 2; ++i) {
            l->setFocus();
            QCoreApplication::processEvents();
        }
        QCOMPARE(QApplication::focusWidget(), l);
        l->setText(texte);
        m_controles.clear();
        if (touche)
            QTest::keyClick(l, quitter ? Qt::Key_Q : Qt::Key_V, Qt::AltModifier);
        else
            QTest::mouseClick(quitter ? m_quitter : m_valider, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, controles);
        QCOMPARE(m_commandes, commandes);
        QCOMPARE(QApplication::focusWidget(), l);
        QCOMPARE(l->text(), texte);
        QCOMPARE(m_raccourcis, 0);
    }

    // Enter presses the button that has the focus, which shows it.
    void entreeSurBouton()
    {
        m_valider->setFocus();
        QCoreApplication::processEvents();
        QStyleOptionButton option;
        option.initFrom(m_valider);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        QTest::keyClick(m_valider, Qt::Key_Return);
        QTest::keyClick(m_valider, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_commandes, (QStringList{"valider", "valider"}));
    }

    // The focus going to the quit button checks nothing: the field left is checked once the user goes on
    // elsewhere, not when he comes back to it.
    void versQuitter()
    {
        for (int i = 0; i < 2; ++i) {
            b->setFocus();
            QCoreApplication::processEvents();
        }
        m_controles.clear();
        m_quitter->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, QStringList());
        b->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, QStringList());
        m_quitter->setFocus();
        c->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(m_controles, QStringList{"b"});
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
