/*
 * Runs the period export of summaries from one shared window, over a period of a chosen year or
 * over the weeks spanning two dates. partage keeps a single instance, and afficher loads it only
 * at its first showing. Form_Load builds the ExportPeriode logic from the string given to
 * Connexion, so that call must come first; it then fills the years and periods and sets the
 * defaults. Command1_Click turns the choice into a first and last week in enAAAASS form.
 * ExporterPeriode then asks for the file, confirms any overwrite and runs the export with its
 * companion files.
 */
#include "FrmExportations.h"
#include "ui_FrmExportations.h"

#include "Commande.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Environnement.h"
#include "Erreur.h"
#include "InterlocuteurFenetre.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

// Being a QPointer, it turns null once the window is deleted, which closing does through
// WA_DeleteOnClose.
QPointer<FrmExportations> FrmExportations::s_instance;

FrmExportations* FrmExportations::partage()
{
    // A null pointer, at first or after a close, yields a new window, which stays unloaded until
    // afficher is called.
    if (!s_instance)
        s_instance = new FrmExportations;
    return s_instance;
}

FrmExportations* FrmExportations::ouvert()
{
    return s_instance;
}

FrmExportations::FrmExportations(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrmExportations>())
{
    ui->setupUi(this);
    // Closing deletes the window, so s_instance clears and the next partage starts over with
    // m_charge false and a fresh load.
    setAttribute(Qt::WA_DeleteOnClose);

    // The two modes make a group of their own: left to themselves, they would take the file choice drawn inside
    // the window for a part of their group, and Tab would never reach it.
    auto* modes = new QButtonGroup(this);
    modes->addButton(ui->OptExport_0);
    modes->addButton(ui->OptExport_1);
    // Wired to clicked rather than toggled, the handlers run only on user clicks, so code that
    // calls setChecked must call OptExport_Click itself, as InitialiserFenetre does.
    connect(ui->OptExport_0, &QRadioButton::clicked, this, [this] { OptExport_Click(0); });
    connect(ui->OptExport_1, &QRadioButton::clicked, this, [this] { OptExport_Click(1); });
    connect(ui->HospPmsi, &QCheckBox::clicked, this, &FrmExportations::HospPmsi_Click);
    connect(ui->Command1_0, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(ui->Command1_1, &QPushButton::clicked, this, [this] { Command1_Click(1); });

    // A year typed refills the periods; one chosen from the list waits until the box is left or typed in.
    ui->cboSemPred_1->lineEdit()->installEventFilter(this);
    // Example: typing 2015 when the list lacks it refills the periods at the fourth digit; a year
    // already listed is left to the event filter.
    connect(ui->cboSemPred_1, &QComboBox::editTextChanged, this, [this](const QString& texte) {
        if (texte.size() == 4 && ui->cboSemPred_1->findText(texte, Qt::MatchExactly) < 0)
            RemplirPeriodes(texte);
    });
}

FrmExportations::~FrmExportations() = default;

void FrmExportations::Connexion(const QString& connexion)
{
    m_connexion = connexion;
}

void FrmExportations::afficher(QMdiArea* zone)
{
    // m_charge marks the first showing; only then is the window loaded and placed in the area.
    if (!m_charge) {
        m_charge = true;
        Form_Load();
        Ecran::montrerDansZone(*this, zone);
        return;
    }
    // Later calls find the window inside its MDI sub-window and restore it from minimized before
    // making it active.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sous->showNormal();
        sous->mdiArea()->setActiveSubWindow(sous);
    }
    activateWindow();
}

void FrmExportations::Form_Load()
{
    // A load that fails leaves the window as far as it got; the export then tells why it cannot run.
    try {
        // If the constructor throws Erreur, m_logique stays null, both lists stay empty and no
        // defaults are set.
        m_logique = std::make_unique<ExportPeriode>(m_connexion);
    } catch (const Erreur&) {
        return;
    }
    RemplirAnnees();
    // The periods start from the year 2007; the year box is then set to its last entry, and since
    // that text is listed, editTextChanged does not refill them.
    RemplirPeriodes(QStringLiteral("2007"));
    InitialiserFenetre();
}

