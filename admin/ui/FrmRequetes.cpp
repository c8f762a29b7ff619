/*
 * Builds a SELECT statement in txtFormule by appending pieces from four lists, saves it under a
 * name, runs it in a new Form7 viewer, and can first write its result to a CSV file. partage
 * creates the single tool lazily. Connection and Fic_Sql are meant to be set before the first
 * afficher, because Form_Load uses the connection and Enregistrer uses the file. List 0 holds
 * tables, and choosing one refills list 1 with its fields. List 2 holds keywords, and list 3 holds
 * the saved queries, which replace the whole statement. Executer uppercases and checks the text
 * through Requetes before exporting or showing anything, and the window refuses to close while an
 * export is writing.
 */
#include "FrmRequetes.h"
#include "TextesErreurs.h"
#include "ui_FrmRequetes.h"

#include "Commande.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Erreur.h"
#include "FiltreEntree.h"
#include "Form7.h"
#include "Reglages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>

#include <optional>
#include <utility>

QPointer<FrmRequetes> FrmRequetes::s_instance;

namespace {

const QString kTitreRequete = QStringLiteral("Requête SQL");
const QString kInformation = QStringLiteral("Information");
// The text every statement starts from after a reset.
const QString kDebut = QStringLiteral("SELECT ");

// Fills a list without a signal and leaves no item chosen, so that filling adds nothing to the statement.
void remplir(QComboBox* liste, const QStringList& elements, bool vider)
{
    const QSignalBlocker bloque(liste);
    if (vider)
        liste->clear();
    liste->addItems(elements);
    // Index -1 leaves the list's line blank, so the next activation of any item counts as a
    // choice.
    liste->setCurrentIndex(-1);
}

} // namespace

FrmRequetes* FrmRequetes::partage()
{
    if (!s_instance)
        s_instance = new FrmRequetes;
    return s_instance;
}

FrmRequetes* FrmRequetes::ouvert()
{
    return s_instance;
}

FrmRequetes::FrmRequetes(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrmRequetes>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The keywords come from a fixed list and are filled once, here.
    remplir(ui->Combo1_2, Requetes::kMotsCles, true);

    const QComboBox* listes[] = {ui->Combo1_0, ui->Combo1_1, ui->Combo1_2, ui->Combo1_3};
    // Each list's number is captured so that choisir knows which one was activated.
    for (int i = 0; i < 4; ++i)
        connect(listes[i], &QComboBox::activated, this, [this, i](int index) { choisir(i, index); });

    // Enter in a list adds its piece and keeps the focus there; in list 0 it may reach the typing line itself.
    m_entree = new FiltreEntree(this);
    for (QWidget* champ : {static_cast<QWidget*>(ui->Combo1_0), static_cast<QWidget*>(ui->Combo1_0->lineEdit()),
                           static_cast<QWidget*>(ui->Combo1_1), static_cast<QWidget*>(ui->Combo1_2),
                           static_cast<QWidget*>(ui->Combo1_3)})
        m_entree->signaler(champ);
    connect(m_entree, &FiltreEntree::entree, this, &FrmRequetes::entree);

    // Each button is paired with a member function that is called through the pointer inside
    // Commande::executer.
    for (const auto& [bouton, action] :
         {std::pair{ui->Command1_2, &FrmRequetes::Raz}, std::pair{ui->Command1_1, &FrmRequetes::Executer},
          std::pair{ui->Command1_3, &FrmRequetes::Enregistrer}, std::pair{ui->Command1_0, &FrmRequetes::Quitter}}) {
        connect(bouton, &QPushButton::clicked, this,
                [this, action] { (void)Commande::executer(this, [this, action] { (this->*action)(); }); });
    }
}

FrmRequetes::~FrmRequetes() = default;

void FrmRequetes::Connection(const QString& connexion)
{
    m_connexion = connexion;
}

void FrmRequetes::Fic_Sql(const QString& fichier)
{
    m_ficSql = fichier;
}

void FrmRequetes::afficher(QMdiArea* zone)
{
    // Only the first showing loads the window and places it in the area; later calls just bring it
    // back.
    if (!m_charge) {
        m_charge = true;
        Form_Load();
        // The statement is typed after "SELECT ", where the caret waits.
        ui->txtFormule->setFocus();
        Ecran::montrerDansZone(*this, zone);
        return;
    }
    // A minimised or hidden subwindow is restored and made active in its area.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sous->showNormal();
        sous->mdiArea()->setActiveSubWindow(sous);
    } else {
        showNormal();
        raise();
        activateWindow();
    }
}

