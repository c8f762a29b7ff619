#include "Class2.h"
#include "FabriquesRecords.h"
#include "FauxGroupeur.h"
#include "Fenetres.h"
#include "FeuilleResumeEnregistreuse.h"
#include "Fixture.h"
#include "Form2.h"
#include "Form6.h"
#include "GardeDialogues.h"
#include "LignesBase.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The entry form as the summary service drives it, noting whether the browser was up to date when it showed.
struct FeuilleTest : FeuilleResumeEnregistreuse
{
    bool navigateurAvant = false;
    void montrer() override
    {
        FeuilleResumeEnregistreuse::montrer();
        navigateurAvant = Form6::ouvert() != nullptr;
    }
};

} // namespace

class TestForm2 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    QPointer<Form2> carte;
    const GardeDialogues m_dialogues;
    // The patient's key as the browser hands it over.
    const QString p1 = DossierProgramme::idPat(QStringLiteral("P1"));

    template <typename T> T* w(const char* nom) const { return trouver<T>(*carte, QLatin1String(nom)); }
    QString texte(const char* nom) const { return w<QLineEdit>(nom)->text(); }
    QString liste(const char* nom) const { return w<QComboBox>(nom)->currentText(); }
    bool visible(const char* nom) const { return w<QWidget>(nom)->isVisibleTo(carte); }
    QString libelle(const char* section, const char* cle) const
    {
        return Module6::LireIni(f->chemin("Cfg_Mvt.ini"), QLatin1String(section), QLatin1String(cle));
    }

    // A new stay of P1 typed as far as "Suivant" (type, entry date and modes), each entry form the card makes kept
    // (on a movement with a free Monday or without).
    void nouveauSejourSaisi(std::vector<std::unique_ptr<FeuilleTest>>& feuilles, bool lundi = true)
    {
        Fabrique<FenetreResume>::installer([&feuilles, lundi] {
            feuilles.push_back(std::make_unique<FeuilleTest>());
            feuilles.back()->lundi = lundi;
            return feuilles.back().get();
        });
        ouvrir("P1", 99, QString(), "124", 1, 0);
        carte->ConnectionADO(f->chaine());
        w<QLineEdit>("Text3")->setText(QStringLiteral("1"));
        w<QLineEdit>("MaskEdBox1_0")->setText(QStringLiteral("05/01/2004"));
        w<QLineEdit>("Text2_1")->setText(QStringLiteral("6"));
        w<QLineEdit>("Text2_2")->setText(QStringLiteral("1"));
    }

    // A card filled as the stay service fills it, then shown.
    void ouvrir(const QString& patient, int sejour, const QString& mvt, const QString& adm, int niveau, int reprise)
    {
        carte = new Form2;
        carte->ClePatient(patient);
        carte->CleSejour(DossierProgramme::sejour(sejour));
        carte->CleMvt(mvt);
        carte->CleAdmSejour(adm);
        carte->Connection(f->chaine());
        carte->iView(static_cast<qint16>(niveau == 0 ? 1 : 0));
        carte->RemplirUm();
        const char* sections[] = {"TypeActivite", "ModeEntree", "ModeSortie", "Provenance", "Destination"};
        const char* listes[] = {"cboTypeActivite", "cboModeEntree", "cboModeSortie", "cboProvenance", "cboDestination"};
        for (int k = 0; k < 5; ++k) {
            QStringList cles;
            QStringList valeurs;
            Module6::LireSectionIni(QLatin1String(sections[k]), cles, valeurs, f->chemin("Cfg_Mvt.ini"));
            carte->RemplirCombo(cles, valeurs, QLatin1String(listes[k]));
        }
        carte->RemplirInfos(niveau, reprise);
        carte->montrer();
        QApplication::setActiveWindow(carte);
    }

    // Leaves a field for another one, as a click elsewhere does.
    void quitter(const char* de, const char* vers)
    {
        w<QWidget>(de)->setFocus();
        QCoreApplication::processEvents();
        w<QWidget>(vers)->setFocus();
        QCoreApplication::processEvents();
    }

    // Keys typed without a pause, each to the control that has the keyboard then: "\t" is Tab, "⇤" Shift+Tab.
    static void taper(const QString& touches)
    {
        for (const QChar c : touches) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (c == u'\t')
                QTest::keyClick(focus, Qt::Key_Tab);
            else if (c == u'⇤')
                QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(focus, c.toLatin1());
        }
    }
    [[nodiscard]] QString focus() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    void entree(const char* nom)
    {
        QTest::keyClick(w<QWidget>(nom), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString idMvt1, idMvt2;

    // The rows of the stays, movements and summaries, to tell that a command wrote nothing.
    QStringList contenu() const
    {
        QStringList r;
        for (const char* sql : {"SELECT IdSejour || '|' || NumAdmin || '|' || TypeActiv || '|' || "
                                "coalesce(NumAdminSejour, '') || '|' || coalesce(Opt1, '') FROM SEJOUR",
                                "SELECT IdMvt || '|' || coalesce(Um, '') || '|' || coalesce(DateSor, '') FROM MVT",
                                "SELECT IdMvt || '|' || NumSem || '|' || coalesce(Jours, '') FROM RHS"}) {
            QSqlQuery q = f->cx->executer(QLatin1String(sql));
            while (q.next())
                r << q.value(0).toString();
        }
        r.sort();
        return r;
    }

    // The card closed and gone, and the browser brought up to date (opened, since none was).
    bool fermee()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return carte.isNull() && Form6::ouvert() != nullptr;
    }

    void cliquer(const char* bouton)
    {
        w<QPushButton>(bouton)->click();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        Dialogues::Test::effacer();
        // A patient with a stay of type 1 (a movement ended by a transfer) and one of type 2.
        f->patient("P1", "MARTIN", "Paul", "01011950", 1, "75001", 0);
        f->sejourDe("P1", 7, 1, "70");
        f->sejourDe("P1", 8, 2, "80");
        idMvt1 = f->mouvement(7, "U7  ", "01032005", "8", " ", "12032005", "6", "2");
        f->cx->executer("UPDATE MVT SET Opt2 = 'note' WHERE IdMvt = ?", {idMvt1});
        idMvt2 = DossierProgramme::idMvt(8, "U8  ", "", "", "", "", "", "", "2");
        f->cx->executer("INSERT INTO MVT (IdMvt, IdSejour, Um) VALUES (?, ?, 'U8  ')", {idMvt2, f->sejour(8)});
        f->cx->executer("INSERT INTO UM VALUES ('U7  ', 'Sept'), ('U8  ', 'Huit'), ('a1  ', 'Petit')");
    }
    void cleanup()
    {
        delete carte;
        fermerFenetres();
        Fabrique<FenetreResume>::installer({});
        f.reset();
    }

    // The controls as the user finds them at opening.
    void controles()
    {
        ouvrir(p1, 99, QString(), "124", 1, 0);
        QCOMPARE(carte->windowTitle(), QStringLiteral("Séjour / Mouvement"));
        QCOMPARE(w<QLineEdit>("txtIdSejour")->maxLength(), 20);
        QCOMPARE(w<QLineEdit>("Text2_3")->maxLength(), 1);
        QCOMPARE(w<QLineEdit>("MaskEdBox1_0")->displayText(), FicheSejour::kDateVide);
        QCOMPARE(w<QTabBar>("TabStrip1")->tabText(w<QTabBar>("TabStrip1")->currentIndex()), QStringLiteral("Séjour"));
        QCOMPARE(w<QTabBar>("TabStrip2")->tabText(w<QTabBar>("TabStrip2")->currentIndex()),
                 QStringLiteral("Mouvement"));
        QVERIFY(visible("Frame2_0"));
        QVERIFY(!visible("Frame2_1") && !visible("Frame3_0") && !visible("Frame3_1"));
        w<QTabBar>("TabStrip1")->setCurrentIndex(1);
        QVERIFY(!visible("Frame2_0") && visible("Frame2_1"));
        // The service leaves the three buttons on; the card can set them by its view.
        QVERIFY(w<QWidget>("Command1_0")->isEnabled() && w<QWidget>("Command1_1")->isEnabled());
        carte->Definir_Btns();
        QVERIFY(w<QWidget>("Command1_0")->isEnabled() && !w<QWidget>("Command1_1")->isEnabled());
    }

    // The checks before a command clear the codes of a side without a valid date: the entry side of a full-time
    // stay whose entry date is no date, the exit side of one whose exit date is none.
    void validation()
    {
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        QCOMPARE(carte->ValiderSaisie(), 0);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        w<QLineEdit>("MaskEdBox1_1")->setText(QStringLiteral("31/02/2005"));
        QCOMPARE(carte->ValiderSaisie(), 0);
        QCOMPARE(texte("Text2_3"), QString());
        QCOMPARE(texte("Text2_1"), QStringLiteral("8"));
        w<QLineEdit>("MaskEdBox1_0")->clear();
        QCOMPARE(carte->ValiderSaisie(), -1);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Saisir une date valide"});
        QCOMPARE(Dialogues::Test::vus()[0].icone, QMessageBox::Warning);
        QCOMPARE(texte("Text2_1"), QString());
        QCOMPARE(texte("Text2_2"), QString());
    }

    // A type 2 stay shows its unit and never the movement area; type 5 shows type 1's label and the area.
    void typesDeSejour()
    {
        ouvrir(p1, 8, idMvt2, QString(), 0, 0);
        QCOMPARE(texte("Text1_0"), QStringLiteral("MARTIN Paul"));
        QCOMPARE(texte("Text1_1"), p1);
        QCOMPARE(liste("cboUM"), QStringLiteral("U8  "));
        QCOMPARE(liste("cboTypeActivite"), libelle("TypeActivite", "2"));
        QCOMPARE(texte("txtIdSejour"), QString(18, u' ') + "80");
        QVERIFY(!visible("Frame3_0"));
        auto* onglets = w<QTabBar>("TabStrip2");
        onglets->setCurrentIndex(1);
        QVERIFY(visible("Frame3_1"));
        onglets->setCurrentIndex(0);
        QVERIFY(!visible("Frame3_0") && !visible("Frame3_1"));
        delete carte;

        f->cx->executer("UPDATE SEJOUR SET TypeActiv = 5 WHERE IdSejour = ?", {f->sejour(7)});
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        QCOMPARE(liste("cboTypeActivite"), libelle("TypeActivite", "1"));
        QCOMPARE(texte("Text3"), QStringLiteral("5"));
        QVERIFY(visible("Frame3_0"));
        QCOMPARE(texte("MaskEdBox1_1"), QStringLiteral("12/03/2005"));
        QCOMPARE(texte("Text2_3"), QStringLiteral("6"));
        // The mode lists wait for a code to be validated.
        QCOMPARE(liste("cboModeSortie"), QString());
    }

    // A type 6 stay shows type 2's label; leaving the list keeps its code, the label shown being no choice.
    void typeAffichePasChoisi()
    {
        f->cx->executer("UPDATE SEJOUR SET TypeActiv = 6 WHERE IdSejour = ?", {f->sejour(8)});
        ouvrir(p1, 8, idMvt2, QString(), 0, 0);
        QCOMPARE(liste("cboTypeActivite"), libelle("TypeActivite", "2"));
        quitter("cboTypeActivite", "txtIdSejour");
        QCOMPARE(texte("Text3"), QStringLiteral("6"));

        // A pick is a choice: its code, and the movement area for type 1.
        auto* types = w<QComboBox>("cboTypeActivite");
        const int un = types->findText(libelle("TypeActivite", "1"));
        QVERIFY(un >= 0);
        Q_EMIT types->activated(un);
        QCOMPARE(texte("Text3"), QStringLiteral("1"));
        QCOMPARE(types->toolTip(), libelle("TypeActivite", "1"));
        QVERIFY(visible("Frame3_0"));
    }

    // The next movement after an exit on 12/03/2005 with 6 and 2 starts from it.
    void mouvementSuivant()
    {
        ouvrir(p1, 7, idMvt1, QString(), 1, 1);
        QCOMPARE(texte("MaskEdBox1_0"), QStringLiteral("12/03/2005"));
        QCOMPARE(texte("Text2_1"), QStringLiteral("6"));
        QCOMPARE(texte("Text2_2"), QStringLiteral("2"));
        QCOMPARE(liste("cboUM"), QStringLiteral("U7  "));
        QCOMPARE(texte("Text4"), QStringLiteral("note"));
        QCOMPARE(w<QLineEdit>("MaskEdBox1_1")->displayText(), FicheSejour::kDateVide);
        QCOMPARE(texte("Text2_3"), QString());
    }

    // A new stay shows the proposed number as given and the only unit; with several units the box stays empty
    // and a click shows the unit's own label, whatever the order of the codes' case.
    void nouveauSejour()
    {
        f->cx->executer("DELETE FROM UM WHERE Um <> 'U7  '");
        ouvrir(p1, 99, QString(), "124", 1, 0);
        QCOMPARE(texte("txtIdSejour"), QStringLiteral("124"));
        QCOMPARE(liste("cboUM"), QStringLiteral("U7  "));
        QCOMPARE(liste("cboTypeActivite"), QString());
        QVERIFY(!visible("Frame3_0"));
        delete carte;

        f->cx->executer("INSERT INTO UM VALUES ('B2  ', 'Bé'), ('a1  ', 'Petit')");
        ouvrir(p1, 99, QString(), "124", 1, 0);
        auto* um = w<QComboBox>("cboUM");
        QCOMPARE(um->currentText(), QString());
        QCOMPARE(um->count(), 3);
        for (const auto& [code, lib] : {std::pair{"a1  ", "Petit"}, {"B2  ", "Bé"}, {"U7  ", "Sept"}}) {
            const int k = um->findText(QLatin1String(code));
            QVERIFY(k >= 0);
            Q_EMIT um->activated(k);
            QCOMPARE(texte("txtUM"), QString::fromUtf8(lib));
        }
    }

    // Entry mode 8 and exit mode 9 with Enter: their labels, and their partners set to one space; a pick in a
    // list writes the code, nothing more.
    void codesEtListes()
    {
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        w<QLineEdit>("Text2_1")->setText(QStringLiteral("8"));
        w<QLineEdit>("Text2_2")->setText(QStringLiteral("1"));
        entree("Text2_1");
        QCOMPARE(liste("cboModeEntree"), libelle("ModeEntree", "8"));
        QCOMPARE(texte("Text2_2"), QStringLiteral(" "));

        auto* sorties = w<QComboBox>("cboModeSortie");
        w<QLineEdit>("Text2_4")->setText(QStringLiteral("2"));
        const int neuf = sorties->findData(9);
        QVERIFY(neuf >= 0);
        Q_EMIT sorties->activated(neuf);
        QCOMPARE(texte("Text2_3"), QStringLiteral("9"));
        QCOMPARE(texte("Text2_4"), QStringLiteral("2"));
        entree("Text2_3");
        QCOMPARE(texte("Text2_4"), QStringLiteral(" "));
        QCOMPARE(sorties->currentText(), libelle("ModeSortie", "9"));
    }

    // A key "01" comes back as 1; a section holding a key that is no number leaves its list empty.
    void listesDuFichier()
    {
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        QStringList cles;
        QStringList valeurs;
        const QString cfg = f->chemin("Petit.ini");
        QFile fichier(cfg);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write("[ModeEntree]\r\n01=Mutation\r\n8=Domicile\r\n[ModeSortie]\r\n6=Mutation\r\nA=Autre\r\n");
        fichier.close();
        Module6::LireSectionIni(QStringLiteral("ModeEntree"), cles, valeurs, cfg);
        auto* entrees = w<QComboBox>("cboModeEntree");
        entrees->clear();
        carte->RemplirCombo(cles, valeurs, QStringLiteral("cboModeEntree"));
        QCOMPARE(entrees->count(), 2);
        Q_EMIT entrees->activated(entrees->findText(QStringLiteral("Mutation")));
        QCOMPARE(texte("Text2_1"), QStringLiteral("1"));

        Module6::LireSectionIni(QStringLiteral("ModeSortie"), cles, valeurs, cfg);
        carte->RemplirCombo(cles, valeurs, QStringLiteral("cboModeSortie"));
        QCOMPARE(w<QComboBox>("cboModeSortie")->count(), 0);
        QCOMPARE(entrees->count(), 2);
    }

    // A date that is no date clears its side and says so; an emptied box clears it silently.
    void dates()
    {
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        auto* sortie = w<QLineEdit>("MaskEdBox1_1");
        sortie->setText(QStringLiteral("31/02/2005"));
        entree("MaskEdBox1_1");
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Saisir une date valide"});
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Champ Date"));
        QCOMPARE(texte("Text2_3"), QString());
        QCOMPARE(texte("Text2_4"), QString());
        QCOMPARE(texte("Text2_1"), QStringLiteral("8"));

        Dialogues::Test::effacer();
        w<QLineEdit>("Text2_1")->clear();
        w<QLineEdit>("MaskEdBox1_0")->clear();
        entree("MaskEdBox1_0");
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        QCOMPARE(texte("Text2_2"), QString());
    }

    // Leaving the unit list completes the code and shows the label of a unit typed by hand, whatever its case;
    // leaving the stay number aligns it.
    void sorties()
    {
        ouvrir(p1, 99, QString(), "124", 1, 0);
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("u8"));
        quitter("cboUM", "txtIdSejour");
        QCOMPARE(liste("cboUM"), QStringLiteral("u8  "));
        QCOMPARE(texte("txtUM"), QStringLiteral("Huit"));
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("AB"));
        quitter("cboUM", "txtIdSejour");
        QCOMPARE(liste("cboUM"), QStringLiteral("AB  "));
        QCOMPARE(texte("txtUM"), QString());
        w<QLineEdit>("txtIdSejour")->setText(QStringLiteral("123"));
        quitter("txtIdSejour", "cboUM");
        QCOMPARE(texte("txtIdSejour"), QString(17, u' ') + "123");
        QCOMPARE(carte->fiche().cleAdmSejour(), QString(17, u' ') + "123");
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
    }

    // The stay service opens the program's own card, filled, then shown: a stored movement read back gives its
    // stored key; a new stay gets the next numbers; the movement after a transfer starts from its exit. A refused
    // stay opens no card.
    void parLeService()
    {
        FabriquesRecords::installer();
        InterlocuteurTest i;
        const auto service = [&] {
            auto s = std::make_unique<Class2>(i);
            s->ConnxADO(f->chaine());
            s->Connx(f->chaine());
            return s;
        };
        const auto ouverte = [] {
            Form2* r = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<Form2*>(w); c && !c->testAttribute(Qt::WA_WState_Hidden))
                    r = c;
            return r;
        };
        service()->Visualiser(p1, f->sejour(7), idMvt1, QString(), 1);
        carte = ouverte();
        QVERIFY(carte);
        QCOMPARE(texte("MaskEdBox1_1"), QStringLiteral("12/03/2005"));
        QCOMPARE(carte->fiche().ancienne().IdMvt, idMvt1);
        QCOMPARE(carte->fiche().ancienne().NumAdminSejour, QString(18, u' ') + "70");
        delete carte;

        service()->Ajouter(p1, QString(), QString());
        carte = ouverte();
        QVERIFY(carte);
        QCOMPARE(carte->fiche().cleSejour(), QStringLiteral("9"));
        QCOMPARE(texte("txtIdSejour"), QStringLiteral("81"));
        QCOMPARE(liste("cboTypeActivite"), QString());
        delete carte;

        service()->Ajouter(p1, f->sejour(7), "70", idMvt1);
        carte = ouverte();
        QVERIFY(carte);
        QCOMPARE(texte("MaskEdBox1_0"), QStringLiteral("12/03/2005"));
        QCOMPARE(texte("Text2_1"), QStringLiteral("6"));
        QCOMPARE(w<QLineEdit>("MaskEdBox1_1")->displayText(), FicheSejour::kDateVide);
        delete carte;

        f->cx->executer("UPDATE MVT SET DateSor = NULL WHERE IdMvt = ?", {idMvt1});
        service()->Ajouter(p1, QString(), QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ouverte());
        QCOMPARE(i.messages.size(), size_t(1));
        Fabrique<CarteSejour>::installer({});
    }

    // "Suivant" on a new stay: the card goes, writing nothing, and the entry form gets the patient, the movement
    // typed (its key, the administrative number aligned), no summary, a new week.
    void suivant()
    {
        std::vector<std::unique_ptr<FeuilleTest>> feuilles;
        nouveauSejourSaisi(feuilles);
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("U7  "));
        const QStringList avant = contenu();
        cliquer("Command1_0");
        QVERIFY(fermee());
        QCOMPARE(contenu(), avant);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        const QString cle = DossierProgramme::idMvt(99, "U7  ", "05012004", "6", "1", "", "", "");
        QCOMPARE(cle.size(), 31);
        QCOMPARE(feuilles.size(), size_t(1));
        QCOMPARE(feuilles[0]->appels,
                 (QStringList{"sKeyPatient P1", "sKeyMvt " + cle, "sKeyRhs ", "Connx " + f->chaine(),
                              "ConnAdo " + f->chaine(), "iMethode 1", "DeclarSM", "OuvrirConn", "RemplirInfosSM",
                              "RemplirInfos  0", "RemplirCboLundi 1", "montrer"}));
        QCOMPARE(feuilles[0]->recu[IndexSM::IdMvt], cle);
        QCOMPARE(feuilles[0]->recu[IndexSM::NumAdminSejour], QString(17, u' ') + "124");
        QCOMPARE(feuilles[0]->recu[IndexSM::DateEnt], QStringLiteral("05012004"));
        QVERIFY(feuilles[0]->navigateurAvant);
    }

    // "Suivant" by its access key or a click first runs the check of the unit the user is typing: a unit too long
    // is refused there and no entry form is made; a short one goes to the entry form padded.
    void commandeApresControle_data()
    {
        QTest::addColumn<bool>("toucheAcces");
        QTest::newRow("alt_s") << true;
        QTest::newRow("clic") << false;
    }
    void commandeApresControle()
    {
        QFETCH(bool, toucheAcces);
        std::vector<std::unique_ptr<FeuilleTest>> feuilles;
        nouveauSejourSaisi(feuilles);
        auto* unite = w<QComboBox>("cboUM");
        const auto suivant = [&] {
            unite->setFocus();
            if (toucheAcces)
                QTest::keyClick(unite, Qt::Key_S, Qt::AltModifier);
            else
                QTest::mouseClick(w<QPushButton>("Command1_0"), Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        unite->setEditText(QStringLiteral("ABCDE"));
        suivant();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Longueur du champ dépasse 4 caractères."});
        QVERIFY(!carte.isNull() && carte->isVisible());
        QVERIFY(feuilles.empty());

        unite->setEditText(QStringLiteral("U7"));
        suivant();
        QVERIFY(fermee());
        QCOMPARE(feuilles.size(), size_t(1));
        QCOMPARE(feuilles[0]->recu[IndexSM::Um], QStringLiteral("U7  "));
    }

    // "Suivant" refused by the checks (a full-time stay without its entry date, a new stay without a type, a unit
    // typed too long and never left): the card stays, and no entry form is made.
    void suivantRefuse_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("unite");
        QTest::addColumn<QString>("message");
        QTest::newRow("sans_date") << "1"
                                   << "U7  "
                                   << "Saisir une date valide";
        QTest::newRow("sans_type") << ""
                                   << "U7  "
                                   << "Saisir le type d'activité";
        QTest::newRow("unite_trop_longue") << "2"
                                           << "ABCDE"
                                           << "Longueur du champ dépasse 4 caractères.";
    }
    void suivantRefuse()
    {
        QFETCH(QString, type);
        QFETCH(QString, unite);
        QFETCH(QString, message);
        int fabriquees = 0;
        Fabrique<FenetreResume>::installer([&fabriquees]() -> FenetreResume* {
            ++fabriquees;
            return nullptr;
        });
        ouvrir("P1", 99, QString(), "124", 1, 0);
        w<QLineEdit>("Text3")->setText(type);
        w<QComboBox>("cboUM")->setEditText(unite);
        cliquer("Command1_0");
        QVERIFY(!carte.isNull());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{message});
        QCOMPARE(fabriquees, 0);
    }

    // Code, Tab, code, Tab: each code lands in the next box that takes one, past the label lists and the movement
    // tab, and past the partner that mode 8 or 9 sets to a space. The label list stays one Shift+Tab away.
    void tabulationCodes_data()
    {
        QTest::addColumn<QString>("depart");
        QTest::addColumn<QString>("touches");
        QTest::addColumn<QStringList>("attendus");
        QTest::addColumn<QString>("arrivee");
        QTest::newRow("entree_puis_provenance") << "Text2_1"
                                                << "6\t1\t" << QStringList{"Text2_1=6", "Text2_2=1"} << "MaskEdBox1_1";
        QTest::newRow("entree_8") << "Text2_1"
                                  << "8\t" << QStringList{"Text2_1=8", "Text2_2= "} << "MaskEdBox1_1";
        QTest::newRow("entree_inconnue") << "Text2_1"
                                         << "5\t" << QStringList{"Text2_1=5"} << "Text2_2";
        QTest::newRow("sortie_puis_destination") << "Text2_3"
                                                 << "6\t1\t" << QStringList{"Text2_3=6", "Text2_4=1"} << "Command1_0";
        QTest::newRow("sortie_9") << "Text2_3"
                                  << "9\t" << QStringList{"Text2_4= "} << "Command1_0";
        QTest::newRow("numero_puis_unite") << "txtIdSejour"
                                           << "\tu8\t" << QStringList{"txtUM=Huit"} << "MaskEdBox1_0";
        QTest::newRow("liste_par_maj_tab") << "Text2_1"
                                           << "6\t⇤" << QStringList{} << "cboModeEntree";
    }
    void tabulationCodes()
    {
        QFETCH(QString, depart);
        QFETCH(QString, touches);
        QFETCH(QStringList, attendus);
        QFETCH(QString, arrivee);
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        for (const char* boite : {"Text2_1", "Text2_2", "Text2_3", "Text2_4"})
            w<QLineEdit>(boite)->clear();
        w<QWidget>(qPrintable(depart))->setFocus();
        taper(touches);
        QCOMPARE(focus(), arrivee);
        for (const QString& a : attendus)
            QCOMPARE(texte(qPrintable(a.section(u'=', 0, 0))), a.section(u'=', 1));
    }

    // "Suivant" refused: the focus goes to the box the first refusal names (stored movement: entry 8 and " ",
    // exit 6 and 2).
    void refusNommeSaBoite_data()
    {
        QTest::addColumn<QStringList>("saisies");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("boite");
        QTest::newRow("provenance_vide") << QStringList{"Text2_1=6", "Text2_2="}
                                         << "La combinaison (Mode d'Entrée + Provenance) n'est pas admise"
                                         << "Text2_2";
        QTest::newRow("mode_seul_refuse")
            << QStringList{"Text2_3=8", "Text2_4=1"} << "La combinaison (Mode de Sortie + Destination) n'est pas admise"
            << "Text2_3";
        QTest::newRow("unite_vide") << QStringList{"cboUM="} << "L'unité médicale n'est pas remplie"
                                    << "cboUM";
        QTest::newRow("date_entree") << QStringList{"MaskEdBox1_0="} << "Saisir une date valide"
                                     << "MaskEdBox1_0";
        QTest::newRow("mode_sortie_vide") << QStringList{"Text2_3=", "Text2_4="} << "Saisir le Mode de sortie"
                                          << "Text2_3";
        QTest::newRow("sortie_avant_entree")
            << QStringList{"MaskEdBox1_1=01/01/2005"} << "Date de sortie < Date d'Entrée"
            << "MaskEdBox1_1";
    }
    void refusNommeSaBoite()
    {
        QFETCH(QStringList, saisies);
        QFETCH(QString, message);
        QFETCH(QString, boite);
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        // Typed elsewhere than in the boxes: leaving them would tell before the command does.
        w<QWidget>("txtIdSejour")->setFocus();
        for (const QString& s : saisies) {
            const QString nom = s.section(u'=', 0, 0);
            if (auto* liste = carte->findChild<QComboBox*>(nom))
                liste->setEditText(s.section(u'=', 1));
            else
                w<QLineEdit>(qPrintable(nom))->setText(s.section(u'=', 1));
        }
        cliquer("Command1_0");
        QVERIFY(!carte.isNull());
        QCOMPARE(Dialogues::Test::textesVus().value(0), message);
        QCOMPARE(focus(), boite);
    }

    // "Suivant" on a movement without a free Monday: no entry form opens, the card stays with what was typed, and
    // says why.
    void suivantSansLundiLibre()
    {
        std::vector<std::unique_ptr<FeuilleTest>> feuilles;
        nouveauSejourSaisi(feuilles, false);
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("U7  "));
        cliquer("Command1_0");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!carte.isNull() && carte->isVisible());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Construction impossible!!\r\nAucun Lundi disponible"});
        QCOMPARE(feuilles.size(), size_t(1));
        QVERIFY(!feuilles[0]->montree);
        QCOMPARE(texte("Text2_2"), QStringLiteral("1"));
        QCOMPARE(texte("MaskEdBox1_0"), QStringLiteral("05/01/2004"));
    }

    // Choosing a type without dates empties the hidden movement area: its dates and codes are not the movement's.
    void typeSansDates()
    {
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        QCOMPARE(texte("MaskEdBox1_0"), QStringLiteral("01/03/2005"));
        auto* types = w<QComboBox>("cboTypeActivite");
        Q_EMIT types->activated(types->findText(libelle("TypeActivite", "2")));
        QCOMPARE(texte("Text3"), QStringLiteral("2"));
        QVERIFY(!visible("Frame3_0"));
        for (const char* boite : {"Text2_1", "Text2_2", "Text2_3", "Text2_4"})
            QCOMPARE(texte(boite), QString());
        QCOMPARE(w<QLineEdit>("MaskEdBox1_0")->displayText(), FicheSejour::kDateVide);
        QCOMPARE(w<QLineEdit>("MaskEdBox1_1")->displayText(), FicheSejour::kDateVide);
        Q_EMIT types->activated(types->findText(libelle("TypeActivite", "1")));
        QVERIFY(visible("Frame3_0"));
    }

    // A stored full-time stay given a type without dates: "Enregistrer" asks first, naming every movement of the stay
    // that holds dates (the card's own and the other one) and counting the weeks whose type follows the stay's. "Non"
    // writes nothing and puts the card back as it was, the stored type with its movement's dates and modes on
    // screen; the type chosen again and "Oui": the stay, its movements and its week take the new type.
    void typeSansDatesDemande()
    {
        f->mouvement(7, "U8  ", "13032005", "6", "2", "", "", "");
        f->resume(idMvt1, "102005", "1111110", "01", "001", "00");
        f->cx->executer("UPDATE RHS SET TypeActiv = '1'");
        ouvrir(p1, 7, idMvt1, QString(), 0, 0);
        carte->ConnectionADO(f->chaine());
        carte->Definir_Struct();
        auto* types = w<QComboBox>("cboTypeActivite");
        Q_EMIT types->activated(types->findText(libelle("TypeActivite", "2")));
        QVERIFY(!visible("Frame3_0"));
        const QStringList avant = contenu();
        const QString question = QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni modes, ni "
                                                "provenance, ni destination : ceux des mouvements suivants seront "
                                                "effacés.\r\n - U7, entrée le 01/03/2005, sortie le 12/03/2005\r\n"
                                                " - U8, entrée le 13/03/2005\r\n\r\n1 RHS du séjour changeront de "
                                                "type d'activité pour suivre celui du séjour (2).\r\n\r\nContinuer ?");

        Dialogues::Test::repondre(QMessageBox::No);
        cliquer("Command1_1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{question});
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Question);
        QCOMPARE(Dialogues::Test::vus().back().boutons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Dialogues::Test::vus().back().defaut, QMessageBox::No);
        QVERIFY(!carte.isNull() && carte->isVisible());
        QCOMPARE(contenu(), avant);
        QCOMPARE(texte("Text3"), QStringLiteral("1"));
        QCOMPARE(liste("cboTypeActivite"), libelle("TypeActivite", "1"));
        QVERIFY(visible("Frame3_0"));
        const QStringList montres = {texte("MaskEdBox1_0"), texte("Text2_1"), texte("Text2_2"),
                                     texte("MaskEdBox1_1"), texte("Text2_3"), texte("Text2_4")};
        QCOMPARE(montres, (QStringList{"01/03/2005", "8", " ", "12/03/2005", "6", "2"}));
        QCOMPARE(liste("cboModeSortie"), libelle("ModeSortie", "6"));
        QCOMPARE(liste("cboDestination"), libelle("Destination", "2"));
        // Saved again as it is now: nothing differs from what is stored, nothing is asked or written.
        Dialogues::Test::effacer();
        cliquer("Command1_1");
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        QCOMPARE(contenu(), avant);

        Q_EMIT types->activated(types->findText(libelle("TypeActivite", "2")));
        Dialogues::Test::repondre(QMessageBox::Yes);
        cliquer("Command1_1");
        QVERIFY(fermee());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{question});
        QCOMPARE(f->cx->valeur("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?", {f->sejour(7)}).toInt(), 2);
        QCOMPARE(f->cx
                     ->valeur("SELECT count(*) FROM MVT WHERE IdSejour = ? AND DateEnt || ModeEnt || Provenance || "
                              "DateSor || ModeSor || Destination = ''",
                              {f->sejour(7)})
                     .toInt(),
                 2);
        QCOMPARE(OutilsTest::lignes(*f->cx, QStringLiteral("SELECT IdMvt, TypeActiv FROM RHS")),
                 QStringList{DossierProgramme::idMvt(7, "U7  ", "", "", "", "", "", "", "2") + "|2"});
    }

    // "Quitter" asks; Cancel keeps the card, OK closes it and brings the browser up to date. Its close box asks the
    // same.
    void quitterCarte()
    {
        ouvrir("P1", 7, idMvt1, QString(), 0, 0);
        Dialogues::Test::repondre(QMessageBox::Cancel);
        cliquer("Command1_2");
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Quitter cette feuille ?"});
        const auto& q = Dialogues::Test::vus().back();
        QCOMPARE(q.titre, QStringLiteral("Information"));
        QCOMPARE(q.icone, QMessageBox::Information);
        QCOMPARE(q.boutons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(!carte.isNull() && carte->isVisible());
        Dialogues::Test::repondre(QMessageBox::Ok);
        cliquer("Command1_2");
        QVERIFY(fermee());
        fermerFenetres();

        Dialogues::Test::effacer();
        ouvrir("P1", 7, idMvt1, QString(), 0, 0);
        Dialogues::Test::repondre(QMessageBox::Cancel);
        QVERIFY(!carte->close());
        QVERIFY(carte->isVisible());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Quitter cette feuille ?"});
    }

    // In the main window, a command that closes the card takes its frame away with it.
    void fermetureDansZone()
    {
        // Made on the heap: closing the windows at the end deletes it.
        auto* principale = new QMainWindow;
        auto* zone = new QMdiArea;
        principale->setCentralWidget(zone);
        principale->show();
        ouvrir("P1", 7, idMvt1, QString(), 0, 0);
        const QPointer<QMdiSubWindow> cadre = qobject_cast<QMdiSubWindow*>(carte->parentWidget());
        QVERIFY(cadre);
        Dialogues::Test::repondre(QMessageBox::Ok);
        cliquer("Command1_2");
        QVERIFY(fermee());
        QVERIFY(cadre.isNull());
        // What the area still holds is the browser the closing brought up to date.
        for (QMdiSubWindow* sous : zone->subWindowList())
            QVERIFY(qobject_cast<Form6*>(sous->widget()));
        fermerFenetres();
    }

    // "Enregistrer" on a stored stay with nothing changed does nothing and keeps the card; on a new card it closes
    // the card and writes nothing.
    void enregistrerSansEcriture()
    {
        ouvrir("P1", 7, idMvt1, QString(), 0, 0);
        carte->ConnectionADO(f->chaine());
        carte->Definir_Struct();
        const QStringList avant = contenu();
        cliquer("Command1_1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!carte.isNull() && carte->isVisible());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        QCOMPARE(contenu(), avant);
        QCOMPARE(texte("txtIdSejour"), QString(18, u' ') + "70");
        QVERIFY(Form6::ouvert() == nullptr);
        delete carte;

        ouvrir("P1", 99, QString(), "124", 1, 0);
        carte->ConnectionADO(f->chaine());
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("U7  "));
        w<QLineEdit>("Text3")->setText(QStringLiteral("2"));
        cliquer("Command1_1");
        QVERIFY(fermee());
        QCOMPARE(contenu(), avant);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
    }

    // "Enregistrer" on a stored movement whose unit changed (typed short, the list never left): the movement takes
    // the new unit as the key holds it, and the new key, and the card closes.
    void enregistrerCorrection()
    {
        const QString idMvt1b = DossierProgramme::idMvt(7, "U8  ", "01032005", "8", " ", "12032005", "6", "2");
        f->resume(idMvt1, "092005", "1111111", "01", "001", "00");
        ouvrir("P1", 7, idMvt1, QString(), 0, 0);
        carte->ConnectionADO(f->chaine());
        carte->Definir_Struct();
        w<QComboBox>("cboUM")->setEditText(QStringLiteral("U8"));
        cliquer("Command1_1");
        QVERIFY(fermee());
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());
        QCOMPARE(f->cx->valeur("SELECT Um FROM MVT WHERE IdMvt = ?", {idMvt1b}).toString(), QStringLiteral("U8  "));
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM RHS WHERE IdMvt = ?", {idMvt1b}).toInt(), 1);
    }
};

QTEST_MAIN(TestForm2)
#include "tst_Form2.moc"