void FrmExportations::RemplirAnnees()
{
    ui->cboSemPred_1->clear();
    // Each entry keeps its year as item data, which Command1_Click reads back with itemData.
    for (const int annee : ExportPeriode::RemplirAnnees(Environnement::aujourdhui()))
        ui->cboSemPred_1->addItem(QString::number(annee), annee);
}

void FrmExportations::RemplirPeriodes(const QString& annee)
{
    ui->cboSemPred_0->clear();
    // The label is shown and the code kept as data; Command1_Click passes currentData as the
    // period.
    for (const auto& [libelle, code] : ExportPeriode::RemplirPeriodes(annee))
        ui->cboSemPred_0->addItem(libelle, code);
    ui->cboSemPred_0->setCurrentIndex(0);
}

void FrmExportations::InitialiserFenetre()
{
    // setChecked emits no clicked signal, so OptExport_Click is called by hand to enable the
    // period boxes and set m_mode to 1.
    ui->OptExport_1->setChecked(true);
    OptExport_Click(1);
    ui->cboSemPred_0->setCurrentIndex(ExportPeriode::periodeInitiale(Environnement::aujourdhui()));
    ui->cboSemPred_1->setCurrentIndex(ui->cboSemPred_1->count() - 1);
    const QDate aujourdhui = Environnement::aujourdhui();
    ui->DTPicker1_0->setDate(aujourdhui);
    ui->DTPicker1_1->setDate(aujourdhui);
    // Unchecking emits no clicked signal either, so both HOSP-PMSI column options are disabled
    // here directly.
    ui->HospPmsi->setChecked(false);
    ui->OptHP_0->setEnabled(false);
    ui->OptHP_1->setEnabled(false);
    ui->OptHP_0->setChecked(true);
}

void FrmExportations::OptExport_Click(int index)
{
    const bool periode = index == 1;
    ui->cboSemPred_0->setEnabled(periode);
    ui->cboSemPred_1->setEnabled(periode);
    ui->DTPicker1_0->setEnabled(!periode);
    ui->DTPicker1_1->setEnabled(!periode);
    // Command1_Click reads m_mode to choose between the period branch and the date branch.
    m_mode = periode ? QStringLiteral("1") : QStringLiteral("0");
}

void FrmExportations::HospPmsi_Click()
{
    const bool coche = ui->HospPmsi->isChecked();
    ui->OptHP_0->setEnabled(coche);
    ui->OptHP_1->setEnabled(coche);
}

bool FrmExportations::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ui->cboSemPred_1->lineEdit()) {
        // A key refills from the text as it stood before that key.
        if (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::FocusOut)
            RemplirPeriodes(ui->cboSemPred_1->currentText());
    }
    // Returning the base result lets every event reach the line edit, whether or not it triggered
    // a refill.
    return QWidget::eventFilter(objet, evenement);
}