void FrmRequetes::Form_Load()
{
    try {
        m_requetes.ouvrir(m_connexion);
    } catch (const Erreur& e) {
        // The statement can still be composed and saved.
        (void)Dialogues::message(this, e.description(), QStringLiteral("Erreur"), QMessageBox::Warning);
    }
    ListerTables();
    // The saved queries are read from the file that Reglages names for kSql, while Enregistrer
    // writes to m_ficSql.
    ChargerRequetes(Reglages::fichier(Reglages::Cle::kSql));
    Raz();
}

void FrmRequetes::ListerTables()
{
    remplir(ui->Combo1_0, m_requetes.ListerTables(), true);
}

void FrmRequetes::ListerChamps()
{
    const QString table = ui->Combo1_0->currentText();
    if (table.isEmpty())
        return;
    remplir(ui->Combo1_1, m_requetes.ListerChamps(table), true);
}

void FrmRequetes::ChargerRequetes(const QString& fichier)
{
    try {
        m_entrees = Requetes::ChargerRequetes(fichier);
    } catch (const Erreur& e) {
        // On any load error list 3 stays empty; a missing file gets its own short notice.
        m_entrees.clear();
        if (e.numero() == Requetes::kSansFichier)
            Dialogues::information(this, QStringLiteral("Fichier de requetes SQL introuvable"),
                                   QStringLiteral("Erreur"));
        else
            (void)Dialogues::message(this, TextesErreurs::message(e), QStringLiteral("Feuille de Requetes SQL"),
                                     QMessageBox::Warning);
        return;
    }
    if (!m_entrees.isEmpty())
        ListerRequetes();
}

void FrmRequetes::ListerRequetes()
{
    QStringList noms;
    for (const Requetes::Entree& e : m_entrees)
        noms << e.nom;
    remplir(ui->Combo1_3, noms, false);
}

void FrmRequetes::ajouter(const QString& morceau)
{
    // This cursor works on the document directly, so the user's caret position plays no part;
    // afterwards the visible caret is moved to the end.
    QTextCursor fin(ui->txtFormule->document());
    fin.movePosition(QTextCursor::End);
    fin.insertText(morceau);
    ui->txtFormule->moveCursor(QTextCursor::End);
}

void FrmRequetes::choisir(int liste, int index)
{
    // An activation without an item is ignored.
    if (index < 0)
        return;
    switch (liste) {
    case 0:
        ListerChamps();
        break;
    case 1:
        // For example, table "Patients" and field "Nom" append " Patients.Nom".
        ajouter(QLatin1Char(' ') + ui->Combo1_0->currentText() + QLatin1Char('.') + ui->Combo1_1->itemText(index));
        break;
    case 2:
        ajouter(QLatin1Char(' ') + ui->Combo1_2->itemText(index));
        break;
    case 3:
        // List 3 was filled from m_entrees in the same order, so the index picks the matching
        // query; an index past its end does nothing.
        if (index < m_entrees.size()) {
            ui->txtFormule->setPlainText(m_entrees.at(index).requete);
            ui->txtFormule->moveCursor(QTextCursor::End);
        }
        break;
    default:
        break;
    }
}

void FrmRequetes::entree(QWidget* champ)
{
    if (champ == ui->Combo1_0 || champ == ui->Combo1_0->lineEdit()) {
        // Enter in list 0 appends the typed or chosen table with spaces on both sides, for example
        // " Patients ".
        ajouter(QLatin1Char(' ') + ui->Combo1_0->currentText().trimmed() + QLatin1Char(' '));
    } else if (champ == ui->Combo1_1) {
        const QString table = ui->Combo1_0->currentText();
        const QString champ1 = ui->Combo1_1->currentText();
        // Appended when either part is present, so a table "T" alone gives "T. ".
        if (!table.isEmpty() || !champ1.isEmpty())
            ajouter(table.trimmed() + QLatin1Char('.') + champ1.trimmed() + QLatin1Char(' '));
    } else if (champ == ui->Combo1_2) {
        if (!ui->Combo1_2->currentText().isEmpty())
            ajouter(ui->Combo1_2->currentText() + QLatin1Char(' '));
    }
}

void FrmRequetes::Executer()
{
    // The text is replaced only when uppercasing changed it, and then the caret goes back to the
    // end.
    const QString texte = Requetes::majuscules(ui->txtFormule->toPlainText());
    if (texte != ui->txtFormule->toPlainText()) {
        ui->txtFormule->setPlainText(texte);
        ui->txtFormule->moveCursor(QTextCursor::End);
    }
    // Only an accepted statement reaches ExecuterRequete; each refusal gets its own message and
    // stops here.
    switch (Requetes::verifier(texte)) {
    case Requetes::Verdict::SelectRequise:
        Dialogues::information(this, QStringLiteral("La condition 'SELECT' est requise."), kTitreRequete);
        return;
    case Requetes::Verdict::FromRequise:
        Dialogues::information(this, QStringLiteral("La condition 'FROM' est requise."), kTitreRequete);
        return;
    case Requetes::Verdict::Acceptee:
        break;
    }
    ExecuterRequete(texte);
}

