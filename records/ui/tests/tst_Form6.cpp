#include "Base.h"
#include "CartePatient.h"
#include "CarteSejour.h"
#include "FenetreResume.h"
#include "Fenetres.h"
#include "Fixture.h"
#include "Form6.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"
#include "ListePatients.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

// The windows the services open, one line each as it is shown: the window, then what it was opened on.
QStringList& ouvertes()
{
    static QStringList l;
    return l;
}

std::vector<std::unique_ptr<FenetreFabriquee>>& faites()
{
    static std::vector<std::unique_ptr<FenetreFabriquee>> v;
    return v;
}

template <typename T> T* fabriquer()
{
    auto* f = new T;
    faites().emplace_back(f);
    return f;
}

// "Form2 <view> <infos> <patient>|<stay>|<movement>".
struct CarteSejourTest : CarteSejour
{
    QString patient, sejour, mvt, vue, infos;
    void Connection(const QString&) override {}
    void ConnectionADO(const QString&) override {}
    void ClePatient(const QString& c) override { patient = c; }
    void CleAdmSejour(const QString&) override {}
    void CleSejour(const QString& c) override { sejour = c; }
    void CleMvt(const QString& c) override { mvt = c; }
    void iView(qint16 v) override { vue = QString::number(v); }
    void Definir_Struct() override {}
    void RemplirInfos(int n, int r) override { infos = QStringLiteral("%1,%2").arg(n).arg(r); }
    void RemplirCombo(const QStringList&, const QStringList&, const QString&) override {}
    void RemplirUm() override {}
    void montrer() override
    {
        ouvertes() << QStringLiteral("Form2 %1 %2 %3|%4|%5").arg(vue, infos, patient, sejour, mvt);
    }
    void abandonner() override {}
};

// "Form4 <method> <patient>|<movement>|<summary>".
struct FeuilleTest : FenetreResume
{
    QString patient, mvt, rhs, methode;
    void sKeyPatient(const QString& c) override { patient = c; }
    void sKeyMvt(const QString& c) override { mvt = c; }
    void sKeyRhs(const QString& c) override { rhs = c; }
    void Connx(const QString&) override {}
    void ConnAdo(const QString&) override {}
    void iMethode(qint16 m) override { methode = QString::number(m); }
    void DeclarSM(const TableauSM&) override {}
    void OuvrirConn() override {}
    void RemplirInfosSM() override {}
    void RemplirInfos(const QString&, int) override {}
    void RemplirCboLundi(int) override {}
    void montrer() override { ouvertes() << QStringLiteral("Form4 %1 %2|%3|%4").arg(methode, patient, mvt, rhs); }
    void abandonner() override {}
};

// "Form5 <mode> <patient>".
struct CartePatientTest : CartePatient
{
    QString mode, patient;
    void Mode(int m) override { mode = QString::number(m); }
    void Connexion(const QString&) override {}
    void DeclarPAT(const TableauPatient& t) override { patient = t[IndexPatient::IdPat].trimmed(); }
    void Ajouter() override {}
    void Charger() override {}
    void effacerEnregistre() override {}
    void interdireEnregistrer() override {}
    void montrer() override { ouvertes() << QStringLiteral("Form5 %1 %2").arg(mode, patient); }
    void abandonner() override {}
};

} // namespace

