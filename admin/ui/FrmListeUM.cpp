/*
 * Shows the medical units from CatalogueUM as rows of a tree list and adds or deletes one unit at
 * a time. afficher builds the single window, opens the catalogue's connection and fills the rows
 * before anything is shown. Each row carries a key made from its code, and adding or deleting
 * matches rows on that key rather than on the shown text. Clicking a row, or moving through the
 * list by keyboard, copies its code and description into Text1 and Text2, and those fields are
 * what Ajouter and SupprimerUM are given. An event filter caps what can be typed into Text1 at
 * CatalogueUM::kLongueurCode characters.
 */
#include "FrmListeUM.h"
#include "ui_FrmListeUM.h"

#include "Clavier.h"
#include "Deplacement.h"
#include "Ecran.h"
#include "FenetreListe.h"
#include "Images.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

QPointer<FrmListeUM> FrmListeUM::s_instance;

namespace {

// Role of column 0 that holds the row's key as built by cleDe.
constexpr int kRoleCle = Qt::UserRole;

// The stored key is the code with a leading '$', for example "A1" gives "$A1".
QString cleDe(const QString& code)
{
    return u'$' + code;
}

} // namespace

FrmListeUM* FrmListeUM::afficher(QMdiArea* zone, const QString& connexion)
{
    if (s_instance) {
        Ecran::ramenerDevant(*s_instance);
        return s_instance;
    }
    // Held by unique_ptr so that a throw from Connection or Form_Load deletes the half-built
    // window.
    std::unique_ptr<FrmListeUM> f(new FrmListeUM);
    f->Connection(connexion);
    f->Form_Load();
    // s_instance is set only after loading succeeded, so a throw leaves no open window recorded.
    s_instance = f.get();
    // Closing deletes the window and nulls the QPointer, so the next afficher builds and loads a
    // new one.
    f->setAttribute(Qt::WA_DeleteOnClose);
    // From here the widget, and later its subwindow, own the window.
    FrmListeUM* fenetre = f.release();
    if (QMdiSubWindow* sous = Ecran::montrerDansZone(*fenetre, zone))
        sous->setWindowIcon(Images::iconeProgramme());
    return fenetre;
}

FrmListeUM* FrmListeUM::ouvert()
{
    return s_instance;
}

FrmListeUM::FrmListeUM(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrmListeUM>()), m_interlocuteur(this)
{
    ui->setupUi(this);

    Toolbar1 = FenetreListe::barre(*this, *ui->verticalLayout,
                                   {{"Ajouter", "&Ajouter", 1, [this] { ajouter(); }},
                                    {"Supprimer", "&Supprimer", 3, [this] { supprimer(); }},
                                    {"Aide", "&Aide", 9, [this] { aide(); }}});
    FenetreListe::colonnesAMoitie(*ui->ListView1);
    FenetreListe::clavier(*Toolbar1, *ui->ListView1, {ui->Text1, ui->Text2});

    connect(ui->ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* ligne) { ligneChoisie(ligne); });
    // Both filters are handled in eventFilter: the list for keyboard moves, Text1 for its length
    // cap.
    ui->ListView1->installEventFilter(this);
    ui->Text1->installEventFilter(this);
    Clavier::toutSelectionner(*ui->Text1);
    Clavier::toutSelectionner(*ui->Text2);
}

FrmListeUM::~FrmListeUM() = default;

void FrmListeUM::Connection(const QString& chaineConnexion)
{
    m_catalogue.Connection(chaineConnexion);
}

void FrmListeUM::Form_Load()
{
    InitialiserListeUM();
    RemplirListeUM();
}

void FrmListeUM::InitialiserListeUM()
{
    ui->ListView1->clear();
    ui->ListView1->setHeaderLabels({QStringLiteral("Unité/Service médicale"), QStringLiteral("Description")});
}

void FrmListeUM::RemplirListeUM()
{
    for (const CatalogueUM::Unite& u : m_catalogue.RemplirListeUM())
        AjouterLigneUM(u.code, u.libelle);
}

void FrmListeUM::AjouterLigneUM(const QString& code, const QString& libelle)
{
    // Created with the list as parent, the row is appended at the end of the list and owned by it.
    auto* ligne = new QTreeWidgetItem(ui->ListView1, {code, libelle});
    ligne->setData(0, kRoleCle, cleDe(code));
}

void FrmListeUM::ligneChoisie(QTreeWidgetItem* ligne)
{
    if (!ligne)
        return;
    ui->Text1->setText(ligne->text(0));
    ui->Text2->setText(ligne->text(1));
}

void FrmListeUM::ajouter()
{
    QString code = ui->Text1->text();
    QString libelle = ui->Text2->text();
    // The fields are set back from the values given to Ajouter whether or not it added anything.
    const bool ajoute = m_catalogue.Ajouter(code, libelle, m_interlocuteur);
    ui->Text1->setText(code);
    ui->Text2->setText(libelle);
    if (!ajoute)
        return;
    // A row of that code still shown stands for a unit the table no longer held: the new one takes its place.
    retirerLignes(code);
    AjouterLigneUM(code, libelle);
}

void FrmListeUM::retirerLignes(const QString& code)
{
    QTreeWidget* liste = ui->ListView1;
    // Walks from the last row down so that taking row i does not shift the rows still to be
    // checked.
    for (int i = liste->topLevelItemCount() - 1; i >= 0; --i) {
        if (liste->topLevelItem(i)->data(0, kRoleCle).toString() == cleDe(code))
            delete liste->takeTopLevelItem(i);
    }
}

void FrmListeUM::supprimer()
{
    QTreeWidget* liste = ui->ListView1;
    // A selected row is only a condition: the code deleted is the one in Text1, and every code
    // that SupprimerUM returns loses its rows.
    if (liste->topLevelItemCount() == 0 || liste->selectedItems().isEmpty())
        return;
    // Only the rows of the units deleted go; the fields keep their text.
    for (const QString& code : m_catalogue.SupprimerUM(ui->Text1->text()))
        retirerLignes(code);
}

void FrmListeUM::aide()
{
    const QStringList lignes = {
        QStringLiteral("* Ajouter :"),
        QStringLiteral("    1. Définir la nouvel unité médicale"),
        QStringLiteral("    2. bouton [Ajouter]"),
        QString(),
        QStringLiteral("* Supprimer :"),
        QStringLiteral("    2. bouton [Supprimer]"),
    };
    FenetreListe::aide(lignes, QStringLiteral("Aide sur le catalogue ds UMs"));
}

bool FrmListeUM::eventFilter(QObject* objet, QEvent* evenement)
{
    // When the event moved the current row by keyboard, the fields follow it as on a click.
    if (objet == ui->ListView1 && deplacementClavier(evenement))
        ligneChoisie(ui->ListView1->currentItem());
    // Four typed characters at most; a longer code pasted in is refused when it is added.
    if (objet == ui->Text1 && evenement->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        const QString texte = touche->text();
        // Counts the text after the keystroke: with a limit of 4, "ABCD" with nothing selected
        // plus "E" gives 4 - 0 + 1 = 5, which is too long, so the key is swallowed. With "CD"
        // selected it gives 4 - 2 + 1 = 3, which passes. Keys with no printable text, such as
        // Backspace, always pass.
        if (!texte.isEmpty() && texte.at(0).isPrint() &&
            ui->Text1->text().size() - ui->Text1->selectedText().size() + texte.size() > CatalogueUM::kLongueurCode)
            return true;
    }
    return QWidget::eventFilter(objet, evenement);
}
