#include "Form4.h"
#include "ui_Form4.h"

#include "Ansi.h"
#include "Class5.h"
#include "Clavier.h"
#include "ControleChamps.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Environnement.h"
#include "Fermeture.h"
#include "FiltreEntree.h"
#include "Form1.h"
#include "Form6.h"
#include "FrmInfoDemar.h"
#include "Images.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

// The masked box reads "__/__/____" when nothing is typed.
QString texteDate(const QLineEdit& boite)
{
    const QString t = boite.displayText();
    return t == QLatin1String("__/__/____") ? QString() : t;
}

void mettre(QLineEdit* boite, const QString& texte)
{
    if (boite->text() != texte)
        boite->setText(texte);
}

void mettreLibelle(QLineEdit* boite, const QString& texte)
{
    mettre(boite, texte);
    boite->setToolTip(texte);
}

void cocher(QAbstractButton* bouton, bool coche)
{
    if (bouton->isChecked() == coche)
        return;
    // An exclusive option is cleared only with its group's rule off.
    const bool exclusive = bouton->autoExclusive();
    bouton->setAutoExclusive(false);
    bouton->setChecked(coche);
    bouton->setAutoExclusive(exclusive);
}

} // namespace

template <typename Regle> auto Form4::appliquer(Regle&& regle)
{
    lireEcran();
    ++m_reglesEnCours;
    struct Ecriture
    {
        Form4& f;
        ~Ecriture()
        {
            --f.m_reglesEnCours;
            f.ecrireEcran();
        }
    } ecriture{*this};
    return regle();
}

void Form4::montrerEnCours()
{
    if (m_reglesEnCours == 0)
        return;
    ecrireEcran();
    repaint();
}

void Form4::Interlocuteur::message(const QString& texte, const QString& titre, Icone icone)
{
    m_f.montrerEnCours();
    InterlocuteurFenetre::message(texte, titre, icone);
}

Groupage::Interlocuteur::Reponse Form4::Interlocuteur::question(const QString& texte, const QString& titre, Icone icone,
                                                                Boutons boutons, Reponse defaut)
{
    m_f.montrerEnCours();
    return InterlocuteurFenetre::question(texte, titre, icone, boutons, defaut);
}

Form4::Form4(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Form4>()), m_interlocuteur(*this), m_class5(std::make_unique<Class5>()),
      m_fiche(std::make_unique<FicheResume>(m_interlocuteur, *m_class5))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < 4; ++i) {
        m_panneaux[i] = new QLabel(ui->StatusBar1);
        m_panneaux[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i + 1));
        ui->StatusBar1->addWidget(m_panneaux[i], i % 2 == 1 ? 1 : 0);
    }
    ui->Command2->setIcon(Images::ImageList2(9));

    m_controles = new ControleChamps(this);
    // Leaving a checked field keeps the focus where the user took it; Enter moves it on.
    const auto suite = [this](const QString& nom) -> QWidget* {
        if (m_controles->parSortie())
            return nullptr;
        m_dernierChamp = nom;
        return nom.isEmpty() ? nullptr : champ(nom);
    };
    m_controles->surveiller(ui->cboLundi,
                            [this, suite] { return suite(appliquer([this] { return m_fiche->cboLundi_Valider(); })); });
    QLineEdit* codes[] = {ui->CodeP, ui->CodeM, ui->CodeE};
    for (int r = 0; r < 3; ++r) {
        m_controles->surveiller(
            codes[r], [this, suite, r] { return suite(appliquer([this, r] { return m_fiche->controlerCode(r); })); });
    }
    for (int i = 0; i < 10; ++i) {
        m_controles->surveiller(champ(QStringLiteral("Actes_%1").arg(i)), [this, suite, i] {
            return suite(appliquer([this, i] { return m_fiche->controlerActe(i); }));
        });
    }
    m_entree = new FiltreEntree(this);
    m_entree->signaler(ui->BtnDiag);
    for (int i = 0; i < 12; ++i) {
        auto* t = findChild<QLineEdit*>(QStringLiteral("Tmp_%1").arg(i));
        m_entree->signaler(t);
        Clavier::toutSelectionner(*t);
    }
    for (int i = 0; i < 6; ++i)
        Clavier::toutSelectionner(*findChild<QLineEdit*>(QStringLiteral("Dependance_%1").arg(i)));
    connect(m_entree, &FiltreEntree::entree, this, &Form4::entree);

    // One filter for the keys the form takes before its fields: the section ring, the dependence scores.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString groupe = w->objectName().section(u'_', 0, 0);
        static const QStringList kAnneau = {"cboLundi", "Jours", "DateC",      "CodeP", "CodeM",       "CodeE",
                                            "BtnDiag",  "Actes", "Dependance", "Tmp",   "chkFauteuilR"};
        if (kAnneau.contains(groupe))
            w->installEventFilter(this);
    }

    connect(ui->cboLundi, &QComboBox::activated, this, [this](int i) {
        // The list reports a text that names one of its Mondays as a choice when the focus leaves it: leaving runs
        // only the list's check, and the focus goes where the user sent it.
        if (!ui->cboLundi->hasFocus())
            return;
        allerA(appliquer([this, i] { return m_fiche->cboLundi_Click(i); }));
    });
    connect(ui->optCatalog_0, &QRadioButton::clicked, this,
            [this] { appliquer([this] { m_fiche->optCatalog_Click(0); }); });
    connect(ui->optCatalog_1, &QRadioButton::clicked, this,
            [this] { appliquer([this] { m_fiche->optCatalog_Click(1); }); });
    // The diagnosis button keeps the focus a click gives it: coming back to it from the dialog brings the list.
    connect(ui->BtnDiag, &QPushButton::clicked, this, [this] { appliquer([this] { m_fiche->BtnDiag_Click(); }); });
    m_controles->commande(ui->Command1_0, [this] { appliquer([this] { m_fiche->Command1_Click(0); }); });
    m_controles->commande(ui->Command1_1, [this] { appliquer([this] { m_fiche->Command1_Click(1); }); });
    m_controles->commande(ui->Command2, [this] { Command2_Click(); });
    m_controles->commande(ui->Command_0, [this] { Command_Click(0); });
    m_controles->commande(ui->Command_1, [this] { Command_Click(1); });
    m_controles->sortie(ui->Command_2, [this] { Quitter(); });
    m_controles->commande(ui->Command_3, [this] { Command_Click(3); });
    Fermeture::demander(*this, [this] { return accordQuitter(); });
}

