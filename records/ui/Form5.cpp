/*
 * Patient card: each box is checked through FichePatient::controler, whose messages go to the
 * interlocuteur and whose next field is mapped to a widget by champ(). The rules and the stored
 * patient live in m_fiche. saisie() reads the boxes into a FichePatient::Saisie and afficher()
 * writes one back. Saving follows the Suite the fiche returns. Any close lists a saved patient in
 * an open Form6 and hands the focus back to its patient list.
 */
#include "Form5.h"
#include "ui_Form5.h"

#include "ControleChamps.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "FiltreGuillemets.h"
#include "Form6.h"

#include <QCloseEvent>

Form5::Form5(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Form5>()), m_interlocuteur(this)
{
    ui->setupUi(this);
    // The card keeps the one size it was laid out at.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    (new FiltreGuillemets(this))->surveiller(ui->Nom);
    m_controles = new ControleChamps(this);
    using enum FichePatient::Champ;
    // With affiche true the box is read as displayed, which only the birth date uses; the other
    // boxes give their plain text.
    const auto surveiller = [this](QLineEdit* boite, FichePatient::Champ c, bool affiche) {
        m_controles->surveiller(
            boite, [this, boite, c, affiche] { return controler(c, affiche ? boite->displayText() : boite->text()); });
    };
    surveiller(ui->Nom, Nom, false);
    surveiller(ui->Prenom, Prenom, false);
    surveiller(ui->DateN, DateN, true);
    surveiller(ui->CodeP, CodeP, false);
    surveiller(ui->ID, ID, false);

    // The two sex boxes exclude each other only on a user click; setChecked in afficher emits no
    // clicked signal.
    connect(ui->Sexe_1, &QCheckBox::clicked, this, [this](bool coche) { Sexe_Click(coche, ui->Sexe_2); });
    connect(ui->Sexe_2, &QCheckBox::clicked, this, [this](bool coche) { Sexe_Click(coche, ui->Sexe_1); });
    m_controles->commande(ui->Command1_0, [this] { Command1_0_Click(); });
    m_controles->sortie(ui->Command1_1, [this] { Command1_1_Click(); });
}

Form5::~Form5() = default;

void Form5::Mode(int mode)
{
    m_fiche.Mode(mode);
}

void Form5::Connexion(const QString& chaine)
{
    m_fiche.Connexion(chaine);
}

void Form5::DeclarPAT(const TableauPatient& tableau)
{
    m_fiche.DeclarPAT(tableau);
}

// Adding a patient starts with a proposed identifier.
void Form5::Ajouter()
{
    ProposerIdPat();
}

void Form5::Charger()
{
    afficher(FichePatient::Afficher(m_fiche.charge()));
}

void Form5::interdireEnregistrer()
{
    ui->Command1_0->setEnabled(false);
}

// Deletion on close is set only when the card is shown; a card abandoned before that is removed by
// deleteLater.
void Form5::montrer()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Ecran::montrerDansZone(*this);
    ui->Nom->setFocus();
}

void Form5::abandonner()
{
    deleteLater();
}

void Form5::ProposerIdPat()
{
    // When the fiche has no identifier to propose, the box is emptied.
    ui->ID->setText(m_fiche.ProposerIdPat().value_or(QString()));
}

void Form5::ViderFiche()
{
    ui->Nom->clear();
    ui->Prenom->clear();
    ui->CodeP->clear();
    ui->DateN->setText(QStringLiteral("00/00/0000"));
    // A failed proposal empties the identifier and shows the error, but the rest of the reset
    // still runs and the focus still goes to Nom.
    try {
        ProposerIdPat();
    } catch (const Erreur& e) {
        ui->ID->clear();
        m_interlocuteur.message(e.description(), QStringLiteral("Information"), Icone::Exclamation);
    }
    ui->Nom->setFocus();
}

FichePatient::Saisie Form5::saisie() const
{
    FichePatient::Saisie s;
    s.Nom = ui->Nom->text();
    s.Prenom = ui->Prenom->text();
    s.DateN = ui->DateN->displayText();
    s.masculin = ui->Sexe_1->isChecked();
    s.feminin = ui->Sexe_2->isChecked();
    s.CodeP = ui->CodeP->text();
    s.ID = ui->ID->text();
    s.archiver = ui->Archiver->isChecked();
    return s;
}

void Form5::afficher(const FichePatient::Saisie& s)
{
    ui->Nom->setText(s.Nom);
    ui->Prenom->setText(s.Prenom);
    ui->DateN->setText(s.DateN);
    ui->Sexe_1->setChecked(s.masculin);
    ui->Sexe_2->setChecked(s.feminin);
    ui->CodeP->setText(s.CodeP);
    ui->ID->setText(s.ID);
    ui->Archiver->setChecked(s.archiver);
}

QWidget* Form5::champ(FichePatient::Champ c) const
{
    using enum FichePatient::Champ;
    switch (c) {
    case Nom:
        return ui->Nom;
    case Prenom:
        return ui->Prenom;
    case DateN:
        return ui->DateN;
    case Sexe_1:
        return ui->Sexe_1;
    case CodeP:
        return ui->CodeP;
    case ID:
        return ui->ID;
    case Enregistrer:
        return ui->Command1_0;
    case Aucun:
        break;
    }
    return nullptr;
}

// Every message of the verdict is shown, in order, before the next field is returned.
QWidget* Form5::controler(FichePatient::Champ c, const QString& texte)
{
    const FichePatient::Verdict v = FichePatient::controler(c, texte);
    for (const FichePatient::Message& m : v.messages)
        m_interlocuteur.message(m.texte, QStringLiteral("Information"), m.icone);
    return champ(v.suivant);
}

void Form5::Sexe_Click(bool coche, QCheckBox* autre)
{
    // Unchecking a box leaves the other as it is, so both may end up off.
    if (!coche)
        return;
    autre->setChecked(false);
    ui->CodeP->setFocus();
}

void Form5::Command1_0_Click()
{
    // Set before saving, whatever the outcome, so the close that follows lists the last patient
    // added.
    m_enregistre = true;
    // Vider empties the card for the next patient, DateInvalide sends the focus back to the birth
    // date, and Garder leaves the card as it is.
    switch (m_fiche.Enregistrer(saisie(), m_interlocuteur)) {
    case FichePatient::Suite::Vider:
        ViderFiche();
        break;
    case FichePatient::Suite::DateInvalide:
        ui->DateN->setFocus();
        break;
    case FichePatient::Suite::Garder:
        break;
    }
}

void Form5::Command1_1_Click()
{
    Ecran::fermer(*this);
}

void Form5::closeEvent(QCloseEvent* evenement)
{
    // However the card closes, as its "Quitter" does: a patient saved is listed.
    if (m_enregistre) {
        // The flag is cleared first, so the list is reread only once for the save.
        m_enregistre = false;
        if (Form6* navigateur = Form6::ouvert())
            navigateur->relireListe(m_fiche.dernierAjout());
    }
    // The user goes on in the patient list, on the patient he worked on.
    Form6::rafraichirApresFermeture(Form6::Focus::Liste);
    evenement->accept();
}
