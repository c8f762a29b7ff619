/*
 * Shows one catalogue table in a grid whose model brancher swaps. The rows come either from a
 * database through ModeleRequete or from a file read into a QStandardItemModel, and m_sourceSql
 * records which. LaTable and LaBase must come before Charger, because the queries use m_table and
 * afficherRequete opens m_base. Searching and the full list only query the database. Failures are
 * kept in m_erreur, and only Charger and imprimer also show them.
 */
#include "Form7.h"
#include "ui_Form7.h"

#include "Clavier.h"
#include "Commande.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Erreur.h"
#include "FichiersTravail.h"
#include "FrmInfoDemar.h"
#include "Impression.h"
#include "ModeleRequete.h"
#include "Reglages.h"
#include "Shell.h"
#include "Visionneuse.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>

// Both models are children of the window and go with it. The grid starts on the database model.
Form7::Form7(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Form7>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->Command3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_modele = new Base::ModeleRequete(this);
    m_fichier = new QStandardItemModel(this);
    brancher(m_modele);

    // Typing replaces the whole text ("Chercher ?" at first).
    Clavier::toutSelectionner(*ui->Text1);
    connect(ui->Text1, &QLineEdit::returnPressed, this, &Form7::rechercher);
    connect(ui->Command1, &QPushButton::clicked, this,
            [this] { (void)Commande::executer(this, [this] { listeComplete(); }); });
    connect(ui->Command2, &QPushButton::clicked, this,
            [this] { (void)Commande::executer(this, [this] { imprimer(); }); });
    connect(ui->Command3, &QToolButton::clicked, this, [this] { (void)Commande::executer(this, [this] { aide(); }); });
}

Form7::~Form7() = default;

// A different path closes the model so that the next afficherRequete reopens it on the new base.
// The same path keeps the open connection.
void Form7::LaBase(const QString& chemin)
{
    if (chemin != m_base)
        m_modele->fermer();
    m_base = chemin;
}

void Form7::LaTable(const QString& table)
{
    m_table = table;
}

// Each setModel brings a new selection model, so the tooltip connection is made again for every
// model plugged in.
void Form7::brancher(QAbstractItemModel* modele)
{
    ui->DataGrid1->setModel(modele);
    // The grid's tooltip shows the whole text of the current cell, which a narrow column may cut.
    connect(ui->DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& courant) { ui->DataGrid1->setToolTip(courant.data().toString()); });
}

// The model is opened only once, on its first query. m_sourceSql is set only after afficher
// returns, so a failing query leaves the flag as it was. Callers catch Erreur around this call.
void Form7::afficherRequete(const QString& sql, const QVariantList& valeurs)
{
    if (!m_modele->ouvert())
        m_modele->ouvrir(m_base, 1, Base::Acces::Lecture);
    m_modele->afficher(sql, valeurs);
    m_sourceSql = true;
    if (ui->DataGrid1->model() != m_modele)
        brancher(m_modele);
}

bool Form7::Charger()
{
    try {
        const CurseurOccupe occupe;
        afficherRequete(Visionneuse::requeteChargement(m_table));
    } catch (const Erreur& e) {
        m_erreur = e.description();
        (void)Dialogues::message(this, e.description(), QStringLiteral("Erreur"), QMessageBox::Warning);
        return false;
    }
    const int n = m_modele->columnCount();
    // Columns 1 to n-1 share the viewport width, and column 0 keeps its own. For example, a width
    // of 600 with 4 columns gives 200 each to columns 1–3. The guard keeps n-1 from being zero.
    if (n > 1) {
        const int largeur = ui->DataGrid1->viewport()->width() / (n - 1);
        for (int i = 1; i < n; ++i)
            ui->DataGrid1->setColumnWidth(i, largeur);
    }
    return true;
}

// Like Charger but silent: an error is only stored in m_erreur, and false is returned.
bool Form7::ExecSQL(const QString& requete)
{
    const CurseurOccupe occupe;
    try {
        afficherRequete(requete);
    } catch (const Erreur& e) {
        m_erreur = e.description();
        return false;
    }
    return true;
}

void Form7::ChargerFichier(const QString& fichier)
{
    // clear also drops the headers, so a file that lireFichier does not return leaves an empty
    // grid.
    m_fichier->clear();
    if (const auto tableau = Visionneuse::lireFichier(fichier)) {
        m_fichier->setHorizontalHeaderLabels(tableau->entetes);
        for (const QStringList& ligne : tableau->lignes) {
            QList<QStandardItem*> cellules;
            for (const QString& valeur : ligne)
                cellules << new QStandardItem(valeur);
            m_fichier->appendRow(cellules);
        }
    }
    m_sourceSql = false;
    brancher(m_fichier);
    desactiverRecherche();
}

