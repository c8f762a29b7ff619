/*
 * Shows the sections and keys of the ini file as a two-level tree and lets EditeurPreferences
 * decide what each key shows and what is written. Choosing a key, by click or keyboard, puts its
 * section and name into Text1 and Text2 and asks selectionner which page to show, which option to
 * check, the value, and whether browsing is allowed. Enter in Text3 saves through Enregistrer, and
 * each option button writes at once through ecrireOption. Both writes take the section and key
 * from Text1 and Text2, so they act on the last node chosen. Browsing only fills Text3.
 */
#include "FrmPreferences.h"
#include "ui_FrmPreferences.h"

#include "Cdlg.h"
#include "Clavier.h"
#include "Commande.h"
#include "Deplacement.h"
#include "Ecran.h"
#include "Environnement.h"
#include "FiltreEntree.h"
#include "Images.h"
#include "Preferences.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

QPointer<FrmPreferences> FrmPreferences::s_instance;

namespace {

// Each node keeps its section's name and, for a key, the key's name: the shown text alone would not tell
// apart a key of one section from the same name in another.
constexpr int kRoleSection = Qt::UserRole;
// Role holding the key's name; section nodes leave it unset.
constexpr int kRoleCle = Qt::UserRole + 1;
// Role telling key nodes (true) from section nodes (false).
constexpr int kRoleEstCle = Qt::UserRole + 2;

// Gives the field a pale yellow background (255, 255, 128).
void jaune(QWidget* champ)
{
    QPalette p = champ->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 128));
    champ->setPalette(p);
}

} // namespace

FrmPreferences* FrmPreferences::afficher(QMdiArea* zone, bool administrateur, EditeurPreferences::Hote hote)
{
    if (s_instance) {
        Ecran::ramenerDevant(*s_instance);
        return s_instance;
    }
    auto* f = new FrmPreferences(administrateur, std::move(hote));
    s_instance = f;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Loaded before it is shown, so the tree and the editor's state are in place at the first
    // display.
    f->Form_Load();
    // Its fixed size is known once its layout has run: the area places it at that size.
    f->layout()->activate();
    if (QMdiSubWindow* sous = Ecran::montrerDansZone(*f, zone))
        sous->setWindowIcon(Images::iconeProgramme());
    return f;
}

FrmPreferences* FrmPreferences::ouvert()
{
    return s_instance;
}

FrmPreferences::FrmPreferences(bool administrateur, EditeurPreferences::Hote hote, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmPreferences>()), m_interlocuteur(this),
      m_editeur(administrateur, std::move(hote), m_interlocuteur)
{
    ui->setupUi(this);
    // The casts give the three different field types one element type for the list.
    for (QWidget* champ :
         {static_cast<QWidget*>(ui->Text1), static_cast<QWidget*>(ui->Text2), static_cast<QWidget*>(ui->Text4)})
        jaune(champ);
    ui->Text4->setPlainText(QStringLiteral("Confirmer la saisie d'une nouvelle valeur par la touche [Entrée]\n"));
    ui->Command2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ui->Cadres->setCurrentWidget(ui->PageValeur);

    // FiltreEntree signals Enter in Text3, which triggers the save.
    m_entree = new FiltreEntree(this);
    m_entree->signaler(ui->Text3);
    connect(m_entree, &FiltreEntree::entree, this, &FrmPreferences::Text3_Entree);
    Clavier::toutSelectionner(*ui->Text3);

    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* noeud) { noeudChoisi(noeud); });
    ui->TreeView1->installEventFilter(this);
    connect(ui->Option1_0, &QRadioButton::clicked, this, [this] { optionChoisie(0); });
    connect(ui->Option1_1, &QRadioButton::clicked, this, [this] { optionChoisie(1); });
    // The result of Commande::executer is dropped; the click needs nothing from it.
    connect(ui->Command2, &QToolButton::clicked, this,
            [this] { (void)Commande::executer(this, [this] { parcourir(); }); });
    connect(ui->Command1, &QPushButton::clicked, this,
            [this] { (void)Commande::executer(this, [this] { quitter(); }); });
}

FrmPreferences::~FrmPreferences() = default;

void FrmPreferences::Form_Load()
{
    ui->TreeView1->clear();
    // Each section becomes a top node and each of its keys a child, with every node tagged by the
    // roles above.
    for (const Module6::SectionIni& s : Preferences::ChargerArbreIni(Environnement::fichierIni())) {
        auto* section = new QTreeWidgetItem(ui->TreeView1, {s.nom});
        section->setData(0, kRoleSection, s.nom);
        section->setData(0, kRoleEstCle, false);
        for (const QString& cle : s.cles) {
            auto* noeud = new QTreeWidgetItem(section, {cle});
            noeud->setData(0, kRoleSection, s.nom);
            noeud->setData(0, kRoleCle, cle);
            noeud->setData(0, kRoleEstCle, true);
        }
    }
    // Every section is opened so that all keys are visible at once.
    ui->TreeView1->expandAll();
    // The editor loads only after the tree is filled.
    m_editeur.Charger();
}

void FrmPreferences::noeudChoisi(QTreeWidgetItem* noeud)
{
    // Browsing is turned off first, so a null node or a section node leaves it off; only a key
    // whose display allows it turns it back on.
    ui->Command2->setEnabled(false);
    if (!noeud)
        return;
    // A section node clears the three fields and asks the editor nothing.
    if (!noeud->data(0, kRoleEstCle).toBool()) {
        ui->Text1->clear();
        ui->Text2->clear();
        ui->Text3->clear();
        return;
    }
    const QString section = noeud->data(0, kRoleSection).toString();
    const QString cle = noeud->data(0, kRoleCle).toString();
    ui->Text1->setText(section);
    ui->Text2->setText(cle);
    const EditeurPreferences::Affichage a = m_editeur.selectionner(section, cle);
    // The two frames take the same place: the value with its hint, or the carry-over option.
    ui->Cadres->setCurrentWidget(a.reprise ? ui->PageReprise : ui->PageValeur);
    if (a.reprise)
        (a.option == 1 ? ui->Option1_1 : ui->Option1_0)->setChecked(true);
    ui->Command2->setEnabled(a.parcourir);
    ui->Text3->setText(a.valeur);
}

void FrmPreferences::optionChoisie(int option)
{
    (void)m_editeur.ecrireOption(ui->Text1->text(), ui->Text2->text(), option);
}

void FrmPreferences::Text3_Entree()
{
    (void)m_editeur.Enregistrer(ui->Text1->text(), ui->Text2->text(), ui->Text3->text());
}

void FrmPreferences::parcourir()
{
    Cdlg dialogue;
    dialogue.titre = QStringLiteral("Nouveau répertoire");
    // The filter is written as "description|pattern".
    dialogue.filtre = QStringLiteral("Base de données (*.mdb)|*.mdb");
    dialogue.drapeaux = Cdlg::kCacherLectureSeule;
    dialogue.nomFichier = ui->Text3->text();
    // A cancelled dialog leaves Text3 as it was.
    if (!dialogue.ouvrir(this))
        return;
    // Nothing is written, and no database changes, before Enter.
    ui->Text3->setText(dialogue.nomFichier);
    ui->Text3->setFocus();
}

void FrmPreferences::quitter()
{
    // Inside the area the subwindow is closed so that its frame goes too; otherwise the widget
    // closes itself, and either way it is deleted on close.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sous->close();
    else
        close();
}

bool FrmPreferences::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ui->TreeView1 && deplacementClavier(evenement))
        noeudChoisi(ui->TreeView1->currentItem());
    return QWidget::eventFilter(objet, evenement);
}
