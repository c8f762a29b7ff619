/*
 * Runs the associated-diagnosis dialog. Opening makes a fresh Class3 catalogue, sizes and fills
 * the boxes from sTabDiag, and keeps that list as the reference. Leaving a box checks its code
 * against the catalogue and shows the code's label. OK copies the boxes back into sTabDiag and
 * updates the reference. Closing asks a question only when the boxes differ from the reference,
 * and then releases the catalogue.
 */
#include "Form1.h"
#include "ui_Form1.h"

#include "Class3.h"
#include "Clavier.h"
#include "ControleChamps.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Fermeture.h"
#include "Version.h"

#include <QCloseEvent>
#include <QRegularExpressionValidator>

Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    m_controles = new ControleChamps(this);
    // A "|" would cut the list in two entries.
    auto* sansBarre = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), this);
    for (int i = 0; i < ListeDiagnostics::kBoites; ++i) {
        QLineEdit* b = boite(i);
        b->setValidator(sansBarre);
        b->installEventFilter(this);
        // The check returns the widget to focus next, or null to leave the focus where it is.
        m_controles->surveiller(b, [this, i] { return controler(i); });
    }
    m_controles->commande(ui->OK, [this] { OK_Click(); });
    m_controles->sortie(ui->Annul, [this] { Annul_Click(); });
    // The codes typed since the last "Enregistrer" are asked for however the dialog closes (its close box,
    // Alt+F4, its entry form closing), not only by "Quitter".
    Fermeture::demander(*this, [this] {
        // Closes without asking when the boxes' list equals the reference. Otherwise only a Yes
        // lets the window close.
        return LireDiag() == m_reference ||
               Dialogues::message(
                   this, QStringLiteral("Il y a eu des modifications. Etes-vous de vouloir quitter sans sauvegarder?"),
                   QStringLiteral("Information"), QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
    });
}

Form1::~Form1() = default;

QLineEdit* Form1::boite(int i) const
{
    return findChild<QLineEdit*>(QStringLiteral("Diag_%1").arg(i));
}

void Form1::montrer()
{
    // An open window is not reloaded, so its boxes keep what was typed in them.
    if (isVisible()) {
        raise();
        activateWindow();
        Clavier::attendreFrappe(*this);
        return;
    }
    Form_Load();
    // Loaded anew, as the dialog opens: the keyboard starts in its first box, not where it was left.
    boite(0)->setFocus(Qt::OtherFocusReason);
    Ecran::centrer(*this);
    show();
    raise();
    activateWindow();
    // Opened by a key of the entry form: the codes typed right after are the dialog's.
    Clavier::attendreFrappe(*this);
}

void Form1::Form_Load()
{
    // A new catalogue is made on each load. closeEvent releases it, and both controler and
    // eventFilter do nothing without it.
    m_catalogue = std::make_unique<Class3>();
    m_catalogue->OuvrirConn();
    for (int i = 0; i < ListeDiagnostics::kBoites; ++i) {
        QLineEdit* b = boite(i);
        b->clear();
        b->setMaxLength(iNbCar);
        // With iNbdiag 5, only Diag_0 to Diag_4 show. The hidden boxes are cleared and are filled
        // only as RemplirDiag decides.
        b->setVisible(i < iNbdiag);
    }
    RemplirDiag();
    // The close question compares the boxes against this list.
    m_reference = sTabDiag;
}

void Form1::RemplirDiag()
{
    const ListeDiagnostics::Boites boites = ListeDiagnostics::RemplirDiag(sTabDiag, iNbdiag);
    for (int i = 0; i < ListeDiagnostics::kBoites; ++i)
        boite(i)->setText(boites.at(static_cast<size_t>(i)));
}

QString Form1::LireDiag() const
{
    ListeDiagnostics::Boites boites;
    for (int i = 0; i < ListeDiagnostics::kBoites; ++i)
        boites.at(static_cast<size_t>(i)) = boite(i)->text();
    return ListeDiagnostics::LireDiag(boites, iNbdiag, iNbCar);
}

void Form1::montrerLibelle(const QString& libelle)
{
    ui->LibDiag->setText(libelle);
    ui->LibDiag->setToolTip(libelle);
}

QWidget* Form1::controler(int i)
{
    QLineEdit* b = boite(i);
    // Once the window has closed, the catalogue is gone: there is no check, and the focus stays.
    if (!m_catalogue)
        return nullptr;
    const ListeDiagnostics::Controle c = ListeDiagnostics::controler(b->text(), *m_catalogue);
    // The box takes the code as the check returns it.
    b->setText(c.code);
    montrerLibelle(c.libelle);
    if (c.interdit)
        Dialogues::information(this, QStringLiteral("Code interdit"), QStringLiteral("Diagnostic associé"));
    if (m_controles->parSortie())
        return nullptr;
    // Moving on from the last shown box (i = 4 when iNbdiag is 5) goes to OK. From any other box
    // it goes to the next one.
    return i >= iNbdiag - 1 ? static_cast<QWidget*>(ui->OK) : boite(i + 1);
}

bool Form1::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        auto* b = qobject_cast<QLineEdit*>(objet);
        if (b && !b->text().isEmpty() && m_catalogue)
            montrerLibelle(m_catalogue->FindLib(b->text(), QStringLiteral("A")));
    }
    return QWidget::eventFilter(objet, evenement);
}

void Form1::OK_Click()
{
    sTabDiag = LireDiag();
    // Recording makes the list the new reference, so a close right after asks nothing.
    m_reference = sTabDiag;
    (void)Dialogues::message(this,
                             QStringLiteral("Enregistrement terminée. Vous pouvez cliquer sur le bouton Quitter."),
                             QString::fromLatin1(Version::kTitreProgramme), QMessageBox::NoIcon);
}

void Form1::Annul_Click()
{
    close();
}

void Form1::closeEvent(QCloseEvent* evenement)
{
    // Only the catalogue goes. sAnnee, iNbdiag, iNbCar and sTabDiag stay for the next opening.
    m_catalogue.reset();
    QWidget::closeEvent(evenement);
}