Form4::~Form4()
{
    // The fields go after the form's own parts: the Monday list losing the focus then would run a rule of a form
    // that is no more.
    ui->cboLundi->disconnect(this);
}

QWidget* Form4::champ(const QString& nom) const
{
    return nom.isEmpty() ? nullptr : findChild<QWidget*>(nom);
}

int Form4::indice(const QObject* objet)
{
    return objet->objectName().section(u'_', 1, 1).toInt();
}

void Form4::allerA(const QString& nom)
{
    m_dernierChamp = nom;
    // At once: a key typed after the one that moved the focus is already waiting, and goes where the focus is when
    // its turn comes. A form not shown yet keeps the field for the moment it shows.
    QWidget* cible = champ(nom);
    if (cible && cible->isEnabled() && cible->isVisibleTo(this))
        cible->setFocus(Qt::OtherFocusReason);
}

void Form4::RemplirInfos(const QString& sCle, int iReprise)
{
    appliquer([&] { m_fiche->RemplirInfos(sCle, iReprise); });
}

void Form4::RemplirCboLundi(int iView)
{
    allerA(appliquer([&] { return m_fiche->RemplirCboLundi(iView); }));
}

void Form4::montrer()
{
    Ecran::montrerDansZone(*this);
}

void Form4::abandonner()
{
    deleteLater();
}

void Form4::iCatalogue(qint16 catalogue)
{
    appliquer([&] { m_fiche->iCatalogue(catalogue); });
}

void Form4::sLibDiag(const QString& texte)
{
    appliquer([&] { m_fiche->sLibDiag(texte); });
}

void Form4::Rafraichir_Diag()
{
    ui->LibDiag->update();
}

