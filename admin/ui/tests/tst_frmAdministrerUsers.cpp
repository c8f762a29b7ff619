/*
 * Tests the user-account window. Before each test, init writes a fresh password file holding three
 * accounts, all with the password "secret", and opens the window with no MDI area. After each
 * test, cleanup closes the window if it is still open, flushes deferred deletes and removes the
 * program folder. The tests read the list through its model, click rows by setting the current
 * index and emitting clicked, and fire toolbar actions by name. After a deletion, the password
 * file is compared line by line or byte by byte to see what was rewritten.
 */
#include "Administrer.h"
#include "Ansi.h"
#include "ComptesUtilisateurs.h"
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "frmAdministrerUsers.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"
#include "OutilsTest.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

class TestFrmAdministrerUsers : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    // Owns the temporary program folder that holds the password file.
    std::unique_ptr<DossierProgramme> m_p;
    frmAdministrerUsers* m_f = nullptr;

    QTreeView* liste() const { return trouver<QTreeView>(*m_f, QStringLiteral("ListView1")); }
    QLineEdit* champ(const char* nom) const { return trouver<QLineEdit>(*m_f, QLatin1String(nom)); }

    // Every cell as the user sees it.
    QStringList lignes() const
    {
        QStringList l;
        const QAbstractItemModel* m = liste()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            l << m->index(i, 0).data().toString() + u'|' + m->index(i, 1).data().toString();
        return l;
    }
    void cliquer(int ligne) const
    {
        const QModelIndex index = liste()->model()->index(ligne, 0);
        liste()->setCurrentIndex(index);
        // setCurrentIndex does not emit clicked, which is the signal the window uses to fill its
        // fields.
        Q_EMIT liste()->clicked(index);
    }
    QString psw() const { return m_p->chemin(QStringLiteral("Vantor.psw")); }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        m_p = std::make_unique<DossierProgramme>();
        QFile f(psw());
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const char* compte : {"Admin", "jean", "paul"})
            QCOMPARE(Administrer::AjouterUtilisateur(QLatin1String(compte), QStringLiteral("secret"), f), 1);
        f.close();
        // With a null area, the window opens as a top-level window.
        m_f = frmAdministrerUsers::afficher(nullptr);
    }
    void cleanup()
    {
        if (frmAdministrerUsers::ouvert()) {
            frmAdministrerUsers::ouvert()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        fermerFenetres();
        m_p.reset();
    }

    void chargement_sans_mot_de_passe_visible()
    {
        QCOMPARE(m_f->windowTitle(), QStringLiteral("Mot de passe"));
        QCOMPARE(liste()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Utilisateur"));
        QCOMPARE(liste()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mot de passe"));
        // The list shows asterisks in place of every password.
        QCOMPARE(lignes(), (QStringList{"Admin|********", "jean|********", "paul|********"}));
        QCOMPARE(champ("Text2")->echoMode(), QLineEdit::Password);
        // Typed, a password is masked as the list masks it, as in the login window's boxes.
        QCOMPARE(champ("Text2")->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, champ("Text2")),
                 int(u'*'));
        champ("Text2")->setText(QStringLiteral("tape"));
        cliquer(1);
        QCOMPARE(champ("Text1")->text(), QStringLiteral("jean"));
        // Clicking a row puts its name in Text1 and clears whatever was typed in Text2.
        QCOMPARE(champ("Text2")->text(), QString());
        QStringList boutons;
        for (const QAction* a : trouver<QToolBar>(*m_f, QStringLiteral("Toolbar1"))->actions())
            boutons << a->objectName() + u'=' + a->text();
        // Checks the order, object names and texts of the toolbar actions. '&' marks the mnemonic.
        QCOMPARE(boutons, (QStringList{"Ajouter=&Ajouter", "Supprimer=&Supprimer", "Aide=&Aide"}));
    }

    void ajouter_puis_supprimer()
    {
        champ("Text1")->setText(QString::fromUtf8("Zoé"));
        champ("Text2")->setText(QStringLiteral("pass"));
        declencher(*m_f, QStringLiteral("Ajouter"));
        QCOMPARE(lignes().last(), QString::fromUtf8("Zoé|********"));
        QCOMPARE(champ("Text1")->text(), QString::fromUtf8("Zoé"));
        // The name and password in another case still return 2, the value expected for a match at
        // 479. A deleted account returns 0.
        QCOMPARE(Administrer::VerifierUtilisateur(QString::fromUtf8("zoé"), QStringLiteral("PASS")), 2);

        // A blank password adds nothing and says nothing.
        champ("Text2")->setText(QStringLiteral("  "));
        declencher(*m_f, QStringLiteral("Ajouter"));
        // The count stays at 4, so nothing was added.
        QCOMPARE(lignes().size(), 4);

        const QStringList avant = Ansi::lireLignes(psw()).value();
        cliquer(1);
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes(), (QStringList{"Admin|********", "paul|********", QString::fromUtf8("Zoé|********")}));
        // Accounts read from the file keep their lines; the one added keeps the hash its row was given.
        const QStringList apres = Ansi::lireLignes(psw()).value();
        // Traced: jean's lines, avant[2] and avant[3], are removed and the other lines keep their
        // order. The six lines left belong to three accounts, and apres[5] is not compared with
        // avant.
        QCOMPARE(apres.mid(0, 5), (QStringList{avant[0], avant[1], avant[4], avant[5], avant[6]}));
        QCOMPARE(apres.size(), 6);
        QCOMPARE(Administrer::VerifierUtilisateur(QString::fromUtf8("Zoé"), QStringLiteral("pass")), 2);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("secret")), 0);
        // No file with the "$$" suffix is left behind after the rewrite.
        QVERIFY(!QFile::exists(psw() + QStringLiteral("$$")));
        QVERIFY(Dialogues::Test::vus().empty());
        // No row chosen since: a second click deletes nothing.
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes().size(), 3);
    }

    void suppression_sans_ligne_choisie()
    {
        const QByteArray avant = OutilsTest::lireOctets(psw());
        liste()->clearSelection();
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes().size(), 3);
        // With no row chosen, the file stays byte for byte the same.
        QCOMPARE(OutilsTest::lireOctets(psw()), avant);
        QVERIFY(Dialogues::Test::vus().empty());
    }

    void aide()
    {
        declencher(*m_f, QStringLiteral("Aide"));
        declencher(*m_f, QStringLiteral("Aide"));
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const auto* a = qobject_cast<FrmInfoDemar*>(w);
            if (!a || !a->isVisible())
                continue;
            ++n;
            QCOMPARE(a->windowTitle(), QString::fromUtf8("Aide à l'administration des utilisateurs"));
            QCOMPARE(a->texte(), QString::fromUtf8("* Ajouter :\n    1. Définir le nouveau compte\n"
                                                   "    2. bouton [Ajouter]\n\n* Supprimer :\n"
                                                   "    1. Sélectionner le compte\n    2. bouton [Supprimer]"));
        }
        // Each click opens its own help window, so two are visible.
        QCOMPARE(n, 2);
    }

    // In the main window's area the window keeps its size: no maximise button, and a maximised area gives it back.
    void taille_fixe_dans_la_zone()
    {
        m_f->close();
        // The top-level instance is closed and deleted first, so afficher creates a new one inside
        // the area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMdiArea zone;
        zone.resize(1000, 800);
        zone.show();
        m_f = frmAdministrerUsers::afficher(&zone);
        // Inside an area, afficher wraps the window in a QMdiSubWindow, which is its parent
        // widget.
        auto* sous = qobject_cast<QMdiSubWindow*>(m_f->parentWidget());
        QVERIFY(sous);
        QVERIFY(!(sous->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QSize taille = sous->size();
        sous->showMaximized();
        // QTRY_VERIFY polls, because the restore may happen only after events are processed.
        QTRY_VERIFY(!sous->isMaximized());
        QCOMPARE(sous->size(), taille);
        m_f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// QTEST_MAIN creates the application and runs each private slot between init and cleanup.
QTEST_MAIN(TestFrmAdministrerUsers)
#include "tst_frmAdministrerUsers.moc"
