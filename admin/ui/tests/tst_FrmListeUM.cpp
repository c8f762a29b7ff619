/*
 * Tests the medical-unit catalogue window on a fresh database seeded with three units, each code
 * stored four characters wide: U2, U1 with a NULL description, and U3. Each test opens the window
 * through afficher with the base's connection string. cleanup closes it and flushes deferred
 * deletes, so ouvert() is null before the next test. A row click is played by setting the current
 * item and emitting itemClicked, and a toolbar command by declencher. Most checks read both the
 * list and the UM table, to see that they agree after each add or delete.
 */
#include "Base.h"
#include "CatalogueUM.h"
#include "DossierProgramme.h"
#include "Erreur.h"
#include "Fenetres.h"
#include "FrmInfoDemar.h"
#include "FrmListeUM.h"
#include "GardeDialogues.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

class TestFrmListeUM : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    std::unique_ptr<DossierProgramme> m_p;
    FrmListeUM* m_f = nullptr;

    QTreeWidget* liste() const { return trouver<QTreeWidget>(*m_f, QStringLiteral("ListView1")); }
    QLineEdit* champ(const char* nom) const { return trouver<QLineEdit>(*m_f, QLatin1String(nom)); }

    // The rows as the user sees them: code and description.
    QStringList lignes() const
    {
        QStringList l;
        for (int i = 0; i < liste()->topLevelItemCount(); ++i)
            l << liste()->topLevelItem(i)->text(0) + u'|' + liste()->topLevelItem(i)->text(1);
        return l;
    }
    QStringList table() const
    {
        QStringList l;
        // rowid order is insertion order, the order the list shows and the order new rows are
        // appended in.
        QSqlQuery q = m_p->cx->executer(QStringLiteral("SELECT Um, LibelleUm FROM UM ORDER BY rowid"));
        while (q.next())
            l << q.value(0).toString() + u'|' + q.value(1).toString();
        return l;
    }
    void cliquer(int ligne) const
    {
        QTreeWidgetItem* item = liste()->topLevelItem(ligne);
        liste()->setCurrentItem(item);
        // Sets the current item first and then emits the signal, as a mouse click does.
        Q_EMIT liste()->itemClicked(item, 0);
    }
    static void fermer(QWidget* w)
    {
        w->close();
        // close may only schedule the deletion. Flushing DeferredDelete events deletes the window
        // now, so ouvert() stops returning it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        m_p = std::make_unique<DossierProgramme>();
        m_p->creerBase();
        m_p->ouvrirBase();
        // Inserted out of code order, so the list is seen to follow the table's order.
        m_p->cx->executer(QStringLiteral("INSERT INTO UM (Um, LibelleUm) VALUES ('U2  ', 'Soins'), ('U1  ', NULL), "
                                         "('U3  ', 'Balnéo')"));
        m_f = FrmListeUM::afficher(nullptr, m_p->chaine());
    }
    void cleanup()
    {
        if (FrmListeUM::ouvert())
            fermer(FrmListeUM::ouvert());
        fermerFenetres();
        m_p.reset();
    }

    void chargement()
    {
        QCOMPARE(m_f->windowTitle(), QStringLiteral("Catalogue des Unités Médicales"));
        QCOMPARE(liste()->headerItem()->text(0), QStringLiteral("Unité/Service médicale"));
        QCOMPARE(liste()->headerItem()->text(1), QStringLiteral("Description"));
        QCOMPARE(lignes(), (QStringList{"U2  |Soins", "U1  |", QString::fromUtf8("U3  |Balnéo")}));
        // Each row keeps its code behind a "$" in UserRole.
        QCOMPARE(liste()->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("$U1  "));
        const auto* barre = trouver<QToolBar>(*m_f, QStringLiteral("Toolbar1"));
        QStringList boutons;
        for (const QAction* a : barre->actions()) {
            boutons << a->objectName() + u'=' + a->text();
            // Every toolbar action must carry an icon.
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(boutons, (QStringList{"Ajouter=&Ajouter", "Supprimer=&Supprimer", "Aide=&Aide"}));
    }

    void ajout_complete_les_champs()
    {
        champ("Text1")->setText(QStringLiteral("A1"));
        champ("Text2")->clear();
        // "A1" with an empty description: both fields come back completed, and the row is added to
        // the list and the table with no box.
        declencher(*m_f, QStringLiteral("Ajouter"));
        QVERIFY(Dialogues::Test::vus().empty());
        // The code is padded with blanks to four characters.
        QCOMPARE(champ("Text1")->text(), QStringLiteral("A1  "));
        // An empty description becomes a single blank.
        QCOMPARE(champ("Text2")->text(), QStringLiteral(" "));
        QCOMPARE(lignes().last(), QStringLiteral("A1  | "));
        QCOMPARE(liste()->topLevelItem(3)->data(0, Qt::UserRole).toString(), QStringLiteral("$A1  "));
        QCOMPARE(table().last(), QStringLiteral("A1  | "));
    }

    void ajout_refuse_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // "u1" matches the stored "U1  " regardless of case.
        QTest::newRow("doublon_autre_casse") << "u1" << CatalogueUM::kDejaSaisie;
        // setText gets past the four-character typing limit, so the command itself refuses the
        // five-character code.
        QTest::newRow("code_colle_trop_long") << "U1234" << CatalogueUM::kTropLong;
    }

    void ajout_refuse()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QStringList avant = lignes();
        champ("Text1")->setText(code);
        champ("Text2")->setText(QStringLiteral("Autre"));
        declencher(*m_f, QStringLiteral("Ajouter"));
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{message});
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Information"));
        QCOMPARE(Dialogues::Test::vus().front().icone, QMessageBox::Information);
        // A refused add changes neither the list nor the table.
        QCOMPARE(lignes(), avant);
        QCOMPARE(table().size(), 3);
    }

    // Typed characters stop at four.
    void quatre_caracteres_tapes()
    {
        champ("Text1")->clear();
        // Keystrokes beyond the fourth are dropped.
        QTest::keyClicks(champ("Text1"), QStringLiteral("ABCDEF"));
        QCOMPARE(champ("Text1")->text(), QStringLiteral("ABCD"));
    }

    void clic_puis_suppression()
    {
        // Row 1 is U1, whose NULL description leaves Text2 empty.
        cliquer(1);
        QCOMPARE(champ("Text1")->text(), QStringLiteral("U1  "));
        QCOMPARE(champ("Text2")->text(), QString());
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes(), (QStringList{"U2  |Soins", QString::fromUtf8("U3  |Balnéo")}));
        QCOMPARE(table(), (QStringList{"U2  |Soins", QString::fromUtf8("U3  |Balnéo")}));
        // The fields keep their text; the next row clicked fills them again.
        QCOMPARE(champ("Text1")->text(), QStringLiteral("U1  "));
        // After the deletion, row 1 is U3.
        cliquer(1);
        QCOMPARE(champ("Text1")->text(), QStringLiteral("U3  "));
        QCOMPARE(champ("Text2")->text(), QString::fromUtf8("Balnéo"));
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // A row reached by the keyboard fills the fields as a click does.
    void ligne_choisie_au_clavier()
    {
        cliquer(0);
        QTest::keyClick(liste(), Qt::Key_Down);
        QCOMPARE(champ("Text1")->text(), QStringLiteral("U1  "));
        QCOMPARE(champ("Text2")->text(), QString());
        QTest::keyClick(liste(), Qt::Key_End);
        QCOMPARE(champ("Text1")->text(), QStringLiteral("U3  "));
    }

    void suppression_par_le_code_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("restent");
        // The row selected is U2; the code field names the unit deleted.
        QTest::newRow("code_court_complete") << "U3" << QStringList{"U2  |Soins", "U1  |"};
        QTest::newRow("autre_casse") << "u1" << QStringList{"U2  |Soins", QString::fromUtf8("U3  |Balnéo")};
        QTest::newRow("aucune_unite") << "U9" << QStringList{"U2  |Soins", "U1  |", QString::fromUtf8("U3  |Balnéo")};
    }

    void suppression_par_le_code()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, restent);
        cliquer(0);
        champ("Text1")->setText(code);
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes(), restent);
        QCOMPARE(table(), restent);
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // A failure the command did not foresee is told in a box, and the window and the table stand.
    void echec_imprevu_dit()
    {
        champ("Text1")->clear();
        // The empty code raises kCodeVide. That box fails with the given text, which is then told
        // in a warning.
        echouerAuProchainDialogue(QStringLiteral("Panne imprévue"));
        declencher(*m_f, QStringLiteral("Ajouter"));
        QCOMPARE(Dialogues::Test::textesVus(), (QStringList{CatalogueUM::kCodeVide, QStringLiteral("Panne imprévue")}));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        QCOMPARE(table().size(), 3);
        QCOMPARE(FrmListeUM::ouvert(), m_f);
    }

    void suppression_sans_ligne_choisie()
    {
        // With no current row, deleting does nothing even though the code field names an existing
        // unit.
        liste()->clearSelection();
        liste()->setCurrentItem(nullptr);
        champ("Text1")->setText(QStringLiteral("U1"));
        declencher(*m_f, QStringLiteral("Supprimer"));
        QCOMPARE(lignes().size(), 3);
        QCOMPARE(table().size(), 3);
    }

    void aide_une_fenetre_par_clic()
    {
        // Each Aide command opens its own help window, so two clicks give two visible windows.
        declencher(*m_f, QStringLiteral("Aide"));
        declencher(*m_f, QStringLiteral("Aide"));
        QList<FrmInfoDemar*> aides;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<FrmInfoDemar*>(w); a && a->isVisible())
                aides << a;
        QCOMPARE(aides.size(), 2);
        for (const FrmInfoDemar* a : aides) {
            QCOMPARE(a->windowTitle(), QStringLiteral("Aide sur le catalogue ds UMs"));
            QCOMPARE(a->texte(), QString::fromUtf8("* Ajouter :\n    1. Définir la nouvel unité médicale\n"
                                                   "    2. bouton [Ajouter]\n\n* Supprimer :\n"
                                                   "    2. bouton [Supprimer]"));
        }
    }

    // One window: a second command brings it forward as it stands; once closed, the next one reads the table
    // afresh.
    void une_seule_fenetre()
    {
        // A fourth unit is added behind the open window's back.
        m_p->cx->executer(QStringLiteral("INSERT INTO UM (Um, LibelleUm) VALUES ('U4  ', 'Neuf')"));
        // The second command returns the same window without rereading it: still three rows.
        QCOMPARE(FrmListeUM::afficher(nullptr, m_p->chaine()), m_f);
        QCOMPARE(lignes().size(), 3);
        fermer(m_f);
        QVERIFY(!FrmListeUM::ouvert());
        // Once closed, a new window reads the table afresh and shows the fourth unit.
        m_f = FrmListeUM::afficher(nullptr, m_p->chaine());
        QCOMPARE(lignes().size(), 4);
    }

    void base_illisible_aucune_fenetre()
    {
        fermer(m_f);
        const QString absente = m_p->chemin(QStringLiteral("Bd/Absente.mdb"));
        // A missing file throws Erreur, leaves no window registered and must not create the file.
        QVERIFY_THROWS_EXCEPTION(Erreur, FrmListeUM::afficher(nullptr, Base::chaineConnexion(absente)));
        QVERIFY(!FrmListeUM::ouvert());
        QVERIFY(!QFile::exists(absente));
        m_p->cx->executer(QStringLiteral("DROP TABLE UM"));
        // A base that exists but has no UM table throws as well.
        QVERIFY_THROWS_EXCEPTION(Erreur, FrmListeUM::afficher(nullptr, m_p->chaine()));
        QVERIFY(!FrmListeUM::ouvert());
    }
};

QTEST_MAIN(TestFrmListeUM)
#include "tst_FrmListeUM.moc"