void Form7::desactiverRecherche()
{
    ui->Text1->setEnabled(false);
    ui->Command1->setEnabled(false);
    // Without a search the keyboard starts in the rows, not on "&Imprimer" that Enter would press.
    ui->DataGrid1->setFocus();
}

void Form7::rechercher()
{
    const QString texte = ui->Text1->text();
    if (!Visionneuse::rechercheAdmise(texte)) {
        Dialogues::information(this, QStringLiteral("Le caractère (') n'est pas admis dans la recherche"));
        return;
    }
    const CurseurOccupe occupe;
    // With rows from a file there is nothing to query, so the search field is switched off
    // instead.
    if (!m_sourceSql) {
        ui->Text1->setEnabled(false);
        return;
    }
    // The search covers every column of the current result, named as its record names them.
    const QSqlRecord champs = m_modele->record();
    QStringList colonnes;
    for (int i = 0; i < champs.count(); ++i)
        colonnes << champs.fieldName(i);
    const Visionneuse::Requete r = Visionneuse::requeteRecherche(m_table, colonnes, texte);
    try {
        afficherRequete(r.sql, r.valeurs);
    } catch (const Erreur& e) {
        m_erreur = e.description();
    }
}

void Form7::listeComplete()
{
    const CurseurOccupe occupe;
    try {
        afficherRequete(Visionneuse::requeteListeComplete(m_table));
    } catch (const Erreur& e) {
        m_erreur = e.description();
    }
}

void Form7::imprimer()
{
    // Only the selected rows are printed, in the order selectedRows gives them. Null cells print
    // empty, and with no selection the page holds only the headers.
    const QAbstractItemModel* modele = ui->DataGrid1->model();
    QStringList entetes;
    for (int c = 0; c < modele->columnCount(); ++c)
        entetes << modele->headerData(c, Qt::Horizontal).toString();
    QList<QStringList> lignes;
    for (const QModelIndex& rang : ui->DataGrid1->selectionModel()->selectedRows()) {
        QStringList cellules;
        for (int c = 0; c < modele->columnCount(); ++c) {
            const QVariant v = modele->index(rang.row(), c).data();
            cellules << (v.isNull() ? QString() : v.toString());
        }
        lignes << cellules;
    }
    try {
        Impression::publier(Impression::fichierPage(FichiersTravail::dossierTempProgramme()),
                            Visionneuse::pageImpression(windowTitle(), entetes, lignes), Shell::kOuvrir);
    } catch (const Erreur& e) {
        (void)Dialogues::message(this, e.description(), QStringLiteral("Erreur"), QMessageBox::Warning);
    }
}

void Form7::aide()
{
    const QStringList lignes = {
        QStringLiteral("Commandes :"),
        QStringLiteral("============"),
        QStringLiteral("[Liste Complète] : Permet de recharger en totalité la liste courante."),
        QString(),
        QStringLiteral("[Imprimer] : Permet d'imprimer la sélection"),
        QStringLiteral("* Maintenir la touche [Ctrl] pour effectuer une sélection multiple."),
        QString(),
        QStringLiteral("Fonctions :"),
        QStringLiteral("============"),
        QStringLiteral("{Recherche} :"),
        QStringLiteral("* Saisir le texte à rechercher dans la zone de texte, puis valider [Entrée]."),
        QStringLiteral(
            "(Il n'est pas nécessaire de recharger la liste complète pour effectuer une nouvelle recherche)"),
    };
    // The help text's lines are joined with CR LF.
    FrmInfoDemar::afficher(lignes.join(QStringLiteral("\r\n")), QStringLiteral("Aide"));
}

namespace Module6 {

// The window is shown in the area before it loads. The table is set first, then a catalogue path
// containing ".mde" loads from that base, and any other path loads the file numbered iNumero.
Form7* AfficherCatalogue(int iNumero)
{
    const Visionneuse::Catalogue c = Visionneuse::catalogue(iNumero);
    auto* f = new Form7;
    f->setWindowTitle(c.titre);
    Ecran::montrerDansZone(*f);
    const QString cim = Reglages::cheminCatalogue();
    f->LaTable(c.table);
    if (cim.contains(QLatin1String(".mde"))) {
        f->LaBase(cim);
        const CurseurOccupe occupe;
        (void)f->Charger();
    } else {
        f->ChargerFichier(Visionneuse::fichierCatalogue(iNumero));
    }
    return f;
}

} // namespace Module6