void Form4::lireEcran()
{
    EcranResume& e = m_fiche->ecran();
    e.titre = windowTitle();
    e.texteLundi = ui->cboLundi->currentText();
    e.cboLundiActif = ui->cboLundi->isEnabled();
    e.enregistrerActif = ui->Command_0->isEnabled();
    e.DateL = ui->DateL->text();
    for (int i = 0; i < 7; ++i)
        e.Jours[static_cast<size_t>(i)] = findChild<QCheckBox*>(QStringLiteral("Jours_%1").arg(i))->isChecked();
    e.DateC = texteDate(*ui->DateC);
    QLineEdit* codes[] = {ui->CodeP, ui->CodeM, ui->CodeE};
    for (int i = 0; i < 3; ++i) {
        e.Code[static_cast<size_t>(i)] = codes[i]->text();
        e.LibCode[static_cast<size_t>(i)] = findChild<QLineEdit*>(QStringLiteral("LibCode_%1").arg(i))->text();
    }
    e.LibDiag = ui->LibDiag->text();
    for (int i = 0; i < 10; ++i)
        e.Actes[static_cast<size_t>(i)] = findChild<QLineEdit*>(QStringLiteral("Actes_%1").arg(i))->text();
    e.LibActes = ui->LibActes->text();
    for (int i = 0; i < 6; ++i)
        e.Dependance[static_cast<size_t>(i)] = findChild<QLineEdit*>(QStringLiteral("Dependance_%1").arg(i))->text();
    for (int i = 0; i < 12; ++i)
        e.Tmp[static_cast<size_t>(i)] = findChild<QLineEdit*>(QStringLiteral("Tmp_%1").arg(i))->text();
    e.chkFauteuilR = ui->chkFauteuilR->isChecked();
    e.optCatalog = ui->optCatalog_0->isChecked() ? 0 : ui->optCatalog_1->isChecked() ? 1 : -1;
    e.cdamActif = ui->optCatalog_0->isEnabled();
    e.ccamActif = ui->optCatalog_1->isEnabled();
    e.domaineActif = ui->OSSM->isEnabled();
    e.OSSM = ui->OSSM->isChecked();
    e.ORF = ui->ORF->isChecked();
    e.txtUM = ui->txtUM->text();
    for (size_t i = 0; i < 4; ++i)
        e.panneaux.at(i) = m_panneaux[i]->text();
    e.bulleStatut = ui->StatusBar1->toolTip();
}

void Form4::ecrireEcran()
{
    const EcranResume& e = m_fiche->ecran();
    setWindowTitle(e.titre);
    QStringList items;
    for (int i = 0; i < ui->cboLundi->count(); ++i)
        items << ui->cboLundi->itemText(i);
    if (items != e.lundis) {
        const QSignalBlocker bloque(ui->cboLundi);
        ui->cboLundi->clear();
        ui->cboLundi->addItems(e.lundis);
        ui->cboLundi->setCurrentIndex(-1);
    }
    if (ui->cboLundi->currentText() != e.texteLundi)
        ui->cboLundi->setEditText(e.texteLundi);
    ui->cboLundi->setEnabled(e.cboLundiActif);
    ui->Command_0->setEnabled(e.enregistrerActif);
    mettre(ui->DateL, e.DateL);
    for (int i = 0; i < 7; ++i)
        findChild<QCheckBox*>(QStringLiteral("Jours_%1").arg(i))->setChecked(e.Jours[static_cast<size_t>(i)]);
    if (texteDate(*ui->DateC) != e.DateC)
        ui->DateC->setText(e.DateC);
    QLineEdit* codes[] = {ui->CodeP, ui->CodeM, ui->CodeE};
    for (int i = 0; i < 3; ++i) {
        mettre(codes[i], e.Code[static_cast<size_t>(i)]);
        mettreLibelle(findChild<QLineEdit*>(QStringLiteral("LibCode_%1").arg(i)), e.LibCode[static_cast<size_t>(i)]);
    }
    mettreLibelle(ui->LibDiag, e.LibDiag);
    for (int i = 0; i < 10; ++i)
        mettre(findChild<QLineEdit*>(QStringLiteral("Actes_%1").arg(i)), e.Actes[static_cast<size_t>(i)]);
    mettreLibelle(ui->LibActes, e.LibActes);
    for (int i = 0; i < 6; ++i)
        mettre(findChild<QLineEdit*>(QStringLiteral("Dependance_%1").arg(i)), e.Dependance[static_cast<size_t>(i)]);
    for (int i = 0; i < 12; ++i)
        mettre(findChild<QLineEdit*>(QStringLiteral("Tmp_%1").arg(i)), e.Tmp[static_cast<size_t>(i)]);
    ui->chkFauteuilR->setChecked(e.chkFauteuilR);
    cocher(ui->optCatalog_0, e.optCatalog == 0);
    cocher(ui->optCatalog_1, e.optCatalog == 1);
    ui->optCatalog_0->setEnabled(e.cdamActif);
    ui->optCatalog_1->setEnabled(e.ccamActif);
    ui->OSSM->setEnabled(e.domaineActif);
    ui->ORF->setEnabled(e.domaineActif);
    cocher(ui->OSSM, e.OSSM);
    cocher(ui->ORF, e.ORF);
    mettre(ui->txtUM, e.txtUM);
    for (size_t i = 0; i < 4; ++i)
        m_panneaux[i]->setText(e.panneaux.at(i));
    ui->StatusBar1->setToolTip(e.bulleStatut);
}

