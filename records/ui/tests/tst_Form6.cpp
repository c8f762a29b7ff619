/*
 * Qt Test suite for the shared patient and stay browser Form6. Each test fills a Fixture database
 * and swaps the three window factories for subclasses that record every window shown as one line
 * in ouvertes(). It then calls Form6::partage() and drives toolbar actions, keys and mouse clicks
 * on the grid, tree and search boxes. Results are read back from the recorded lines, the dialog
 * texts captured by Dialogues::Test, the print calls counted on GardeShell, and SQL counts. init
 * must install the factories before asking for the form, and cleanup closes the form before the
 * recorded windows are destroyed.
 */
#include "Base.h"
#include "CartePatient.h"
#include "CarteSejourEnregistreuse.h"
#include "Enregistreur.h"
#include "Fenetres.h"
#include "FeuilleResumeEnregistreuse.h"
#include "Fixture.h"
#include "Form6.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "ListePatients.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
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
    // Function-local static, so it is shared by every test; init clears it. Tests compare the
    // whole list, so both the order of the lines and their number matter.
    static QStringList l;
    return l;
}

// Owns every window the installed factories create, so each outlives the call that opened it.
// cleanup clears it only after the browser has been closed.
std::vector<std::unique_ptr<FenetreFabriquee>>& faites()
{
    static std::vector<std::unique_ptr<FenetreFabriquee>> v;
    return v;
}

// Factory handed to Fabrique<...>::installer. It returns a raw pointer while faites() keeps
// ownership, so whoever receives the window must not delete it.
template <typename T> T* fabriquer()
{
    auto* f = new T;
    faites().emplace_back(f);
    return f;
}

// "Form2 <view> <infos> <patient>|<stay>|<movement>".
struct CarteSejourTest : CarteSejourEnregistreuse
{
    // Runs the recording window's own showing first, then appends the line built from the values
    // read back with valueDe. Only the patient key is trimmed, so a stay key keeps its padding, as
    // in "A0001|      2|" in the commandes data.
    void montrer() override
    {
        CarteSejourEnregistreuse::montrer();
        ouvertes() << QStringLiteral("Form2 %1 %2 %3|%4|%5")
                          .arg(valeurDe("iView"), valeurDe("RemplirInfos"), valeurDe("ClePatient").trimmed(),
                               valeurDe("CleSejour"), valeurDe("CleMvt"));
    }
};

// "Form4 <method> <patient>|<movement>|<summary>".
struct FeuilleTest : FeuilleResumeEnregistreuse
{
    // Same scheme as the stay card. For example, a summary opened for a new entry records "Form4 1
    // A0001|<movement>|5220060011111": method, trimmed patient, then movement and summary keys as
    // given.
    void montrer() override
    {
        FeuilleResumeEnregistreuse::montrer();
        ouvertes() << QStringLiteral("Form4 %1 %2|%3|%4")
                          .arg(valeurDe("iMethode"), valeurDe("sKeyPatient").trimmed(), valeurDe("sKeyMvt"),
                               valeurDe("sKeyRhs"));
    }
};

// "Form5 <mode> <patient>".
struct CartePatientTest : CartePatient, Enregistreur
{
    // Each setter the browser calls is only noted through noter instead of acting, so the card
    // never touches the database. montrer then records the noted mode and patient. The new-patient
    // case yields "Form5 1 " with an empty patient part.
    void Mode(int m) override { noter(QStringLiteral("Mode %1").arg(m)); }
    void Connexion(const QString& c) override { noter(QStringLiteral("Connexion ") + c); }
    void DeclarPAT(const TableauPatient& t) override
    {
        // The identifier is stored padded with blanks, so it is trimmed to compare against plain
        // ids such as "A0001".
        noter(QStringLiteral("DeclarPAT ") + t[IndexPatient::IdPat].trimmed());
    }
    void Ajouter() override { noter(QStringLiteral("Ajouter")); }
    void Charger() override { noter(QStringLiteral("Charger")); }
    void effacerEnregistre() override { noter(QStringLiteral("effacerEnregistre")); }
    void interdireEnregistrer() override { noter(QStringLiteral("interdireEnregistrer")); }
    void montrer() override
    {
        noterMontree();
        ouvertes() << QStringLiteral("Form5 %1 %2").arg(valeurDe("Mode"), valeurDe("DeclarPAT"));
    }
    // Only flags the card as abandoned; the object itself stays in faites() until cleanup.
    void abandonner() override { abandonnee = true; }
};

} // namespace