void FrmExportations::Command1_Click(int index)
{
    // Index 1 is the close button; the result of fermer is not needed.
    if (index == 1) {
        (void)Ecran::fermer(*this);
        return;
    }
    ExportPeriode::Semaines semaines;
    if (m_mode == QLatin1String("1")) {
        // The year is the one the box shows: while typing, an editable box keeps its former entry.
        const QString texte = ui->cboSemPred_1->currentText();
        // A year not in the list gives i below zero and no weeks, whatever the period.
        const int i = ui->cboSemPred_1->findText(texte, Qt::MatchExactly);
        const auto s = i < 0 ? std::nullopt
                             : ExportPeriode::SemainesDeLaPeriode(ui->cboSemPred_0->currentData().toInt(),
                                                                  ui->cboSemPred_1->itemData(i).toInt());
        // Focus goes to the faulty box: the year, all selected, when it is unlisted or not four
        // characters; otherwise the year is valid and the period gave no weeks.
        if (!s) {
            if (i < 0 || texte.size() != 4) {
                ui->cboSemPred_1->setFocus();
                ui->cboSemPred_1->lineEdit()->selectAll();
            } else {
                ui->cboSemPred_0->setFocus();
            }
            return;
        }
        semaines = *s;
    } else {
        // A false result from Commande::executer stops here, before any file is asked for.
        const bool calculees = Commande::executer(this, [&] {
            semaines = ExportPeriode::SemainesDesDates(ui->DTPicker1_0->date(), ui->DTPicker1_1->date());
        });
        if (!calculees)
            return;
    }
    // Both ends are turned to enAAAASS form, whichever branch produced them.
    semaines = {ExportPeriode::enAAAASS(semaines.premiere), ExportPeriode::enAAAASS(semaines.derniere)};

    activerBoutons(false);
    // Processing events lets the disabled buttons show before the export runs on this thread.
    QCoreApplication::processEvents();
    ExporterPeriode(semaines);
    activerBoutons(true);
}

void FrmExportations::activerBoutons(bool actifs)
{
    ui->Command1_0->setEnabled(actifs);
    ui->Command1_1->setEnabled(actifs);
}

void FrmExportations::ExporterPeriode(const ExportPeriode::Semaines& semaines)
{
    Commande::executer(this, [&] {
        // A failed load surfaces here, as an Erreur raised inside Commande::executer.
        if (!m_logique)
            throw Erreur(QStringLiteral("La base principale n'a pas pu être ouverte."));
        CDLG1.titre = QStringLiteral("Exporter les séjours sur une période");
        CDLG1.filtre = QStringLiteral("Fichier texte - RHS groupé (*.txt)|*.txt|"
                                      "Fichier texte - RHS non groupé (*.txt)|*.txt");
        CDLG1.drapeaux = Cdlg::kCacherLectureSeule;
        CDLG1.extensionDefaut = QStringLiteral("txt");
        // When enregistrer returns false, nothing is written.
        if (!CDLG1.enregistrer(this))
            return;
        // groupage is the chosen filter's index less one; with the filters counted from 1, the
        // grouped RHS filter gives 0 and the ungrouped one gives 1.
        const int groupage = CDLG1.indexFiltre - 1;
        const QString chemin = CDLG1.nomFichier;
        // Example: /tmp/x.txt gives barre 4, nom x.txt and dossier /tmp; a path without a slash
        // gives barre -1, the whole path as nom and an empty dossier.
        const auto barre = chemin.lastIndexOf(QLatin1Char('/'));
        const QString nom = chemin.mid(barre + 1);
        const QString dossier = barre < 0 ? QString() : chemin.left(barre);

        // The export replaces the file only once the new one is whole.
        if (QFileInfo::exists(chemin) &&
            Dialogues::message(this, QStringLiteral("Ecraser le fichier existant ?"), QStringLiteral("Information"),
                               QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;

        // The file and its companions are put in place together, once all are whole.
        ExportPeriode::Compagnons compagnons;
        compagnons.hospPmsi = ui->HospPmsi->isChecked();
        // The second HOSP-PMSI option selects the IPP column; any other state, including both
        // options disabled, selects the administrative stay number.
        compagnons.colonne = ui->OptHP_1->isChecked() ? ExportPeriode::ColonneHospPmsi::Ipp
                                                      : ExportPeriode::ColonneHospPmsi::NumAdminSejour;
        compagnons.patSej = ui->Patient_Sejour->isChecked();
        ExportRHS::Bilan bilan;
        InterlocuteurFenetre interlocuteur(this);
        {
            // The busy cursor covers only the export, so it is gone before conclure talks to the
            // user.
            const CurseurOccupe occupe;
            bilan = m_logique->ExporterAvecCompagnons(nom, dossier, semaines, groupage, compagnons, interlocuteur);
        }
        ExportRHS::conclure(interlocuteur, chemin, bilan);
    });
}
