/*
 * Shows the user accounts in a single window of fixed size. The list view displays the model that
 * m_comptes provides, and the account logic lives in m_comptes. Choosing a row, by click or
 * keyboard, puts that account's name into Text1 and empties Text2. Ajouter passes both fields, and
 * Supprimer passes the selected row, or -1 when no row is selected.
 */
#include "frmAdministrerUsers.h"
#include "ui_frmAdministrerUsers.h"

#include "Deplacement.h"
#include "Ecran.h"
#include "FenetreListe.h"
#include "Images.h"

#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>

QPointer<frmAdministrerUsers> frmAdministrerUsers::s_instance;

frmAdministrerUsers* frmAdministrerUsers::afficher(QMdiArea* zone)
{
    if (s_instance) {
        Ecran::ramenerDevant(*s_instance);
        return s_instance;
    }
    auto* f = new frmAdministrerUsers;
    s_instance = f;
    f->setAttribute(Qt::WA_DeleteOnClose);
    (void)f->m_comptes.Charger();
    // Its fixed size is known once its layout has run: the area places it at that size.
    f->layout()->activate();
    if (QMdiSubWindow* sous = Ecran::montrerDansZone(*f, zone)) {
        // A window of a fixed size: no maximise button, and a maximised area gives it back its size.
        sous->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sous->setWindowIcon(Images::iconeProgramme());
        // The return to normal size is deferred so that the maximise finishes before it is undone.
        connect(sous, &QMdiSubWindow::windowStateChanged, sous, [sous](Qt::WindowStates, Qt::WindowStates etat) {
            if (etat & Qt::WindowMaximized)
                QTimer::singleShot(0, sous, &QMdiSubWindow::showNormal);
        });
        // The subwindow is shown at its normal size even when the area's other windows are
        // maximised.
        sous->showNormal();
    } else {
        // With no area the window stands alone, without a maximise button.
        f->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        f->show();
    }
    return f;
}

frmAdministrerUsers* frmAdministrerUsers::ouvert()
{
    return s_instance;
}

frmAdministrerUsers::frmAdministrerUsers(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmAdministrerUsers>()), m_interlocuteur(this),
      m_comptes(m_interlocuteur)
{
    ui->setupUi(this);

    Toolbar1 = FenetreListe::barre(*this, *ui->verticalLayout,
                                   {{"Ajouter", "&Ajouter", 1, [this] { ajouter(); }},
                                    {"Supprimer", "&Supprimer", 3, [this] { supprimer(); }},
                                    {"Aide", "&Aide", 9, [this] { aide(); }}});
    FenetreListe::colonnesAMoitie(*ui->ListView1);
    FenetreListe::clavier(*Toolbar1, *ui->ListView1, {ui->Text1, ui->Text2});

    // The model belongs to m_comptes, which lives as long as the window.
    ui->ListView1->setModel(&m_comptes.liste());
    ui->ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click selects a whole row, and at most one row can be selected.
    ui->ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->ListView1, &QTreeView::clicked, this, &frmAdministrerUsers::ligneChoisie);
    ui->ListView1->installEventFilter(this);
}

frmAdministrerUsers::~frmAdministrerUsers() = default;

void frmAdministrerUsers::ligneChoisie(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ui->Text1->setText(m_comptes.liste().nom(index.row()));
    // Text2 is emptied on every choice and never filled from the list.
    ui->Text2->clear();
}

void frmAdministrerUsers::ajouter()
{
    (void)m_comptes.Ajouter(ui->Text1->text(), ui->Text2->text());
}

void frmAdministrerUsers::supprimer()
{
    const QModelIndexList choisies = ui->ListView1->selectionModel()->selectedRows();
    (void)m_comptes.Supprimer(choisies.isEmpty() ? -1 : choisies.constFirst().row());
    // The list would move the selection to a neighbour: a second click must not delete an account nobody chose.
    ui->ListView1->selectionModel()->clear();
}

void frmAdministrerUsers::aide()
{
    const QStringList lignes = {
        QStringLiteral("* Ajouter :"),
        QStringLiteral("    1. Définir le nouveau compte"),
        QStringLiteral("    2. bouton [Ajouter]"),
        QString(),
        QStringLiteral("* Supprimer :"),
        QStringLiteral("    1. Sélectionner le compte"),
        QStringLiteral("    2. bouton [Supprimer]"),
    };
    FenetreListe::aide(lignes, QStringLiteral("Aide à l'administration des utilisateurs"));
}

bool frmAdministrerUsers::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ui->ListView1 && deplacementClavier(evenement))
        ligneChoisie(ui->ListView1->currentIndex());
    return QWidget::eventFilter(objet, evenement);
}
