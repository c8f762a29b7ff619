/*
 * The login dialog: it offers the database from the settings (or the one shipped with the
 * program), adds the other paths of section Bases, and moves Enter from field to field. On
 * validation it first creates the administrator account when this is the first launch, and
 * otherwise requires the users file to exist. It then checks the user, writes the chosen database
 * into the settings and closes with the level. The level stays 0 until every check has passed, and
 * giving up turns that 0 into -1. identifier runs the dialog modally and reads the level and the
 * database once exec returns.
 */
#include "FrmSecurite.h"
#include "ui_FrmSecurite.h"

#include "Administrer.h"
#include "Clavier.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "FiltreEntree.h"
#include "Ini.h"
#include "Reglages.h"

#include <QFileInfo>
#include <QStyle>

// The dialog lives on the stack. Both values are read after exec returns and before the dialog is
// destroyed, so a rejected login still returns the path that was in the box.
FrmSecurite::Identification FrmSecurite::identifier(QWidget* parent)
{
    FrmSecurite fenetre(parent);
    fenetre.exec();
    return {fenetre.Securite(), fenetre.base()};
}

// The three fields report Enter through one filter, and entree chooses the next field or
// validates.
FrmSecurite::FrmSecurite(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmSecurite>())
{
    ui->setupUi(this);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    ui->Command1_2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    auto* filtre = new FiltreEntree(this);
    for (QLineEdit* champ : {ui->Text1_0, ui->Text1_1, ui->txtConfirmation}) {
        filtre->signaler(champ);
        Clavier::toutSelectionner(*champ);
    }
    connect(filtre, &FiltreEntree::entree, this, &FrmSecurite::entree);
    connect(ui->Command1_0, &QPushButton::clicked, this, &FrmSecurite::valider);
    connect(ui->Command1_1, &QPushButton::clicked, this, &FrmSecurite::reject);
    connect(ui->Command1_2, &QPushButton::clicked, this, &FrmSecurite::parcourir);

    const QString ini = Environnement::fichierIni();
    QString base = Reglages::cheminBase();
    // At the first start no database is set yet: offer the one shipped in the program folder, which the
    // start-up would choose anyway, so that the first login works without typing a path.
    if (base.trimmed().isEmpty())
        base = Reglages::baseParDefaut();
    // The current database is added first, then the Bases section. setEditText puts that database
    // back as the shown text after the list is filled. It is also kept as the fallback for a box
    // left blank.
    ui->Combo1->addItem(base);
    ChargerBases(ini);
    ui->Combo1->setEditText(base);
    m_baseAuChargement = base;

    // The first-launch state decides which fields are shown and which path entree and valider
    // take.
    afficherPremierLancement(Administrer::PremierLancement());
    ui->Text1_0->setFocus();
}

FrmSecurite::~FrmSecurite() = default;

QString FrmSecurite::base() const
{
    return ui->Combo1->currentText();
}

void FrmSecurite::ChargerBases(const QString& fichierIni)
{
    QStringList cles;
    QStringList valeurs;
    Module6::LireSectionIni(QStringLiteral("Bases"), cles, valeurs, fichierIni);
    // The first value of the section is skipped, and blank values are left out.
    for (qsizetype i = 1; i < valeurs.size(); ++i) {
        if (!valeurs[i].trimmed().isEmpty())
            ui->Combo1->addItem(valeurs[i]);
    }
}

void FrmSecurite::reject()
{
    // Only an unset level becomes -1. Demarrer ends the start for any level below 1.
    if (m_niveau == 0)
        m_niveau = -1;
    QDialog::reject();
}

void FrmSecurite::entree(QWidget* champ)
{
    // In the name field, Enter moves to the password. In the password field, it moves to the
    // confirmation only at first launch. Anywhere else it validates.
    if (champ == ui->Text1_0)
        ui->Text1_1->setFocus(Qt::TabFocusReason);
    else if (champ == ui->Text1_1 && m_premierLancement)
        ui->txtConfirmation->setFocus(Qt::TabFocusReason);
    else
        valider();
}

