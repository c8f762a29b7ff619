/*
 * Drives the merge window through its buttons. lstFichier_0 and lstFichier_1 are filled by
 * cmdFicPat_0 and cmdFicPat_2, whose dialog is answered ahead of the click, and emptied by
 * cmdFicPat_1 and cmdFicPat_3. cmdFusion runs the merge. init gives a fresh program folder with
 * its Temp setting, sets Fusion's pause to zero and opens the window. cleanup closes every window
 * and checks that none stays registered. The tests cover the nine-entry limit, removal order,
 * failures told in boxes with the lists kept, and an empty run that does nothing.
 */
#include "Cdlg.h"
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "FrmFusion.h"
#include "Fusion.h"
#include "GardeDialogues.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QtTest>

class TestFrmFusion : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    std::unique_ptr<DossierProgramme> m_p;
    FrmFusion* m_f = nullptr;

    QListWidget* liste(int n) const { return trouver<QListWidget>(*m_f, QStringLiteral("lstFichier_%1").arg(n)); }
    void cliquer(const QString& nom) const { trouver<QAbstractButton>(*m_f, nom)->click(); }
    static QStringList entrees(const QListWidget* l)
    {
        QStringList e;
        for (int i = 0; i < l->count(); ++i)
            e << l->item(i)->text();
        return e;
    }
    // Adds through the add button, the dialog answering that name.
    void ajouter(int bouton, const QString& nom) const
    {
        // The answer is queued before the click, so the add button's dialog returns it; an empty
        // string stands for a cancelled dialog.
        Dialogues::Test::repondreTexte(nom);
        cliquer(QStringLiteral("cmdFicPat_%1").arg(bouton));
    }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        // No wait between the steps of a run, so the failing merge below returns at once.
        Fusion::definirPause(std::chrono::milliseconds(0));
        m_p = std::make_unique<DossierProgramme>();
        QVERIFY(QDir().mkpath(m_p->temp()));
        // Temp points at the test's own folder, which listes_vides_rien_ne_part checks is left
        // empty.
        m_p->reglage("Temp", m_p->temp());
        m_f = FrmFusion::afficher(nullptr);
        QVERIFY(m_f);
        QCOMPARE(m_f->windowTitle(), QStringLiteral("Fusionner des données"));
    }
    void cleanup()
    {
        fermerFenetres();
        // Closing must also clear what ouvert() returns, or the next init would reuse a closed
        // window.
        QVERIFY(!FrmFusion::ouvert());
        m_p.reset();
    }

    void ajout_jusqu_a_neuf_et_retrait()
    {
        for (int i = 1; i <= 9; ++i)
            ajouter(0, m_p->chemin(QStringLiteral("p%1.txt").arg(i)));
        // The same file twice is accepted; a tenth entry is not, without a dialog or a message.
        QCOMPARE(liste(0)->count(), 9);
        Dialogues::Test::effacer();
        // The tenth add is refused before any dialog opens: the count stays 9 and no box is
        // recorded.
        cliquer(QStringLiteral("cmdFicPat_0"));
        QCOMPARE(liste(0)->count(), 9);
        QVERIFY(Dialogues::Test::vus().empty());
        // The common dialog still carries the title that the earlier adds gave it.
        QCOMPARE(CDLG().titre, QStringLiteral("Fusion"));

        // The other list is apart; a cancelled dialog adds nothing.
        ajouter(2, m_p->chemin(QStringLiteral("s.txt")));
        ajouter(2, m_p->chemin(QStringLiteral("s.txt")));
        ajouter(2, QString());
        // Both copies of s.txt are kept; the cancelled third add left nothing.
        QCOMPARE(entrees(liste(1)), QStringList(2, m_p->chemin(QStringLiteral("s.txt"))));

        // Without a selection the first entry goes; else the selected one.
        liste(0)->setCurrentRow(-1);
        // With no current row, the first entry is removed, here p1.txt, so p2.txt becomes first.
        cliquer(QStringLiteral("cmdFicPat_1"));
        QCOMPARE(liste(0)->item(0)->text(), m_p->chemin(QStringLiteral("p2.txt")));
        // Row 3 of p2, p3, p4, p5 and so on is p5.txt. Removing it leaves 7 of the 9.
        liste(0)->setCurrentRow(3);
        cliquer(QStringLiteral("cmdFicPat_1"));
        QCOMPARE(liste(0)->count(), 7);
        QVERIFY(!entrees(liste(0)).contains(m_p->chemin(QStringLiteral("p5.txt"))));
        // Three removals on a list of two: the third, on an empty list, is harmless.
        cliquer(QStringLiteral("cmdFicPat_3"));
        cliquer(QStringLiteral("cmdFicPat_3"));
        cliquer(QStringLiteral("cmdFicPat_3"));
        QCOMPARE(liste(1)->count(), 0);

        // A window opened again starts empty.
        fermerFenetres();
        // A new window after closing starts empty.
        m_f = FrmFusion::afficher(nullptr);
        QCOMPARE(liste(0)->count(), 0);
    }

    void echec_imprevu_dit_data()
    {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QStringList>("patients");
        QTest::addColumn<QString>("premier");
        QTest::newRow("ajout") << "cmdFicPat_0" << QStringList() << QStringLiteral("Fusion");
        // With one patient file the merge runs, and its first box is titled Information; the add's
        // first box is the file dialog titled Fusion.
        QTest::newRow("fusion") << "cmdFusion" << QStringList{QStringLiteral("p.txt")} << QStringLiteral("Information");
    }

    // A failure a button's command did not foresee is told in a box, and the window and its lists stand.
    void echec_imprevu_dit()
    {
        QFETCH(QString, bouton);
        QFETCH(QStringList, patients);
        QFETCH(QString, premier);
        for (const QString& p : patients)
            ajouter(0, m_p->chemin(p));
        Dialogues::Test::effacer();
        // The next dialog fails with this text. The second recorded box is then the warning that
        // carries it.
        echouerAuProchainDialogue(QStringLiteral("Panne imprévue"));
        cliquer(bouton);
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        QCOMPARE(Dialogues::Test::vus().front().titre, premier);
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Panne imprévue"));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        // The lists keep what they held before the failure.
        QCOMPARE(liste(0)->count(), patients.size());
        QCOMPARE(FrmFusion::ouvert(), m_f);
    }

    void listes_vides_rien_ne_part()
    {
        // With both lists empty, nothing is shown and nothing is written to Temp.
        cliquer(QStringLiteral("cmdFusion"));
        QVERIFY(Dialogues::Test::vus().empty());
        QVERIFY(QDir(m_p->temp()).isEmpty());
    }

    void echec_dit_et_garde_les_listes()
    {
        // No loader in the program folder: the run fails and says so; the lists stay for another try.
        ajouter(0, m_p->chemin(QStringLiteral("p.txt")));
        ajouter(2, m_p->chemin(QStringLiteral("s.txt")));
        Dialogues::Test::effacer();
        cliquer(QStringLiteral("cmdFusion"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        const Dialogues::Vu& vu = Dialogues::Test::vus().front();
        // The message names the loader, the file's rank (1) and its path, then a CRLF; only this
        // beginning is checked.
        QVERIFY2(vu.texte.startsWith(QStringLiteral("La fusion a été interrompue : morpel.exe, fichier 1 (%1)\r\n")
                                         .arg(m_p->chemin(QStringLiteral("p.txt")))),
                 qPrintable(vu.texte));
        QCOMPARE(vu.titre, QStringLiteral("Information"));
        QCOMPARE(vu.icone, QMessageBox::Warning);
        QCOMPARE(liste(0)->count(), 1);
        QCOMPARE(liste(1)->count(), 1);
    }
};

QTEST_MAIN(TestFrmFusion)
#include "tst_FrmFusion.moc"
