/*
 * Tests the preferences window over an ini file and a database written in init. The file holds
 * Fichiers, Etablissement, Bases, Variables, a lower-case bases and an empty Autres; the database
 * holds one establishment row. Clicking a tree node fills the section, key and value fields and
 * decides which frame shows. Enter in the value field saves. Opening goes through afficher with
 * the administrator flag, and closing flushes deferred deletes so ouvert() is null afterwards.
 * Checks read the file back through lire, or compare its raw bytes when nothing may be written.
 */
#include "Base.h"
#include "DossierProgramme.h"
#include "EditeurPreferences.h"
#include "Fenetres.h"
#include "FrmPreferences.h"
#include "GardeDialogues.h"
#include "OutilsTest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestFrmPreferences : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    std::unique_ptr<DossierProgramme> m_p;
    FrmPreferences* m_f = nullptr;

    template <typename T> T* w(const char* nom) const { return trouver<T>(*m_f, QLatin1String(nom)); }
    QTreeWidget* arbre() const { return w<QTreeWidget>("TreeView1"); }
    QString texte(const char* nom) const { return w<QLineEdit>(nom)->text(); }

    // Returns the section node when cle is "*", else that section's child with the key text, or
    // nullptr when absent.
    QTreeWidgetItem* noeud(const QString& section, const QString& cle = QStringLiteral("*")) const
    {
        for (int i = 0; i < arbre()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* s = arbre()->topLevelItem(i);
            if (s->text(0) != section)
                continue;
            if (cle == QLatin1String("*"))
                return s;
            for (int j = 0; j < s->childCount(); ++j)
                if (s->child(j)->text(0) == cle)
                    return s->child(j);
        }
        return nullptr;
    }
    void cliquer(QTreeWidgetItem* n) const
    {
        // A QVERIFY failure here leaves only this helper, not the calling test.
        QVERIFY(n);
        arbre()->setCurrentItem(n);
        Q_EMIT arbre()->itemClicked(n, 0);
    }
    void entree(const QString& section, const QString& cle, const QString& valeur) const
    {
        w<QLineEdit>("Text1")->setText(section);
        w<QLineEdit>("Text2")->setText(cle);
        w<QLineEdit>("Text3")->setText(valeur);
        // Return in the value field is the user's save, so the tests go through the same path.
        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_Return);
    }
    void ouvrir(bool administrateur = false)
    {
        m_f = FrmPreferences::afficher(nullptr, administrateur, {});
        QVERIFY(m_f);
    }
    static void fermer(QWidget* f)
    {
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        // A new folder for each test. The file written below has CRLF lines and empty Etab_Nom and
        // Finess, so chargement can see that those values came from the database.
        m_p = std::make_unique<DossierProgramme>();
        // The file begins with Fichiers, which is not shown; "bases" is not Bases.
        QVERIFY(OutilsTest::ecrireOctets(
            m_p->ini, "[Fichiers]\r\nCim=c\r\n[Etablissement]\r\nEtab_Nom=\r\nFiness=\r\n[Bases]\r\n1=/d/a.mdb\r\n"
                      "[Variables]\r\nActes_Medicaux=1\r\nDependances=abc\r\n[bases]\r\nX=y\r\n[Autres]\r\n"));
        m_p->creerBase();
        const Base::Connexion c(m_p->base);
        // The one establishment row whose values the window copies into the file.
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (Etab_Nom, Finess) VALUES (?, ?)"),
                   {QString::fromUtf8("L'Hôpital"), QStringLiteral("123456789")});
    }
    void cleanup()
    {
        if (FrmPreferences::ouvert())
            fermer(FrmPreferences::ouvert());
        fermerFenetres();
        m_p.reset();
    }

    // The tree of the three sections in file order, and the establishment copied into the file.
    void chargement()
    {
        ouvrir();
        QCOMPARE(m_f->windowTitle(), QStringLiteral("Préférences"));
        QStringList vus;
        for (int i = 0; i < arbre()->topLevelItemCount(); ++i) {
            QStringList cles;
            for (int j = 0; j < arbre()->topLevelItem(i)->childCount(); ++j)
                cles << arbre()->topLevelItem(i)->child(j)->text(0);
            vus << arbre()->topLevelItem(i)->text(0) + u':' + cles.join(u',');
        }
        // Only three sections are shown, in file order. Fichiers, the lower-case bases and the
        // empty Autres are absent.
        QCOMPARE(vus,
                 (QStringList{"Etablissement:Etab_Nom,Finess", "Bases:1", "Variables:Actes_Medicaux,Dependances"}));
        // Loading wrote the database's establishment into the file.
        QCOMPARE(m_p->lire("Etablissement", "Etab_Nom"), QString::fromUtf8("L'Hôpital"));
        QCOMPARE(m_p->lire("Etablissement", "Finess"), QStringLiteral("123456789"));
        QCOMPARE(w<QPlainTextEdit>("Text4")->toPlainText(),
                 QString::fromUtf8("Confirmer la saisie d'une nouvelle valeur par la touche [Entrée]\n"));
        QCOMPARE(w<QGroupBox>("Frame1")->title(), QStringLiteral("Valeur"));
        QCOMPARE(w<QGroupBox>("Frame2")->title(), QStringLiteral("Reprise de l'information"));
        QCOMPARE(w<QPushButton>("Command1")->text(), QStringLiteral("&Quitter"));
        // The browse button stays off until a Bases key is chosen.
        QVERIFY(!w<QToolButton>("Command2")->isEnabled());
    }

    void sans_fichier_arbre_vide()
    {
        // Without a file, the tree is empty and the window still opens.
        QVERIFY(QFile::remove(m_p->ini));
        ouvrir();
        QCOMPARE(arbre()->topLevelItemCount(), 0);
    }

    // A key of Variables: the option of its value, the value written back when it was neither 0 nor 1.
    void cle_de_variables()
    {
        ouvrir();
        cliquer(noeud(QStringLiteral("Variables"), QStringLiteral("Actes_Medicaux")));
        QCOMPARE(texte("Text1"), QStringLiteral("Variables"));
        QCOMPARE(texte("Text2"), QStringLiteral("Actes_Medicaux"));
        QVERIFY(w<QGroupBox>("Frame2")->isVisibleTo(m_f));
        QVERIFY(!w<QGroupBox>("Frame1")->isVisibleTo(m_f));
        QVERIFY(!w<QPlainTextEdit>("Text4")->isVisibleTo(m_f));
        // A value of 1 checks Option1_1, and the file keeps "1".
        QVERIFY(w<QRadioButton>("Option1_1")->isChecked());
        QCOMPARE(m_p->lire("Variables", "Actes_Medicaux"), QStringLiteral("1"));

        cliquer(noeud(QStringLiteral("Variables"), QStringLiteral("Dependances")));
        QVERIFY(w<QRadioButton>("Option1_0")->isChecked());
        // "abc" is neither 0 nor 1: Option1_0 is checked and "0" is written back.
        QCOMPARE(m_p->lire("Variables", "Dependances"), QStringLiteral("0"));

        // A click on an option writes at once, without a message.
        w<QRadioButton>("Option1_1")->click();
        // The option click was written at once, with no box.
        QCOMPARE(m_p->lire("Variables", "Dependances"), QStringLiteral("1"));
        QVERIFY(Dialogues::Test::vus().empty());

        // A section node empties the fields and leaves the frames as they were.
        cliquer(noeud(QStringLiteral("Variables")));
        // A section node clears the section and key fields, but Frame2 stays shown.
        QCOMPARE(texte("Text1"), QString());
        QCOMPARE(texte("Text2"), QString());
        QVERIFY(w<QGroupBox>("Frame2")->isVisibleTo(m_f));
    }

    void cle_de_bases_et_parcourir()
    {
        ouvrir();
        cliquer(noeud(QStringLiteral("Bases"), QStringLiteral("1")));
        QVERIFY(w<QGroupBox>("Frame1")->isVisibleTo(m_f));
        QVERIFY(!w<QGroupBox>("Frame2")->isVisibleTo(m_f));
        QCOMPARE(texte("Text3"), QStringLiteral("/d/a.mdb"));
        QVERIFY(w<QToolButton>("Command2")->isEnabled());

        // A snapshot of the file, to prove that browsing writes nothing.
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        const QString autre = m_p->chemin(QStringLiteral("Bd/Bdio.mdb"));
        Dialogues::Test::repondreTexte(autre);
        w<QToolButton>("Command2")->click();
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        // The browse command shows one dialog, and its answer goes into Text3.
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Nouveau répertoire"));
        QCOMPARE(texte("Text3"), autre);
        // Nothing written before Enter.
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);

        // Cancel changes nothing.
        Dialogues::Test::repondreTexte(QString());
        // An empty answer, standing for a cancelled dialog, leaves Text3 as it was.
        w<QToolButton>("Command2")->click();
        QCOMPARE(texte("Text3"), autre);

        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_Return);
        // Enter writes the browsed path and reports kSauvegardeReussie.
        QCOMPARE(m_p->lire("Bases", "1"), autre);
        QCOMPARE(Dialogues::Test::textesVus().last(), EditeurPreferences::kSauvegardeReussie);

        // Etablissement keys do not browse.
        cliquer(noeud(QStringLiteral("Etablissement"), QStringLiteral("Finess")));
        QVERIFY(!w<QToolButton>("Command2")->isEnabled());
        // Clicking an Etablissement key turns the browse button off again and shows the key's
        // value.
        QCOMPARE(texte("Text3"), QStringLiteral("123456789"));
    }

    // A failure the browse button's command did not foresee is told in a box, and the window stands.
    void echec_imprevu_dit()
    {
        ouvrir();
        cliquer(noeud(QStringLiteral("Bases"), QStringLiteral("1")));
        echouerAuProchainDialogue(QStringLiteral("Panne imprévue"));
        w<QToolButton>("Command2")->click();
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Nouveau répertoire"));
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Panne imprévue"));
        // The failed browse leaves the old value in Text3.
        QCOMPARE(texte("Text3"), QStringLiteral("/d/a.mdb"));
        QCOMPARE(FrmPreferences::ouvert(), m_f);
    }

    // A value saved under Etablissement reaches the database's one row.
    void enregistrer_l_etablissement()
    {
        ouvrir();
        cliquer(noeud(QStringLiteral("Etablissement"), QStringLiteral("Etab_Nom")));
        w<QLineEdit>("Text3")->setText(QString::fromUtf8("Clinique Sainte-Anne"));
        // The save reaches the database as well: still one row, with the new name and the old
        // Finess.
        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{EditeurPreferences::kSauvegardeReussie});
        const Base::Connexion c(m_p->base);
        QCOMPARE(c.valeur(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENT")).toInt(), 1);
        QCOMPARE(c.valeur(QStringLiteral("SELECT Etab_Nom || '|' || Finess FROM ETABLISSEMENT")).toString(),
                 QString::fromUtf8("Clinique Sainte-Anne|123456789"));
    }

    void utilisateur_ne_change_pas_fichiers()
    {
        ouvrir(false);
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        // Without the administrator flag, a value under Fichiers is refused in one box, and the
        // file's bytes stay the same.
        entree(QStringLiteral("Fichiers"), QStringLiteral("Tables"), QStringLiteral("/tmp/autre"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QVERIFY(!Dialogues::Test::textesVus().contains(EditeurPreferences::kSauvegardeReussie));
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
    }

    void fichier_en_lecture_seule()
    {
        ouvrir(true);
        // With the file read-only, the save fails. Permissions are restored before the checks, so
        // a failing comparison cannot leave the file locked for cleanup.
        QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner));
        entree(QStringLiteral("Bases"), QStringLiteral("1"), QStringLiteral("/d/b.mdb"));
        QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        // The single box begins with kNonEnregistree, and the old path stays in the file.
        QVERIFY(Dialogues::Test::textesVus().front().startsWith(EditeurPreferences::kNonEnregistree));
        QCOMPARE(m_p->lire("Bases", "1"), QStringLiteral("/d/a.mdb"));
    }

    void une_seule_fenetre_et_quitter()
    {
        ouvrir();
        // A second afficher returns the open window.
        QCOMPARE(FrmPreferences::afficher(nullptr, false, {}), m_f);
        w<QPushButton>("Command1")->click();
        // Quitter closes the window; flushing the deferred delete lets ouvert() return null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FrmPreferences::ouvert());
    }
};

QTEST_MAIN(TestFrmPreferences)
#include "tst_FrmPreferences.moc"