void FrmSecurite::afficherPremierLancement(bool oui)
{
    m_premierLancement = oui;
    ui->lblPremierLancement->setVisible(oui);
    ui->lblConfirmation->setVisible(oui);
    ui->txtConfirmation->setVisible(oui);
}

void FrmSecurite::valider()
{
    // If the box is left blank, or holds only spaces, it goes back to the database shown at
    // opening, so a path is always written.
    if (ui->Combo1->currentText().trimmed().isEmpty())
        ui->Combo1->setEditText(m_baseAuChargement);
    // After a successful creation, the first-launch state is off. A later failing step therefore
    // does not create the account again, and the new account is checked like any login.
    if (m_premierLancement && !creerAdministrateur())
        return;
    // This check runs before the user check, so a missing users file is told as such and not
    // reported as "Utilisateur inconnu".
    if (!m_premierLancement && !QFileInfo::exists(Administrer::fichierUtilisateurs())) {
        Dialogues::information(this, QStringLiteral("Le fichier des utilisateurs « Vantor.psw » est introuvable dans "
                                                    "le dossier du programme : restaurez-le depuis une sauvegarde "
                                                    "pour pouvoir vous connecter."));
        return;
    }
    const qint16 niveau =
        static_cast<qint16>(Administrer::VerifierUtilisateur(ui->Text1_0->text(), ui->Text1_1->text()));
    // VerifierUtilisateur gives 0 for a name and password it does not accept. The window stays
    // open with the level still 0.
    if (niveau == 0) {
        Dialogues::information(this, QStringLiteral("Utilisateur inconnu"));
        return;
    }
    const QString ini = Environnement::fichierIni();
    Reglages::CreerIniDefaut(ini);
    // The start opens the database the settings name: a choice that cannot be written would open another one.
    const QString choix = ui->Combo1->currentText();
    // A failed write is tolerated only when the settings already name that same path. Example:
    // keeping the current base on a settings file that cannot be written still logs in, while
    // choosing another path stops here.
    if (!Reglages::definirBase(choix) && Reglages::cheminBase() != choix) {
        Dialogues::information(this, QStringLiteral("La base choisie n'a pas pu être enregistrée dans %1 : le "
                                                    "logiciel ouvrirait une autre base.")
                                         .arg(ini));
        return;
    }
    m_niveau = niveau;
    accept();
}

bool FrmSecurite::creerAdministrateur()
{
    // Nothing is written until both passwords match. CreerAdministrateur returns 1 on success and
    // 0 for a blank name or password; any other value carries the reason in erreur.
    if (ui->Text1_1->text() != ui->txtConfirmation->text()) {
        Dialogues::information(this, QStringLiteral("Les deux mots de passe saisis sont différents."));
        return false;
    }
    QString erreur;
    switch (Administrer::CreerAdministrateur(ui->Text1_0->text(), ui->Text1_1->text(), &erreur)) {
    case 1:
        afficherPremierLancement(false);
        ui->txtConfirmation->clear();
        return true;
    case 0:
        Dialogues::information(this,
                               QStringLiteral("Le nom d'utilisateur et le mot de passe ne peuvent pas être vides."));
        return false;
    default:
        Dialogues::information(this, QStringLiteral("Le compte administrateur n'a pas pu être enregistré dans "
                                                    "le fichier des utilisateurs « Vantor.psw ».\r\n") +
                                         erreur);
        return false;
    }
}

void FrmSecurite::parcourir()
{
    // A cancelled dialog leaves the box as it was.
    const QString chemin =
        Dialogues::fichierOuvrir(this, QStringLiteral("Base de données"), Environnement::dossierProgramme());
    if (!chemin.isEmpty())
        ui->Combo1->setEditText(chemin);
}