class TestForm6 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    Form6* b = nullptr;

    const GardeDialogues m_dialogues;

    template <typename T> T* w(const char* nom) const { return trouver<T>(*b, QLatin1String(nom)); }
    QString texte(const char* nom) const { return w<QLineEdit>(nom)->text(); }
    QTreeWidget* arbre() const { return w<QTreeWidget>("TreeView1"); }

    void choisirPatient(const QString& idPat)
    {
        auto* grille = w<QTableView>("DataGrid1");
        for (int i = 0; i < b->liste()->rowCount(); ++i) {
            if (b->liste()->idPat(i) == Fixture::idPat(idPat)) {
                grille->setCurrentIndex(b->liste()->index(i, 0));
                return;
            }
        }
        QFAIL("patient absent de la liste");
    }

    static void fermer(Form6* fenetre)
    {
        fenetre->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        f->remplir();
        Dialogues::Test::effacer();
        ouvertes().clear();
        Fabrique<CarteSejour>::installer(fabriquer<CarteSejourTest>);
        Fabrique<FenetreResume>::installer(fabriquer<FeuilleTest>);
        Fabrique<CartePatient>::installer(fabriquer<CartePatientTest>);
        b = Form6::partage();
    }
    void cleanup()
    {
        if (Form6::ouvert())
            fermer(Form6::ouvert());
        for (QWidget* t : QApplication::topLevelWidgets())
            delete qobject_cast<FrmInfoDemar*>(t);
        faites().clear();
        f.reset();
    }

    // At load: current patients by name, the tree of the first one, nothing clicked.
    void chargement()
    {
        QCOMPARE(b->windowTitle(), QStringLiteral("Liste de Patients /Séjours"));
        QCOMPARE(b->liste()->rowCount(), 4);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0003")));
        QCOMPARE(arbre()->topLevelItemCount(), 1);
        QTreeWidgetItem* sejour = arbre()->topLevelItem(0);
        QCOMPARE(Form6::cleDe(sejour), QStringLiteral("s$      5"));
        QVERIFY(!sejour->isExpanded());
        QVERIFY(sejour->font(0).bold());
        QCOMPARE(sejour->foreground(0).color(), QColor(128, 0, 128));
        QCOMPARE(sejour->child(0)->foreground(0).color(), QColor(0, 0, 128));
        QVERIFY(texte("Text2").isEmpty() && texte("Text3").isEmpty());
        QCOMPARE(w<QComboBox>("Combo1")->currentText(), QStringLiteral("Nom commence par?"));
        QCOMPARE(w<QComboBox>("Combo1")->count(), 26);
        const QAction* a = action(*w<QToolBar>("Toolbar2"), QStringLiteral("SejColler"));
        QCOMPARE(a->toolTip(), QStringLiteral("Coller un Séjour"));
        QStringList actives;
        for (const char* barre : {"Toolbar1", "Toolbar2"})
            for (const QAction* x : w<QToolBar>(barre)->actions())
                if (x->isEnabled())
                    actives << x->objectName();
        QCOMPARE(actives, QStringList{"SejA"});
    }

    // A new stay for the patient shown, with no node or a stay node current; nothing for a key that names no
    // patient.
    void nouveauSejour_data()
    {
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("sans_noeud") << "A0003"
                                    << ""
                                    << "" << QStringList{"Form2 0 1,0 " + Fixture::idPat("A0003") + "|11|"};
        QTest::newRow("noeud_sejour") << "A0003"
                                      << "s$      5"
                                      << "" << QStringList{"Form2 0 1,0 " + Fixture::idPat("A0003") + "|11|"};
        QTest::newRow("cle_tapee_sans_patient") << "A0003"
                                                << ""
                                                << "ZZZ" << QStringList{};
        QTest::newRow("cle_vide") << "A0003"
                                  << ""
                                  << " " << QStringList{};
    }
    void nouveauSejour()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, cle);
        QFETCH(QString, tape);
        QFETCH(QStringList, attendu);
        choisirPatient(idPat);
        if (!cle.isEmpty())
            b->TreeView1_NodeClick(b->noeud(cle));
        if (!tape.isEmpty())
            w<QLineEdit>("Text1")->setText(tape.trimmed());
        declencher(*w<QToolBar>("Toolbar2"), QStringLiteral("SejA"));
        QCOMPARE(ouvertes(), attendu);
    }

    // Summaries appear under a movement on expansion, each once however often it is expanded.
    void expansion()
    {
        choisirPatient(QStringLiteral("A0001"));
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0001")));
        QCOMPARE(arbre()->topLevelItemCount(), 2);
        QTreeWidgetItem* mvt = b->noeud(QStringLiteral("m$") + f->mvtC);
        QVERIFY(mvt);
        QCOMPARE(mvt->childCount(), 2);
        mvt->setExpanded(true);
        QCOMPARE(mvt->childCount(), 4);
        b->TreeView1_Expand(mvt);
        mvt->setExpanded(false);
        mvt->setExpanded(true);
        QCOMPARE(mvt->childCount(), 4);
        QCOMPARE(Form6::cleDe(mvt->child(2)), QStringLiteral("r$") + f->mvtC + QStringLiteral("#5220060011111"));
        QVERIFY(b->noeud(Form6::cleDe(mvt->child(3))));
        b->TreeView1_Expand(b->noeud(QStringLiteral("s$     10")));
        QCOMPARE(b->noeud(QStringLiteral("s$     10"))->childCount(), 2);
    }

    void clicNoeud_data()
    {
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("text3");
        const QString mvtA = Fixture::idMvt(2, "U01 ", "02012006", "8", "1", "15012006", "6", "2");
        QTest::newRow("mouvement_cle_du_sejour") << "A0001"
                                                 << "m$" + mvtA << "s$      2";
        QTest::newRow("sejour_un_mouvement") << "A0003"
                                             << "s$      5"
                                             << "";
        QTest::newRow("sejour_deux_mouvements_racine") << "A0001"
                                                       << "s$      2"
                                                       << "";
        QTest::newRow("entree_sans_enfant") << "A0001"
                                            << "1m0$" + mvtA << "";
        QTest::newRow("sans_entree") << "A0001"
                                     << "3m1"
                                     << "";
    }
    void clicNoeud()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, cle);
        QFETCH(QString, text3);
        choisirPatient(idPat);
        QTreeWidgetItem* n = b->noeud(cle);
        QVERIFY(n);
        w<QLineEdit>("Text3")->setText(QStringLiteral("reste"));
        b->TreeView1_NodeClick(n);
        QCOMPARE(texte("Text2"), cle);
        QCOMPARE(texte("Text3"), text3);
        // A rebuild forgets the click.
        b->Rafraichir();
        QVERIFY(texte("Text2").isEmpty() && texte("Text3").isEmpty());
    }

    // Typing the apostrophe warns and keeps it; Enter refuses the search and keeps the list.
    void rechercheApostrophe()
    {
        auto* text1 = w<QLineEdit>("Text1");
        text1->clear();
        QTest::keyClicks(text1, QStringLiteral("d'a"));
        QCOMPARE(text1->text(), QStringLiteral("d'a"));
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(),
                 (QStringList{"Les caractères (' ou \") ne sont pas admis", "Le caractère (') n'est pas admis!!"}));
        QCOMPARE(b->liste()->rowCount(), 4);

        text1->setText(QStringLiteral("mari"));
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(b->liste()->rowCount(), 1);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0002")));
    }

    // The first letter lists archived patients too and rebuilds the tree for the first of them.
    void lettreEtArchives()
    {
        auto* combo = w<QComboBox>("Combo1");
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("D"));
        QCOMPARE(b->liste()->rowCount(), 3);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0004")));
        QCOMPARE(arbre()->topLevelItemCount(), 0);

        QTest::mouseClick(w<QCheckBox>("Check1"), Qt::LeftButton);
        QCOMPARE(b->liste()->rowCount(), 1);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0002")));
    }

    // Ctrl+End reaches the last patient of a list longer than what the grid has read, at the first press;
    // the tree follows.
    void ctrlFinDerniereLigne()
    {
        {
            Base::Transaction t(*f->cx);
            for (int i = 0; i < 1000; ++i)
                f->patient(QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')),
                           QStringLiteral("ZZ%1").arg(i, 4, 10, QLatin1Char('0')), QString(),
                           QStringLiteral("00000000"), 1, QString(), 0);
            t.valider();
        }
        b->ChargerPatients();
        QVERIFY(b->liste()->canFetchMore());
        auto* grille = w<QTableView>("DataGrid1");
        QTest::keyClick(grille, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(b->liste()->rowCount(), 1004);
        QCOMPARE(grille->currentIndex().row(), 1003);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("Z0999")));
    }

    // A failed search is told and the previous list stays.
    void echecSignale()
    {
        f->cx->executer(QStringLiteral("ALTER TABLE PATIENT RENAME TO PATIENT_X"));
        w<QLineEdit>("Text1")->setText(QStringLiteral("mari"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Erreur"));
        QCOMPARE(b->liste()->rowCount(), 4);
        QCOMPARE(b->liste()->idPat(0), Fixture::idPat(QStringLiteral("A0003")));
    }

    void rafraichirFerme()
    {
        fermer(b);
        QVERIFY(!Form6::ouvert());
        Form6::partage()->Rafraichir();
        Form6* nouveau = Form6::ouvert();
        QVERIFY(nouveau);
        QCOMPARE(nouveau->liste()->rowCount(), 4);
        b = nouveau;
        QCOMPARE(arbre()->topLevelItemCount(), 1);
    }

    // The quote keys warn in the search box and the first-letter list, unless typed with a modifier; the
    // character still goes into the box.
    void avertissementGuillemets_data()
    {
        QTest::addColumn<QString>("boite");
        QTest::addColumn<QChar>("car");
        QTest::addColumn<int>("modifs");
        QTest::addColumn<bool>("averti");
        QTest::newRow("apostrophe_recherche") << "Text1" << QChar('\'') << 0 << true;
        QTest::newRow("guillemet_recherche") << "Text1" << QChar('"') << 0 << true;
        QTest::newRow("guillemet_lettre") << "Combo1" << QChar('"') << 0 << true;
        QTest::newRow("guillemet_avec_maj") << "Text1" << QChar('"') << int(Qt::ShiftModifier) << false;
        QTest::newRow("lettre_sans_avis") << "Text1" << QChar('d') << 0 << false;
        QTest::newRow("apostrophe_grille_sans_avis") << "DataGrid1" << QChar('\'') << 0 << false;
    }
    void avertissementGuillemets()
    {
        QFETCH(QString, boite);
        QFETCH(QChar, car);
        QFETCH(int, modifs);
        QFETCH(bool, averti);
        QWidget* cible = boite == QLatin1String("Combo1")      ? w<QComboBox>("Combo1")->lineEdit()
                         : boite == QLatin1String("DataGrid1") ? static_cast<QWidget*>(w<QTableView>("DataGrid1"))
                                                               : w<QLineEdit>("Text1");
        auto* edition = qobject_cast<QLineEdit*>(cible);
        if (edition)
            edition->clear();
        QTest::keyClick(cible, car.toLatin1(), Qt::KeyboardModifiers(modifs));
        const QStringList attendu = averti ? QStringList{"Les caractères (' ou \") ne sont pas admis"} : QStringList{};
        QCOMPARE(Dialogues::Test::textesVus(), attendu);
        if (edition)
            QCOMPARE(edition->text(), QString(car));
    }

    void aide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("texte_montre") << true;
        QTest::newRow("fichier_absent_rien") << false;
    }
    void aide()
    {
        QFETCH(bool, present);
        if (present) {
            QDir(f->dossier.path()).mkdir(QStringLiteral("Pub"));
            QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Pub/lstpatsej.nfo"),
                                f->dossier.filePath(QStringLiteral("Pub/lstpatsej.nfo"))));
        }
        QTest::mouseClick(w<QToolButton>("Command1"), Qt::LeftButton);
        FrmInfoDemar* fenetre = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (auto* i = qobject_cast<FrmInfoDemar*>(t))
                fenetre = i;
        }
        QCOMPARE(fenetre != nullptr, present);
        if (fenetre)
            QVERIFY(fenetre->texte().startsWith(QStringLiteral("LISTE DES PATIENTS ET DES SÉJOURS\n")));
        QVERIFY(Dialogues::Test::vus().empty());
        if (!fenetre)
            return;

        // What the help says of the two quote characters is what the search does: the apostrophe is
        // refused, the quotation mark is searched.
        QVERIFY(fenetre->texte().contains(QStringLiteral("Le caractère ' (apostrophe) n'est pas admis dans les "
                                                         "recherches ; le guillemet \" est\n   recherché")));
        f->patient(QStringLiteral("A0006"), QStringLiteral("O\"NEIL"), QStringLiteral("Sean"),
                   QStringLiteral("01011980"), 1, QStringLiteral("75001"), 0);
        auto* text1 = w<QLineEdit>("Text1");
        text1->setText(QStringLiteral("\""));
        QTest::keyClick(text1, Qt::Key_Return);
        QVERIFY(Dialogues::Test::vus().empty());
        QCOMPARE(b->liste()->rowCount(), 1);
        QCOMPARE(b->liste()->idPat(0), Fixture::idPat(QStringLiteral("A0006")));
    }
};

QTEST_MAIN(TestForm6)
#include "tst_Form6.moc"
