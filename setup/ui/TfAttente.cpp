/*
 * Runs the wait window used during installation. afficherTravail displays a text and paints it
 * before the caller blocks, and terminer puts up the final text and the OK button. Until terminer
 * has run, Escape and closing do nothing; afterwards they act as OK, which hides the window and
 * emits termine.
 */
#include "TfAttente.h"

#include "ui_TfAttente.h"

#include <QCoreApplication>
#include <QStyle>

TfAttente::TfAttente(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::fAttente>())
{
    m_ui->setupUi(this);
    m_ui->etqInfo->setTextFormat(Qt::PlainText);
    m_ui->imgAttente->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    m_ui->btnOK->hide();
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfAttente::btnOKClick);
}

TfAttente::~TfAttente() = default;

void TfAttente::afficherTravail(const QString& texte)
{
    m_ui->etqInfo->setText(texte);
    show();
    raise();
    repaint();
    // User input is excluded, so no click is handled while the work is pending.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfAttente::terminer(const QString& texte)
{
    m_fini = true;
    m_ui->etqInfo->setText(texte);
    m_ui->btnOK->show();
    m_ui->btnOK->setFocus();
    adjustSize();
    repaint();
}

void TfAttente::reject()
{
    if (m_fini)
        btnOKClick();
}

void TfAttente::btnOKClick()
{
    hide();
    Q_EMIT termine();
}