void FrmRequetes::ExecuterRequete(const QString& texte)
{
    // The export runs before the viewer opens, and the viewer opens either way.
    if (ui->Check1->isChecked())
        ExporterResultatCsv(texte);
    AfficherResultat(texte);
}

void FrmRequetes::AfficherResultat(const QString& texte)
{
    auto* resultat = new Form7;
    QString titre = texte;
    // "\r\n" is replaced first so that the pair becomes one space before any lone "\n" is
    // replaced.
    titre.replace(QLatin1String("\r\n"), QLatin1String(" "));
    titre.replace(QLatin1Char('\n'), QLatin1Char(' '));
    resultat->setWindowTitle(QStringLiteral("Requête (") + titre + QLatin1Char(')'));
    resultat->LaBase(Reglages::cheminBase());
    resultat->desactiverRecherche();
    const auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The viewer goes into this window's own area, or is shown with no area when this window is
    // not in one.
    Ecran::montrerDansZone(*resultat, sous ? sous->mdiArea() : nullptr);
    m_dernierResultat = resultat;
    // A statement the database refuses is told, rather than shown as an empty result: its window goes.
    if (!resultat->ExecSQL(Requetes::traduire(texte))) {
        (void)Ecran::fermer(*resultat);
        Dialogues::information(this, QStringLiteral("La syntaxe de la requête n'est pas correcte."), kTitreRequete);
    }
}

void FrmRequetes::ExporterResultatCsv(const QString& texte)
{
    const QString probleme = QStringLiteral("Problème lors de l'écriture des données dans le fichier.");
    // Held in an optional because the export is built inside the try block and used after it.
    std::optional<Requetes::Export> resultat;
    try {
        const CurseurOccupe occupe;
        resultat.emplace(m_requetes.exporter(Requetes::traduire(texte)));
    } catch (const Erreur&) {
        (void)Dialogues::message(this, probleme, kInformation, QMessageBox::Critical);
        return;
    }
    // An empty result asks for no file and writes nothing.
    if (resultat->vide())
        return;

    CDLG1.titre = QStringLiteral("Enregistrer le résultat d'une requête");
    CDLG1.filtre = QStringLiteral("Fichier délimité (*.csv)|*.csv");
    CDLG1.indexFiltre = 1;
    CDLG1.extensionDefaut = QStringLiteral("csv");
    CDLG1.drapeaux = Cdlg::kCacherLectureSeule;
    // Cancelling the save dialog ends the export with nothing written.
    if (!CDLG1.enregistrer(this))
        return;

    // The window stays responsive during a long export, but its commands wait for the file.
    m_exportEnCours = true;
    setEnabled(false);
    QString echec;
    {
        const CurseurOccupe occupe;
        QElapsedTimer depuis;
        depuis.start();
        try {
            (void)resultat->ecrire(CDLG1.nomFichier, [&depuis] {
                if (depuis.elapsed() >= 50) {
                    QCoreApplication::processEvents();
                    depuis.restart();
                }
            });
        } catch (const Erreur& e) {
            echec = e.description();
        }
    }
    // The window is enabled again after both success and failure, because the write's error is
    // caught inside the block.
    setEnabled(true);
    m_exportEnCours = false;
    if (!echec.isEmpty())
        (void)Dialogues::message(this, probleme + QStringLiteral("\r\n\r\n") + echec, kInformation,
                                 QMessageBox::Critical);
}

void FrmRequetes::Enregistrer()
{
    const QString nom = Dialogues::saisie(this, QStringLiteral("Indiquer un Nom pour cette requête :"),
                                          QStringLiteral("Enregistrer Requête"));
    // An empty name saves nothing.
    if (nom.isEmpty())
        return;
    try {
        Requetes::EnregistrerRequete(m_ficSql, nom, ui->txtFormule->toPlainText());
    } catch (const Erreur& e) {
        (void)Dialogues::message(
            this,
            QStringLiteral("Echec dans lors de la sauvegarde de la nouvelle Requête SQL.\r\n\r\n") + e.description(),
            kInformation, QMessageBox::Critical);
    }
}

void FrmRequetes::Raz()
{
    // Resets the statement to "SELECT " with the caret after it.
    ui->txtFormule->setPlainText(kDebut);
    ui->txtFormule->moveCursor(QTextCursor::End);
}

void FrmRequetes::Quitter()
{
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sous->close();
    else
        close();
}

void FrmRequetes::closeEvent(QCloseEvent* evenement)
{
    // processEvents during an export can deliver a close request; it is refused until the export
    // ends.
    if (m_exportEnCours) {
        evenement->ignore();
        return;
    }
    // The tool's connection is closed only when the close is accepted.
    m_requetes.fermer();
    evenement->accept();
}