// Drives one Form6 per test against a fresh Fixture. The helpers reach the form's widgets by
// object name, so renaming a widget in the form breaks the lookups here.
class TestForm6 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Not owned. It comes from Form6::partage(), is closed by cleanup through fermer, and
    // rafraichirFerme reassigns it to the window reopened there.
    Form6* b = nullptr;

    // Lives as long as the test object, unlike m_shell and f, which init and cleanup rebuild for
    // every test.
    const GardeDialogues m_dialogues;
    // Rebuilt in init, so its appels list holds only the calls made by the current test; the print
    // cases compare its size to the expected page count.
    std::unique_ptr<GardeShell> m_shell;

    // Looks a child of the form up by object name through trouver. Callers dereference the result
    // at once, so every name used must exist in the form.
    template <typename T> T* w(const char* nom) const { return trouver<T>(*b, QLatin1String(nom)); }
    QString texte(const char* nom) const { return w<QLineEdit>(nom)->text(); }
    QTreeWidget* arbre() const { return w<QTreeWidget>("TreeView1"); }
    // Names starting with "Pat" are patient commands on Toolbar1; every other name, for example
    // "SejColler" or "SejS", is looked up on Toolbar2.
    QAction* commande(const char* nom) const
    {
        const QString n = QLatin1String(nom);
        return action(*w<QToolBar>(n.startsWith(QLatin1String("Pat")) ? "Toolbar1" : "Toolbar2"), n);
    }

    // The patient, then the node of that key made current as a click or a key would (summaries listed first).
    void choisirNoeud(const QString& idPat, const QString& cle)
    {
        // The patient comes first because selecting a row rebuilds the tree, which would drop any
        // node made current before it.
        choisirPatient(idPat);
        // An empty key means the patient alone, with no node made current.
        if (cle.isEmpty())
            return;
        // Summary nodes exist only once their movement is expanded (see expansion). So the
        // movement key is derived and expanded first: "r$<mvt>#5220060011111" drops "r$", keeps
        // what precedes '#', and becomes "m$<mvt>".
        if (cle.startsWith(QLatin1String("r$")))
            b->noeud(QStringLiteral("m$") + cle.mid(2).section(u'#', 0, 0))->setExpanded(true);
        QTreeWidgetItem* n = b->noeud(cle);
        QVERIFY(n);
        // setCurrentItem goes through the view's current-item change, the path a click or arrow
        // key takes, rather than calling the form's click handler directly.
        arbre()->setCurrentItem(n);
    }

    // As the mouse makes one: a press and a release, then the double-click.
    static void doubleClic(QWidget* vue, const QPoint& ou)
    {
        // Positions are in the coordinates of the widget passed, so callers pass the view's
        // viewport, not the view.
        QTest::mouseClick(vue, Qt::LeftButton, {}, ou);
        QTest::mouseDClick(vue, Qt::LeftButton, {}, ou);
    }

    // A click on the row's selector at the grid's left edge.
    void marquerLigne(int ligne)
    {
        // Clicks the vertical header at the middle of the row's section. For example, a section 30
        // pixels high starting at 60 is hit at y = 75, halfway across the header's width.
        QHeaderView* entete = w<QTableView>("DataGrid1")->verticalHeader();
        const QPoint centre(entete->width() / 2,
                            entete->sectionViewportPosition(ligne) + entete->sectionSize(ligne) / 2);
        QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, centre);
    }

    // Linear scan over the rows the model reports. Ids are compared in their stored form through
    // Fixture::idPat. Returns -1 when the patient is absent, which suppressionPatient uses to
    // check that a deletion reached the list.
    int ligneDe(const QString& idPat) const
    {
        for (int i = 0; i < b->liste()->rowCount(); ++i)
            if (b->liste()->idPat(i) == Fixture::idPat(idPat))
                return i;
        return -1;
    }

    // The patient a stay is filed under, without the blanks that complete stored identifiers.
    QString proprietaire(int sejour) const
    {
        // Fixture::sejour turns the stay number into its stored key. The NumAdmin read back is
        // trimmed so it can be compared with plain ids such as "A0004".
        return f->cx
            ->valeur(QStringLiteral("SELECT NumAdmin FROM SEJOUR WHERE IdSejour = ?"), {Fixture::sejour(sejour)})
            .toString()
            .trimmed();
    }

    // Moves the grid's current index, the same path a click takes, so the form reacts as it would
    // to the user: Text1 and the tree follow the new row.
    void choisirPatient(const QString& idPat)
    {
        auto* grille = w<QTableView>("DataGrid1");
        for (int i = 0; i < b->liste()->rowCount(); ++i) {
            if (b->liste()->idPat(i) == Fixture::idPat(idPat)) {
                grille->setCurrentIndex(b->liste()->index(i, 0));
                return;
            }
        }
        // Fails the calling step when the id is not among the rows the model reports.
        QFAIL("patient absent de la liste");
    }

    // A thousand current patients, identifiers "<l>0000" on and names "<l><l>0000" on.
    void milleCourants(QChar l) const
    {
        // One transaction around the thousand inserts. With l = 'Z', i = 7 gives id "Z0007" and
        // name "ZZ0007", since arg pads i to four digits with zeros.
        Base::Transaction t(*f->cx);
        for (int i = 0; i < 1000; ++i)
            f->patient(l + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                       QString(2, l) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QString(),
                       QStringLiteral("00000000"), 1, QString(), 0);
        t.valider();
    }

    static void fermer(Form6* fenetre)
    {
        // Flushes pending deferred deletions at once, so anything the close scheduled with
        // deleteLater is gone before the test goes on. rafraichirFerme relies on Form6::ouvert()
        // being null right after.
        fenetre->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    // Order matters. The database is filled and the factories installed before Form6::partage(),
    // so the first list loaded sees the fixture data and any window the form opens is a recording
    // one. The captured dialogs and recorded lines are emptied before anything can add to them.
    void init()
    {
        f = std::make_unique<Fixture>();
        f->remplir();
        Dialogues::Test::effacer();
        ouvertes().clear();
        m_shell = std::make_unique<GardeShell>();
        Fabrique<CarteSejour>::installer(fabriquer<CarteSejourTest>);
        Fabrique<FenetreResume>::installer(fabriquer<FeuilleTest>);
        Fabrique<CartePatient>::installer(fabriquer<CartePatientTest>);
        b = Form6::partage();
    }
    // The form is closed while the windows it opened are still alive in faites(). Help windows
    // left by the aide test are deleted; qobject_cast gives null for any other top-level, and
    // deleting null does nothing. The shell and the fixture go last.
    void cleanup()
    {
        if (Form6::ouvert())
            fermer(Form6::ouvert());
        for (QWidget* t : QApplication::topLevelWidgets())
            delete qobject_cast<FrmInfoDemar*>(t);
        faites().clear();
        m_shell.reset();
        f.reset();
    }

    // At load: current patients by name, the tree of the first one, nothing clicked.
    void chargement()
    {
        // Four current patients, with A0003 first in name order and shown in Text1. Its single
        // stay is keyed with the number right-aligned in seven characters ("s$      5"), collapsed
        // and bold.
        QCOMPARE(b->windowTitle(), QStringLiteral("Liste de Patients /Séjours"));
        QCOMPARE(b->liste()->rowCount(), 4);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0003")));
        QCOMPARE(arbre()->topLevelItemCount(), 1);
        QTreeWidgetItem* sejour = arbre()->topLevelItem(0);
        QCOMPARE(Form6::cleDe(sejour), QStringLiteral("s$      5"));
        QVERIFY(!sejour->isExpanded());
        QVERIFY(sejour->font(0).bold());
        // Colours are checked as exact RGB values: the stay row and its first child have different
        // foregrounds.
        QCOMPARE(sejour->foreground(0).color(), QColor(128, 0, 128));
        QCOMPARE(sejour->child(0)->foreground(0).color(), QColor(0, 0, 128));
        // No node has been clicked, so both context boxes are empty.
        QVERIFY(texte("Text2").isEmpty() && texte("Text3").isEmpty());
        QCOMPARE(w<QComboBox>("Combo1")->currentText(), QStringLiteral("Nom commence par?"));
        QCOMPARE(w<QComboBox>("Combo1")->count(), 26);
        const QAction* a = action(*w<QToolBar>("Toolbar2"), QStringLiteral("SejColler"));
        QCOMPARE(a->toolTip(), QStringLiteral("Coller un Séjour (Ctrl+V)"));
        // Enabled actions are gathered across both toolbars in toolbar order, and the comparison
        // is ordered. Both paste and undo-paste are absent because nothing has been cut yet.
        QStringList actives;
        for (const char* barre : {"Toolbar1", "Toolbar2"})
            for (const QAction* x : w<QToolBar>(barre)->actions())
                if (x->isEnabled())
                    actives << x->objectName();
        QCOMPARE(actives, (QStringList{"PatA", "PatM", "PatS", "PatV", "PatI", "SejA", "SejM", "SejS", "SejV", "SejI",
                                       "SejCouper"}));
    }

    // A new stay for the patient shown, with no node or a stay node current; nothing for a key that names no
    // patient.
    void nouveauSejour_data()
    {
        // tape is what is typed into Text1 before "SejA". The " " row trims to an empty box, while
        // "" means the box is left as it is, so the two rows test different cases.
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QStringList>("attendu");
        // Both the no-node row and the stay-node row record the same stay card, opened on patient
        // A0003.
        QTest::newRow("sans_noeud") << "A0003"
                                    << ""
                                    << "" << QStringList{"Form2 0 1 0 A0003|11|"};
        QTest::newRow("noeud_sejour") << "A0003"
                                      << "s$      5"
                                      << "" << QStringList{"Form2 0 1 0 A0003|11|"};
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
        // Calls the form's click handler directly instead of simulating a mouse click.
        if (!cle.isEmpty())
            b->TreeView1_NodeClick(b->noeud(cle));
        if (!tape.isEmpty())
            w<QLineEdit>("Text1")->setText(tape.trimmed());
        // Triggers "SejA" by name on Toolbar2; the expected lines show the stay card recorded only
        // when the box still names the patient.
        declencher(*w<QToolBar>("Toolbar2"), QStringLiteral("SejA"));
        QCOMPARE(ouvertes(), attendu);
    }

    // Each button's operation for the node current: the window opened and what it was opened on, or the pages
    // printed; nothing for the entry, exit and no-entry nodes, nor for "SejV", nor for "SejI" on a summary.
    void commandes_data()
    {
        // pages is compared with the number of print calls on the shell. The rows cover new,
        // modify, view and print for patients, stays, movements and summaries, plus the nodes for
        // which a command must do nothing.
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QStringList>("attendu");
        QTest::addColumn<int>("pages");
        // Movement keys are built by Fixture::idMvt from the stay number and the movement's
        // fields, so they match the keys the tree gives its nodes.
        const QString mvtA = Fixture::idMvt(2, "U01 ", "02012006", "8", "1", "15012006", "6", "2");
        const QString mvtC = Fixture::idMvt(10, "U03 ", "20122006", "6", "2", "", "", "");
        // A summary key is "r$", the movement key, "#", then the summary's own identifier.
        const QString resume = "r$" + mvtC + "#5220060011111";
        QTest::newRow("patient_nouveau") << "A0001"
                                         << ""
                                         << "PatA" << QStringList{"Form5 1 "} << 0;
        QTest::newRow("patient_modifie") << "A0001"
                                         << ""
                                         << "PatM" << QStringList{"Form5 2 A0001"} << 0;
        QTest::newRow("patient_vu") << "A0001"
                                    << ""
                                    << "PatV" << QStringList{"Form5 0 A0001"} << 0;
        QTest::newRow("patient_imprime") << "A0001"
                                         << ""
                                         << "PatI" << QStringList{} << 1;
        QTest::newRow("mouvement_suivant")
            << "A0001"
            << "m$" + mvtA << "SejA" << QStringList{"Form2 0 1 1 A0001|      2|" + mvtA} << 0;
        QTest::newRow("resume_nouveau") << "A0001" << resume << "SejA"
                                        << QStringList{"Form4 1 A0001|" + mvtC + "|5220060011111"} << 0;
        QTest::newRow("sejour_modifie") << "A0001"
                                        << "s$      2"
                                        << "SejM" << QStringList{"Form2 1 0 0 A0001|      2|"} << 0;
        QTest::newRow("mouvement_modifie")
            << "A0001"
            << "m$" + mvtA << "SejM" << QStringList{"Form2 1 0 0 A0001|      2|" + mvtA} << 0;
        QTest::newRow("resume_corrige") << "A0001" << resume << "SejM"
                                        << QStringList{"Form4 2 A0001|" + mvtC + "|5220060011111"} << 0;
        // "1m0$" keys name the entry node of a movement; "SejA", "SejM" and "SejI" must neither
        // open a window nor print on it.
        QTest::newRow("entree_sans_ajout") << "A0001"
                                           << "1m0$" + mvtA << "SejA" << QStringList{} << 0;
        QTest::newRow("entree_sans_modif") << "A0001"
                                           << "1m0$" + mvtA << "SejM" << QStringList{} << 0;
        QTest::newRow("entree_sans_impression") << "A0001"
                                                << "1m0$" + mvtA << "SejI" << QStringList{} << 0;
        QTest::newRow("sejour_imprime") << "A0001"
                                        << "s$     10"
                                        << "SejI" << QStringList{} << 1;
        QTest::newRow("resume_sans_impression") << "A0001" << resume << "SejI" << QStringList{} << 0;
        QTest::newRow("feuille_sans_action") << "A0001"
                                             << "s$     10"
                                             << "SejV" << QStringList{} << 0;
    }
    void commandes()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, cle);
        QFETCH(QString, bouton);
        QFETCH(QStringList, attendu);
        QFETCH(int, pages);
        choisirNoeud(idPat, cle);
        // qPrintable's buffer lives only until the end of this statement, which is enough because
        // commande copies the name into a QString at once.
        commande(qPrintable(bouton))->trigger();
        QCOMPARE(ouvertes(), attendu);
        // Prints reach only the shell, so the page count equals the shell's recorded calls.
        QCOMPARE(int(m_shell->appels.size()), pages);
    }

    // The keys and double-clicks of the list and the tree stand for the buttons: the window opened, or the
    // first message shown (deletions answered No).
    void gestes_data()
    {
        // touche 0 stands for a double-click instead of a key. modifs holds keyboard modifier
        // bits, and since each modifier is a distinct bit, ctrl + maj equals Control|Shift.
        QTest::addColumn<QString>("vue");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("modifs");
        QTest::addColumn<QString>("ouverte");
        QTest::addColumn<QString>("message");
        const QString mvtC = Fixture::idMvt(10, "U03 ", "20122006", "6", "2", "", "", "");
        const QString resume = "r$" + mvtC + "#0120071111111";
        const QString nouveau = "Form4 1 A0001|" + mvtC + "|0120071111111";
        const QString corrige = "Form4 2 A0001|" + mvtC + "|0120071111111";
        const QString suppression = "Continuer la suppression ?";
        const int ctrl = Qt::ControlModifier;
        const int maj = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const int dbl = 0; // a double-click
        // An empty expected window or message means nothing is opened and no dialog is shown, for
        // example Ctrl+Shift+A or Ctrl+Alt+X on a summary.
        QTest::newRow("arbre_ctrl_a") << "arbre" << resume << int(Qt::Key_A) << ctrl << nouveau << "";
        QTest::newRow("arbre_inser") << "arbre" << resume << int(Qt::Key_Insert) << 0 << nouveau << "";
        QTest::newRow("arbre_ctrl_maj_a") << "arbre" << resume << int(Qt::Key_A) << ctrl + maj << ""
                                          << "";
        QTest::newRow("arbre_ctrl_m") << "arbre" << resume << int(Qt::Key_M) << ctrl << corrige << "";
        QTest::newRow("arbre_entree") << "arbre" << resume << int(Qt::Key_Return) << 0 << corrige << "";
        QTest::newRow("arbre_entree_pave")
            << "arbre" << resume << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << corrige << "";
        QTest::newRow("arbre_ctrl_s") << "arbre" << resume << int(Qt::Key_S) << ctrl << "" << suppression;
        QTest::newRow("arbre_suppr_maj") << "arbre" << resume << int(Qt::Key_Delete) << maj << "" << suppression;
        // Ctrl+X on a summary is refused with the message asking to select only a stay row.
        QTest::newRow("arbre_ctrl_x") << "arbre" << resume << int(Qt::Key_X) << ctrl << ""
                                      << "Sélectionner uniquement la ligne Séjour!!";
        QTest::newRow("arbre_ctrl_alt_x") << "arbre" << resume << int(Qt::Key_X) << ctrl + alt << ""
                                          << "";
        QTest::newRow("arbre_double_resume") << "arbre" << resume << dbl << 0 << corrige << "";
        QTest::newRow("arbre_double_mouvement") << "arbre"
                                                << "m$" + mvtC << dbl << 0 << ""
                                                << "";
        // On the grid, Insert opens a new patient card; Enter, Ctrl+M and a double-click open
        // A0001's card for modification.
        QTest::newRow("grille_inser") << "grille"
                                      << "" << int(Qt::Key_Insert) << 0 << "Form5 1 "
                                      << "";
        QTest::newRow("grille_entree") << "grille"
                                       << "" << int(Qt::Key_Return) << 0 << "Form5 2 A0001"
                                       << "";
        QTest::newRow("grille_ctrl_m") << "grille"
                                       << "" << int(Qt::Key_M) << ctrl << "Form5 2 A0001"
                                       << "";
        QTest::newRow("grille_ctrl_maj_m") << "grille"
                                           << "" << int(Qt::Key_M) << ctrl + maj << ""
                                           << "";
        // Delete on the grid without a marked row shows nothing, unlike "PatS", which shows a hint
        // (see marqueEffacee).
        QTest::newRow("grille_suppr_sans_marque") << "grille"
                                                  << "" << int(Qt::Key_Delete) << 0 << ""
                                                  << "";
        QTest::newRow("grille_double") << "grille"
                                       << "" << dbl << 0 << "Form5 2 A0001"
                                       << "";
    }
    void gestes()
    {
        QFETCH(QString, vue);
        QFETCH(QString, cle);
        QFETCH(int, touche);
        QFETCH(int, modifs);
        QFETCH(QString, ouverte);
        QFETCH(QString, message);
        // Every case starts on A0001, so the grid rows open A0001's card.
        choisirNoeud(QStringLiteral("A0001"), cle);
        const QString avant = texte("Text2");
        // No is queued before the gesture, so any deletion question is refused and the RHS count
        // below stays at 2.
        Dialogues::Test::repondre(QMessageBox::No);
        auto* grille = w<QTableView>("DataGrid1");
        // Keys and double-clicks both go to the tree or to the grid, as the row names.
        QWidget* cible = vue == QLatin1String("arbre") ? static_cast<QWidget*>(arbre()) : grille;
        if (touche != 0) {
            QTest::keyClick(cible, Qt::Key(touche), Qt::KeyboardModifiers(modifs));
        } else if (vue == QLatin1String("arbre")) {
            QTreeWidgetItem* n = b->noeud(cle);
            // The expansion state is kept so the double-click on a movement can be checked as a
            // toggle.
            const bool ouvert = n->isExpanded();
            doubleClic(arbre()->viewport(), arbre()->visualItemRect(n).center());
            // A movement opens or closes instead.
            if (cle.startsWith(QLatin1String("m$")))
                QCOMPARE(n->isExpanded(), !ouvert);
        } else {
            // Column 1 of A0001's row, a data cell rather than the row header, so this is a
            // double-click in the grid body.
            const QRect r = grille->visualRect(b->liste()->index(ligneDe(QStringLiteral("A0001")), 1));
            doubleClic(grille->viewport(), r.center());
        }
        QCOMPARE(ouvertes(), ouverte.isEmpty() ? QStringList{} : QStringList{ouverte});
        const QStringList vus = Dialogues::Test::textesVus();
        // value(0) gives an empty string when no dialog was shown, which matches the rows that
        // expect "".
        QCOMPARE(vus.value(0), message);
        // Nothing was deleted on No.
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT count(*) FROM RHS")).toInt(), 2);
        // Tree gestures leave the context box Text2 as it was before the gesture.
        if (vue == QLatin1String("arbre"))
            QCOMPARE(texte("Text2"), avant);
    }

    // A stay cut from one patient and pasted onto another takes its movements and summaries with it; Esc gives
    // it back; Ctrl+V pastes the same stay again.
    void couperColler()
    {
        // With nothing cut, Ctrl+V and Esc must leave stay 10 with A0001.
        QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(arbre(), Qt::Key_Escape);
        QCOMPARE(proprietaire(10), QStringLiteral("A0001"));

        choisirNoeud(QStringLiteral("A0001"), QStringLiteral("s$     10"));
        // Expanding loads the summaries, so the check below covers the summary node as well as the
        // stay and the movement.
        b->noeud(QStringLiteral("m$") + f->mvtC)->setExpanded(true);
        QTest::keyClick(arbre(), Qt::Key_X, Qt::ControlModifier);
        // Cutting removes the stay and everything under it from the tree, while the database is
        // untouched until the paste: the owner is still A0001 just below.
        for (const QString& cle : {QStringLiteral("s$     10"), QStringLiteral("m$") + f->mvtC,
                                   QStringLiteral("r$") + f->mvtC + QStringLiteral("#0120071111111")})
            QVERIFY2(!b->noeud(cle), qPrintable(cle));
        QVERIFY(b->noeud(QStringLiteral("s$      2")));
        QVERIFY(commande("SejColler")->isEnabled());
        QCOMPARE(proprietaire(10), QStringLiteral("A0001"));

        // Pasting moves the stay in the database. Both summaries follow it through their movement,
        // which the join counts as 2 under A0004.
        choisirPatient(QStringLiteral("A0004"));
        QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(proprietaire(10), QStringLiteral("A0004"));
        QCOMPARE(f->cx
                     ->valeur(QStringLiteral("SELECT count(*) FROM RHS JOIN MVT ON RHS.IdMvt = MVT.IdMvt JOIN SEJOUR "
                                             "ON MVT.IdSejour = SEJOUR.IdSejour WHERE trim(NumAdmin) = 'A0004'"))
                     .toInt(),
                 2);
        QVERIFY(b->noeud(QStringLiteral("m$") + f->mvtD));
        QVERIFY(commande("SejAnnuler")->isEnabled());
        QVERIFY(!commande("SejColler")->isEnabled());

        // Esc gives the stay back to A0001, removes it from A0004's tree and disables undo-paste.
        QTest::keyClick(arbre(), Qt::Key_Escape);
        QCOMPARE(proprietaire(10), QStringLiteral("A0001"));
        QVERIFY(!b->noeud(QStringLiteral("s$     10")));
        QVERIFY(!commande("SejAnnuler")->isEnabled());

        // The key acts though its button is disabled.
        QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(proprietaire(10), QStringLiteral("A0004"));
        // None of these steps shows a dialog.
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // Only a stay is cut; a stay goes back only to a patient that exists, and only while it exists.
    void couperCollerRefuse_data()
    {
        // Each case must end with exactly its message and nothing else, as the final comparison
        // checks.
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("message");
        QTest::newRow("mouvement_coupe") << "mouvement"
                                         << "Sélectionner uniquement la ligne Séjour!!";
        QTest::newRow("origine_supprimee") << "origine"
                                           << "Patient introuvable : le séjour n'a pas été déplacé.";
        QTest::newRow("sejour_supprime") << "sejour"
                                         << "Le séjour coupé n'existe plus.";
    }
    void couperCollerRefuse()
    {
        QFETCH(QString, cas);
        QFETCH(QString, message);
        // A movement cannot be cut: the node stays in the tree and paste stays disabled.
        if (cas == QLatin1String("mouvement")) {
            choisirNoeud(QStringLiteral("A0001"), QStringLiteral("m$") + f->mvtC);
            QTest::keyClick(arbre(), Qt::Key_X, Qt::ControlModifier);
            QVERIFY(b->noeud(QStringLiteral("m$") + f->mvtC));
            QVERIFY(!commande("SejColler")->isEnabled());
        } else {
            choisirNoeud(QStringLiteral("A0001"), QStringLiteral("s$     10"));
            QTest::keyClick(arbre(), Qt::Key_X, Qt::ControlModifier);
            choisirPatient(QStringLiteral("A0004"));
            // The original patient is deleted straight from the database after the paste, so Esc
            // finds no patient to return the stay to and leaves it with A0004.
            if (cas == QLatin1String("origine")) {
                QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
                f->cx->executer(QStringLiteral("DELETE FROM PATIENT WHERE trim(IdPat) = 'A0001'"));
                QTest::keyClick(arbre(), Qt::Key_Escape);
                QCOMPARE(proprietaire(10), QStringLiteral("A0004"));
                QVERIFY(b->noeud(QStringLiteral("s$     10")));
            } else {
                // The stay is deleted after the cut, so the paste is refused and there is nothing
                // to undo.
                f->cx->executer(QStringLiteral("DELETE FROM SEJOUR WHERE IdSejour = ?"), {Fixture::sejour(10)});
                QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
                QVERIFY(!commande("SejAnnuler")->isEnabled());
            }
        }
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{message});
    }

    // Yes to the question deletes a stay or movement through the stay service and a summary through the summary
    // service; the tree loses the node and its children, their keys with them.
    void suppressionsArbre_data()
    {
        // oui is the queued answer and dossierTemp creates the grouping folders first. retires
        // lists keys that must vanish from the tree, gardes keys that must remain, and compte is
        // the SQL whose value must equal reste.
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<bool>("oui");
        QTest::addColumn<bool>("dossierTemp");
        QTest::addColumn<QStringList>("retires");
        QTest::addColumn<QStringList>("gardes");
        QTest::addColumn<QString>("compte");
        QTest::addColumn<int>("reste");
        const QString mvtA = Fixture::idMvt(2, "U01 ", "02012006", "8", "1", "15012006", "6", "2");
        const QString mvtB = Fixture::idMvt(2, "U02 ", "15012006", " ", " ", "20012006", "8", "1");
        const QString mvtC = Fixture::idMvt(10, "U03 ", "20122006", "6", "2", "", "", "");
        const QString mvtBernard = Fixture::idMvt(5, "U01 ", "03032006", "8", "1", "10032006", "8", "1");
        const QString semaine52 = "r$" + mvtC + "#5220060011111";
        const QString semaine01 = "r$" + mvtC + "#0120071111111";
        const QString mvts = "SELECT count(*) FROM MVT";
        const QString rhs = "SELECT count(*) FROM RHS";
        QTest::newRow("non_rien") << "A0001"
                                  << "s$     10" << false << false << QStringList{} << QStringList{"s$     10"} << mvts
                                  << 5;
        // Deleting the only movement of A0003's stay takes the stay too: the stay key disappears
        // and A0003 has no stay left.
        QTest::newRow("seul_mouvement") << "A0003"
                                        << "m$" + mvtBernard << true << false
                                        << QStringList{"s$      5", "m$" + mvtBernard, "1m0$" + mvtBernard}
                                        << QStringList{} << "SELECT count(*) FROM SEJOUR WHERE trim(NumAdmin) = 'A0003'"
                                        << 0;
        // Deleting one of stay 2's two movements keeps the stay and the other movement, and the
        // movement count goes from 5 to 4.
        QTest::newRow("un_de_deux") << "A0001"
                                    << "m$" + mvtA << true << false << QStringList{"m$" + mvtA}
                                    << QStringList{"s$      2", "m$" + mvtB} << mvts << 4;
        QTest::newRow("sejour_entier") << "A0001"
                                       << "s$     10" << true << false << QStringList{"s$     10", "m$" + mvtC}
                                       << QStringList{"s$      2"} << rhs << 0;
        QTest::newRow("resume") << "A0001" << semaine52 << true << true << QStringList{semaine52}
                                << QStringList{semaine01, "m$" + mvtC} << rhs << 1;
        // With Yes but no grouping folders, the summary stays in the tree and both RHS rows
        // remain.
        QTest::newRow("resume_non_supprime")
            << "A0001" << semaine52 << true << false << QStringList{} << QStringList{semaine52} << rhs << 2;
    }
    void suppressionsArbre()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, cle);
        QFETCH(bool, oui);
        QFETCH(bool, dossierTemp);
        QFETCH(QStringList, retires);
        QFETCH(QStringList, gardes);
        QFETCH(QString, compte);
        QFETCH(int, reste);
        if (dossierTemp)
            f->creerDossiersGroupage();
        choisirNoeud(idPat, cle);
        // The answer is queued before the command, since the question is asked during the trigger.
        Dialogues::Test::repondre(oui ? QMessageBox::Yes : QMessageBox::No);
        commande("SejS")->trigger();
        // The question is checked in full, including title, icon and buttons, whatever the answer
        // was.
        const Dialogues::Vu& question = Dialogues::Test::vus().front();
        QCOMPARE(question.texte, QStringLiteral("Continuer la suppression ?"));
        QCOMPARE(question.titre, QStringLiteral("Suppression"));
        QCOMPARE(question.icone, QMessageBox::Question);
        QCOMPARE(question.boutons, QMessageBox::Yes | QMessageBox::No);
        for (const QString& c : retires)
            QVERIFY2(!b->noeud(c), qPrintable(c));
        for (const QString& c : gardes)
            QVERIFY2(b->noeud(c), qPrintable(c));
        QCOMPARE(f->cx->valeur(compte).toInt(), reste);
        // The context is the node current now.
        QCOMPARE(texte("Text2"), Form6::cleDe(arbre()->currentItem()));
    }

    // "PatS" deletes the current patient once a row is marked by its selector, and only then; the patient
    // service asks and keeps a backup first.
    void suppressionPatient_data()
    {
        // sauver prepares a backup folder and its setting. premier and second are the first two
        // dialog texts, and reponse is the button queued for the confirmation.
        QTest::addColumn<bool>("marquer");
        QTest::addColumn<bool>("sauver");
        QTest::addColumn<int>("reponse");
        QTest::addColumn<bool>("touche");
        QTest::addColumn<bool>("supprime");
        QTest::addColumn<QString>("premier");
        QTest::addColumn<QString>("second");
        // Hint shown by "PatS" when no row is marked with the grid's selector.
        const QString indice = "Marquer entièrement la ligne en cliquant sur le sélecteur d'enregistrement.\n"
                               "(Triangle dans la bordure gauche de la grille)";
        const QString question = "Attention !!! vous allez également détruire les données liées au patient.\r\n"
                                 "Continuer ??";
        QTest::newRow("sans_marque") << false << true << int(QMessageBox::Ok) << false << false << indice << "";
        QTest::newRow("marque_annule") << true << true << int(QMessageBox::Cancel) << false << false << question << "";
        QTest::newRow("marque_supprime") << true << true << int(QMessageBox::Ok) << false << true << question << "";
        QTest::newRow("touche_suppr") << true << true << int(QMessageBox::Ok) << true << true << question << "";
        // Without a backup folder, the confirmation is accepted but the deletion stops on the
        // backup error and the patient stays.
        QTest::newRow("sauvegarde_impossible") << true << false << int(QMessageBox::Ok) << false << false << question
                                               << "Erreur 75\r\nLe dossier des sauvegardes n'est pas indiqué.";
    }
    void suppressionPatient()
    {
        QFETCH(bool, marquer);
        QFETCH(bool, sauver);
        QFETCH(int, reponse);
        QFETCH(bool, touche);
        QFETCH(bool, supprime);
        QFETCH(QString, premier);
        QFETCH(QString, second);
        if (sauver) {
            QDir(f->racine()).mkdir(QStringLiteral("Sauver"));
            f->reglage("Sauver", f->chemin(QStringLiteral("Sauver")));
        }
        // A0004 is made current first, so marking A0001's row moves the current row. Text1 then
        // shows A0001, as checked just below.
        choisirPatient(QStringLiteral("A0004"));
        if (marquer)
            marquerLigne(ligneDe(QStringLiteral("A0001")));
        else
            choisirPatient(QStringLiteral("A0001"));
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0001")));
        Dialogues::Test::repondre(QMessageBox::StandardButton(reponse));
        if (touche)
            QTest::keyClick(w<QTableView>("DataGrid1"), Qt::Key_Delete);
        else
            commande("PatS")->trigger();
        QCOMPARE(Dialogues::Test::textesVus().value(0), premier);
        QCOMPARE(Dialogues::Test::textesVus().value(1), second);
        // A query that finds no row yields an invalid value here, so validity tells whether the
        // patient is still stored.
        const bool reste = f->cx->valeur(QStringLiteral("SELECT 1 FROM PATIENT WHERE trim(IdPat) = 'A0001'")).isValid();
        QCOMPARE(reste, !supprime);
        QCOMPARE(ligneDe(QStringLiteral("A0001")) >= 0, !supprime);
        // A0001 owns two stays in the fixture; a deletion removes them with the patient.
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT count(*) FROM SEJOUR WHERE trim(NumAdmin) = 'A0001'")).toInt(),
                 supprime ? 0 : 2);
        // The browser goes on.
        ouvertes().clear();
        commande("PatV")->trigger();
        QCOMPARE(ouvertes().size(), qsizetype(1));
    }

    // A mark lasts until the current row moves or the list changes.
    void marqueEffacee()
    {
        // The first row: the new list makes it current again.
        QCOMPARE(ligneDe(QStringLiteral("A0003")), 0);
        // A0003's row is marked, then reloading the list clears the mark even though the same row
        // becomes current again, so "PatS" shows the hint.
        marquerLigne(0);
        b->ChargerPatients();
        commande("PatS")->trigger();
        // A0001 is marked, then the current row moves to A0004, so Delete shows nothing and "PatS"
        // shows the hint a second time: two hints in all.
        marquerLigne(ligneDe(QStringLiteral("A0001")));
        choisirPatient(QStringLiteral("A0004"));
        QTest::keyClick(w<QTableView>("DataGrid1"), Qt::Key_Delete);
        commande("PatS")->trigger();
        QCOMPARE(Dialogues::Test::textesVus(),
                 QStringList(2, QStringLiteral("Marquer entièrement la ligne en cliquant sur le sélecteur "
                                               "d'enregistrement.\n(Triangle dans la bordure gauche de la grille)")));
    }

    // Text typed into the search box is never a target: no command acts on it; an empty key lets "PatA" alone
    // act.
    void cleTapee_data()
    {
        // The typed text is either an unknown id or empty; in both cases only the new-patient card
        // opens.
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QStringList>("ouverte");
        QTest::newRow("patient_inconnu") << "ZZZ" << QStringList{"Form5 1 "};
        QTest::newRow("cle_vide") << "" << QStringList{"Form5 1 "};
    }
    void cleTapee()
    {
        QFETCH(QString, tape);
        QFETCH(QStringList, ouverte);
        // A backup folder and a cut stay and a marked row are all in place, so no command is
        // stopped merely for lack of them; any inaction comes from the typed text.
        QDir(f->racine()).mkdir(QStringLiteral("Sauver"));
        f->reglage("Sauver", f->chemin(QStringLiteral("Sauver")));
        choisirNoeud(QStringLiteral("A0001"), QStringLiteral("s$     10"));
        QTest::keyClick(arbre(), Qt::Key_X, Qt::ControlModifier);
        marquerLigne(ligneDe(QStringLiteral("A0004")));
        choisirNoeud(QStringLiteral("A0004"), QString());
        w<QLineEdit>("Text1")->setText(tape);
        // Ok is queued so a question would be accepted; none is asked, as checked below.
        Dialogues::Test::repondre(QMessageBox::Ok);
        for (const char* c :
             {"PatM", "PatV", "PatI", "PatS", "SejA", "SejM", "SejI", "SejColler", "SejAnnuler", "PatA"})
            commande(c)->trigger();
        QTest::keyClick(arbre(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ouvertes(), ouverte);
        QVERIFY(Dialogues::Test::vus().empty());
        QVERIFY(m_shell->appels.isEmpty());
        QCOMPARE(proprietaire(10), QStringLiteral("A0001"));
        // Nothing was deleted (five patients remain) and the cut stay never moved (still A0001).
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toInt(), 5);
    }

    // Summaries appear under a movement on expansion, each once however often it is expanded.
    void expansion()
    {
        // A0001's tree has two stays, and the movement of stay 10 shows two children before it is
        // expanded.
        choisirPatient(QStringLiteral("A0001"));
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0001")));
        QCOMPARE(arbre()->topLevelItemCount(), 2);
        QTreeWidgetItem* mvt = b->noeud(QStringLiteral("m$") + f->mvtC);
        QVERIFY(mvt);
        QCOMPARE(mvt->childCount(), 2);
        // Expanding appends the two summaries after the existing children, so child(2) is the
        // week-52 summary.
        mvt->setExpanded(true);
        QCOMPARE(mvt->childCount(), 4);
        // A direct call to the handler and a collapse followed by an expand add nothing: the count
        // stays at 4.
        b->TreeView1_Expand(mvt);
        mvt->setExpanded(false);
        mvt->setExpanded(true);
        QCOMPARE(mvt->childCount(), 4);
        QCOMPARE(Form6::cleDe(mvt->child(2)), QStringLiteral("r$") + f->mvtC + QStringLiteral("#5220060011111"));
        QVERIFY(b->noeud(Form6::cleDe(mvt->child(3))));
        // Expanding a stay does not add summaries to it; it keeps its two children.
        b->TreeView1_Expand(b->noeud(QStringLiteral("s$     10")));
        QCOMPARE(b->noeud(QStringLiteral("s$     10"))->childCount(), 2);
    }

    // text3 is what Text3 must hold after the node becomes current. A movement shows its stay key;
    // stays, entry nodes and "3m1" clear the box.
    void clicNoeud_data()
    {
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("text3");
        // The node the key Down leaves, "" for a click.
        QTest::addColumn<QString>("depart");
        const QString mvtA = Fixture::idMvt(2, "U01 ", "02012006", "8", "1", "15012006", "6", "2");
        QTest::newRow("mouvement_cle_du_sejour") << "A0001"
                                                 << "m$" + mvtA << "s$      2"
                                                 << "";
        // Down from the expanded stay 2 lands on its first movement, mvtA, giving the same result
        // as a click on it.
        QTest::newRow("clavier_vers_mouvement") << "A0001"
                                                << "m$" + mvtA << "s$      2"
                                                << "s$      2";
        QTest::newRow("sejour_un_mouvement") << "A0003"
                                             << "s$      5"
                                             << ""
                                             << "";
        QTest::newRow("sejour_deux_mouvements_racine") << "A0001"
                                                       << "s$      2"
                                                       << ""
                                                       << "";
        QTest::newRow("entree_sans_enfant") << "A0001"
                                            << "1m0$" + mvtA << ""
                                            << "";
        QTest::newRow("sans_entree") << "A0001"
                                     << "3m1"
                                     << ""
                                     << "";
    }
    void clicNoeud()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, cle);
        QFETCH(QString, text3);
        QFETCH(QString, depart);
        choisirPatient(idPat);
        QTreeWidgetItem* n = b->noeud(cle);
        QVERIFY(n);
        // Text3 is pre-filled, so an expected empty value proves the box is cleared, not merely
        // left empty.
        w<QLineEdit>("Text3")->setText(QStringLiteral("reste"));
        if (depart.isEmpty()) {
            b->TreeView1_NodeClick(n);
        } else {
            arbre()->setCurrentItem(b->noeud(depart));
            b->noeud(depart)->setExpanded(true);
            QTest::keyClick(arbre(), Qt::Key_Down);
        }
        QCOMPARE(texte("Text2"), cle);
        QCOMPARE(texte("Text3"), text3);
        // A rebuild keeps the node current, with its context; a click that made no node current is forgotten.
        const bool courant = arbre()->currentItem() == n;
        b->Rafraichir();
        QCOMPARE(texte("Text2"), courant ? cle : QString());
        QCOMPARE(texte("Text3"), courant ? text3 : QString());
    }

    // Typing the apostrophe warns and keeps it; Enter refuses the search and keeps the list.
    void rechercheApostrophe()
    {
        auto* text1 = w<QLineEdit>("Text1");
        text1->clear();
        // Typing the apostrophe warns once and still inserts it, so the box holds "d'a".
        QTest::keyClicks(text1, QStringLiteral("d'a"));
        QCOMPARE(text1->text(), QStringLiteral("d'a"));
        // Enter adds the refusal message and keeps the four-row list unchanged.
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(),
                 (QStringList{"Les caractères (' ou \") ne sont pas admis", "Le caractère (') n'est pas admis!!"}));
        QCOMPARE(b->liste()->rowCount(), 4);

        // A valid search narrows the list to one row, and Text1 then shows that patient's id.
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
        // The first letter "D" lists three patients. The first is A0004, which has no stay here,
        // so the tree is empty.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("D"));
        QCOMPARE(b->liste()->rowCount(), 3);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0004")));
        QCOMPARE(arbre()->topLevelItemCount(), 0);

        // Ticking the archive box narrows the list to one patient, A0002.
        QTest::mouseClick(w<QCheckBox>("Check1"), Qt::LeftButton);
        QCOMPARE(b->liste()->rowCount(), 1);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0002")));
    }

    // Ctrl+End reaches the last patient of a list longer than what the grid has read, at the first press, without
    // reading the rows in between; the tree follows.
    void ctrlFinDerniereLigne()
    {
        // 1000 extra current patients whose names begin with "ZZ" sort after the fixture's four,
        // making 1004 rows. canFetchMore confirms the grid has not read them all yet.
        milleCourants(QLatin1Char('Z'));
        b->ChargerPatients();
        QVERIFY(b->liste()->canFetchMore());
        auto* grille = w<QTableView>("DataGrid1");
        // One press must give the full count, with the current row at 1003 on Z0999, while fewer
        // than two blocks of rows are kept.
        QTest::keyClick(grille, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(b->liste()->rowCount(), 1004);
        QCOMPARE(grille->currentIndex().row(), 1003);
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("Z0999")));
        QVERIFY(b->liste()->lignesGardees() < 2 * ListePatients::kBloc);
    }

    // A character typed in the list goes to the first patient whose name begins with it, however far past the rows
    // the grid has read, back to the first row, and nowhere for a character no name begins with; the rows in
    // between are not read, and the tree follows.
    void caractereTape()
    {
        // 1000 patients named "MM0000" to "MM0999" plus "zola" make rows 0 to 1004, with zola on
        // the last row.
        milleCourants(QLatin1Char('M'));
        f->patient(QStringLiteral("Z0001"), QStringLiteral("zola"), QString(), QStringLiteral("00000000"), 1, QString(),
                   0);
        b->ChargerPatients();
        QVERIFY(b->liste()->canFetchMore());
        auto* grille = w<QTableView>("DataGrid1");
        grille->setFocus();
        // Types one character on the grid, then checks the current row and the id shown in Text1.
        const auto taper = [&](char c, int ligne, const char* patient) {
            QTest::keyClick(grille, c);
            QCOMPARE(grille->currentIndex().row(), ligne);
            QCOMPARE(texte("Text1"), Fixture::idPat(QLatin1String(patient)));
        };
        // Uppercase 'Z' finds "zola" at row 1004, far past what was read, and fewer than three
        // blocks of rows are kept.
        taper('Z', 1004, "Z0001");
        QVERIFY(b->liste()->lignesGardees() < 3 * ListePatients::kBloc);
        // 'd' reaches A0004 on row 1. 'q' matches no name and leaves the grid on row 1. 'b' goes
        // back to A0003 on row 0.
        taper('d', 1, "A0004");
        taper('q', 1, "A0004");
        taper('b', 0, "A0003");
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // A key's text is never left to the view's own search, which would read every row of the list: a space, which
    // no row begins with, leaves the grid where it is; a character outside the basic plane (two UTF-16 units) goes to
    // its row like any other.
    void texteTapeNonLu_data()
    {
        // touche 0 with text "\U0001D49C" sends a key whose text is a surrogate pair; Y0001's name
        // begins with that character.
        QTest::addColumn<int>("touche");
        QTest::addColumn<QString>("frappe");
        QTest::addColumn<QString>("patient");
        QTest::newRow("espace") << int(Qt::Key_Space) << " "
                                << "A0003";
        QTest::newRow("hors_du_plan_de_base") << 0 << QStringLiteral("\U0001D49C") << "Y0001";
    }
    void texteTapeNonLu()
    {
        QFETCH(int, touche);
        QFETCH(QString, frappe);
        QFETCH(QString, patient);
        milleCourants(QLatin1Char('Z'));
        f->patient(QStringLiteral("Y0001"), QStringLiteral("\U0001D49Clpha"), QString(), QStringLiteral("00000000"), 1,
                   QString(), 0);
        b->ChargerPatients();
        auto* grille = w<QTableView>("DataGrid1");
        grille->setFocus();
        // The list's length counted, its rows not read: the view's search would read them all.
        QTest::keyClick(grille, Qt::Key_End, Qt::ControlModifier);
        // Home returns to row 0 (A0003), which the space case must keep.
        QTest::keyClick(grille, Qt::Key_Home, Qt::ControlModifier);
        // The event is built by hand so its text can be any string, including two UTF-16 units,
        // which keyClick's single char cannot carry.
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, frappe);
        QApplication::sendEvent(grille, &appui);
        QCOMPARE(texte("Text1"), Fixture::idPat(patient));
        // The jump must not read the rows in between: fewer than three blocks are kept after it.
        QVERIFY(b->liste()->lignesGardees() < 3 * ListePatients::kBloc);
    }

    // Beside the filters, what the list keeps when it is not the current patients.
    void filtreAffiche()
    {
        auto* filtre = w<QLabel>("lblFiltre");
        // isVisibleTo(b) checks the label relative to the form, so the result does not depend on
        // the window being on screen.
        QVERIFY(!filtre->isVisibleTo(b));
        w<QLineEdit>("Text1")->setText(QStringLiteral("mari"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        QVERIFY(filtre->isVisibleTo(b));
        QCOMPARE(filtre->text(), QStringLiteral("Liste filtrée : recherche « mari »"));
        // The search box now shows the patient found, not the text searched.
        QCOMPARE(texte("Text1"), Fixture::idPat(QStringLiteral("A0002")));
        // The label names the active filter: a search, then a first letter, then archived
        // patients. Unticking the box returns to current patients and hides it.
        w<QComboBox>("Combo1")->lineEdit()->clear();
        QTest::keyClicks(w<QComboBox>("Combo1")->lineEdit(), QStringLiteral("D"));
        QCOMPARE(filtre->text(), QStringLiteral("Liste filtrée : noms commençant par « D »"));
        QTest::mouseClick(w<QCheckBox>("Check1"), Qt::LeftButton);
        QCOMPARE(filtre->text(), QStringLiteral("Liste filtrée : patients archivés"));
        QTest::mouseClick(w<QCheckBox>("Check1"), Qt::LeftButton);
        QVERIFY(!filtre->isVisibleTo(b));
    }

    // A failed search is told and the previous list stays.
    void echecSignale()
    {
        // Renaming the table makes the search query fail in the database.
        f->cx->executer(QStringLiteral("ALTER TABLE PATIENT RENAME TO PATIENT_X"));
        w<QLineEdit>("Text1")->setText(QStringLiteral("mari"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        // Exactly one message, titled "Erreur", and the list keeps its four rows with A0003 first.
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Erreur"));
        QCOMPARE(b->liste()->rowCount(), 4);
        QCOMPARE(b->liste()->idPat(0), Fixture::idPat(QStringLiteral("A0003")));
    }

    void rafraichirFerme()
    {
        // After the close, Form6::ouvert() is null; Rafraichir on the shared form opens a window
        // again with the four current patients.
        fermer(b);
        QVERIFY(!Form6::ouvert());
        Form6::partage()->Rafraichir();
        Form6* nouveau = Form6::ouvert();
        QVERIFY(nouveau);
        QCOMPARE(nouveau->liste()->rowCount(), 4);
        // b is replaced because the helpers and cleanup go through it and must reach the reopened
        // window.
        b = nouveau;
        QCOMPARE(arbre()->topLevelItemCount(), 1);
    }

    // The quote keys warn in the search box and the first-letter list, unless typed with a modifier; the
    // character still goes into the box.
    void avertissementGuillemets_data()
    {
        // boite names the widget that receives the key, car the character typed, and averti
        // whether the warning is expected.
        QTest::addColumn<QString>("boite");
        QTest::addColumn<QChar>("car");
        QTest::addColumn<int>("modifs");
        QTest::addColumn<bool>("averti");
        QTest::newRow("apostrophe_recherche") << "Text1" << QChar('\'') << 0 << true;
        QTest::newRow("guillemet_recherche") << "Text1" << QChar('"') << 0 << true;
        QTest::newRow("guillemet_lettre") << "Combo1" << QChar('"') << 0 << true;
        // With Shift held, the quotation mark gives no warning.
        QTest::newRow("guillemet_avec_maj") << "Text1" << QChar('"') << int(Qt::ShiftModifier) << false;
        QTest::newRow("lettre_sans_avis") << "Text1" << QChar('d') << 0 << false;
        // The grid never warns: the apostrophe goes to its own character handling instead.
        QTest::newRow("apostrophe_grille_sans_avis") << "DataGrid1" << QChar('\'') << 0 << false;
    }
    void avertissementGuillemets()
    {
        QFETCH(QString, boite);
        QFETCH(QChar, car);
        QFETCH(int, modifs);
        QFETCH(bool, averti);
        // The first-letter list is reached through its line edit, because the key must reach the
        // editor itself.
        QWidget* cible = boite == QLatin1String("Combo1")      ? w<QComboBox>("Combo1")->lineEdit()
                         : boite == QLatin1String("DataGrid1") ? static_cast<QWidget*>(w<QTableView>("DataGrid1"))
                                                               : w<QLineEdit>("Text1");
        // Null for the grid, which has no text to check afterwards.
        auto* edition = qobject_cast<QLineEdit*>(cible);
        if (edition)
            edition->clear();
        // keyClick takes a char, so the QChar is narrowed to Latin-1; every character in the data
        // fits.
        QTest::keyClick(cible, car.toLatin1(), Qt::KeyboardModifiers(modifs));
        const QStringList attendu = averti ? QStringList{"Les caractères (' ou \") ne sont pas admis"} : QStringList{};
        QCOMPARE(Dialogues::Test::textesVus(), attendu);
        if (edition)
            QCOMPARE(edition->text(), QString(car));
    }

    // present decides whether the help file is copied into the fixture's folder before the button
    // is clicked.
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
            // The help file is copied from the program's Pub folder into the fixture's Pub folder,
            // where the form looks for it.
            QDir(f->dossier.path()).mkdir(QStringLiteral("Pub"));
            QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Pub/lstpatsej.nfo"),
                                f->dossier.filePath(QStringLiteral("Pub/lstpatsej.nfo"))));
        }
        QTest::mouseClick(w<QToolButton>("Command1"), Qt::LeftButton);
        FrmInfoDemar* fenetre = nullptr;
        // Scans the top-level widgets for a help window; cleanup deletes any found.
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (auto* i = qobject_cast<FrmInfoDemar*>(t))
                fenetre = i;
        }
        QCOMPARE(fenetre != nullptr, present);
        if (fenetre)
            QVERIFY(fenetre->texte().startsWith(QStringLiteral("LISTE DES PATIENTS ET DES SÉJOURS\n")));
        // A missing file shows neither a window nor a message.
        QVERIFY(Dialogues::Test::vus().empty());
        if (!fenetre)
            return;

        // What the help says of the two quote characters is what the search does: the apostrophe is
        // refused, the quotation mark is searched.
        QVERIFY(fenetre->texte().contains(QStringLiteral("Le caractère ' (apostrophe) n'est pas admis dans les "
                                                         "recherches ; le guillemet \" est\n   recherché")));
        // Adds O"NEIL so that a search for a lone quotation mark finds exactly one row, A0006,
        // without any warning.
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

// QTEST_MAIN creates the application the widgets need. The moc output is included because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestForm6)
#include "tst_Form6.moc"