bool Form4::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        const QString nom = objet->objectName();
        if (touche->key() == Qt::Key_PageUp || touche->key() == Qt::Key_PageDown) {
            allerA(touche->key() == Qt::Key_PageUp ? m_fiche->pageHaut(nom) : m_fiche->pageBas(nom));
            return true;
        }
        if (nom.startsWith(QLatin1String("Dependance_"))) {
            QChar c;
            if (touche->key() == Qt::Key_Backspace)
                c = u'\b';
            else if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter)
                c = u'\r';
            else if (!touche->text().isEmpty() && touche->text().at(0).isPrint())
                c = touche->text().at(0);
            if (!c.isNull()) {
                const int i = indice(objet);
                // The key still reaches the box: only the focus follows the rule.
                const QString suivant = appliquer([this, i, c] { return m_fiche->Dependance_KeyPress(i, c); });
                if (!suivant.isEmpty()) {
                    // The box takes the key as it stands (its text selected), then the focus moves on before the
                    // next key is read.
                    objet->event(evenement);
                    allerA(suivant);
                    return true;
                }
            }
        }
    } else if (evenement->type() == QEvent::FocusIn && objet == ui->BtnDiag) {
        appliquer([this] { m_fiche->BtnDiag_GotFocus(); });
    }
    return QWidget::eventFilter(objet, evenement);
}

void Form4::entree(QWidget* w)
{
    if (w == ui->BtnDiag) {
        allerA(QStringLiteral("Actes_0"));
        return;
    }
    const int i = indice(w);
    const QString suivant = appliquer([this, i] { return m_fiche->Tmp_Entree(i); });
    if (suivant == w->objectName()) {
        m_dernierChamp = suivant;
        if (auto* boite = qobject_cast<QLineEdit*>(w))
            boite->selectAll();
        return;
    }
    allerA(suivant);
}

void Form4::Command2_Click()
{
    const auto lignes = Ansi::lireLignes(Environnement::fichierProgramme(QStringLiteral("Pub/rhs.nfo")));
    if (!lignes)
        return;
    QString texte;
    for (const QString& l : *lignes)
        texte += l + QStringLiteral("\r\n");
    FrmInfoDemar::afficher(texte);
}

void Form4::Command_Click(int index)
{
    const CurseurOccupe occupe;
    if (index == 3) {
        appliquer([this] { m_fiche->Imprimer(); });
        return;
    }
    // No leaving the form while its summary is being grouped and stored.
    ui->Command_2->setEnabled(false);
    struct Reactiver
    {
        QPushButton* bouton;
        ~Reactiver() { bouton->setEnabled(true); }
    } reactiver{ui->Command_2};
    if (index == 0)
        appliquer([this] { m_fiche->Enregistrer(); });
    else
        allerA(appliquer([this] { return m_fiche->Ajouter(); }));
    if (m_fiche->dernierResultat() != 1)
        return;
    // The browser open beside shows the week stored, under its movement.
    if (Form6* navigateur = Form6::ouvert()) {
        try {
            navigateur->actualiserArbre();
            if (QTreeWidgetItem* noeud = navigateur->noeud(QStringLiteral("m$") + m_fiche->sKeyMvt()))
                navigateur->TreeView1_Expand(noeud);
        } catch (const std::exception&) {
        }
    }
}

void Form4::Quitter()
{
    // The question is the close's own, whatever closes the form; its sub-window goes with it.
    (void)Ecran::fermer(*this);
}

bool Form4::accordQuitter()
{
    if (Dialogues::message(this, QStringLiteral("Quitter cette feuille?"), QStringLiteral("Information"),
                           QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // The diagnoses typed in the dialog and not recorded belong to the form's work: the dialog asks its own
    // question, and a dialog kept keeps the form.
    Form1& dialogue = m_class5->FeuilleDiag();
    return !dialogue.isVisible() || dialogue.close();
}

void Form4::closeEvent(QCloseEvent* evenement)
{
    const QString cle = QStringLiteral("m$") + m_fiche->sKeyMvt();
    // Whatever fails here, the window goes.
    try {
        m_fiche->Fermer();
    } catch (const std::exception&) {
    }
    m_class5->FeuilleDiag().close();
    Form6::rafraichirApresFermeture();
    // After the browser's refresh the close has queued: the browser shows the movement's summaries again; a
    // movement it does not show is left alone, and a browser closed along with the program is not opened again.
    QTimer::singleShot(0, qApp, [cle] {
        try {
            Form6* navigateur = Form6::ouvert();
            if (QTreeWidgetItem* noeud = navigateur ? navigateur->noeud(cle) : nullptr)
                navigateur->TreeView1_Expand(noeud);
        } catch (const std::exception&) {
        }
    });
    QWidget::closeEvent(evenement);
}
