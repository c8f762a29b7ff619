/*
 * The splash window at start-up, and later the about box: a frameless dialog-style window built
 * from its form and restyled in code. Its frame is white, the product title large and bold, the
 * version bold, the description and company grey, and the step caption italic. It is then sized to
 * its content and centred. The version text is written each time the window is shown, and Demarrer
 * passes each step caption through setEtape. The button or any typed character closes it.
 */
#include "frmSplash.h"

#include "Ecran.h"
#include "Images.h"
#include "ui_frmSplash.h"
#include "Version.h"

#include <QKeyEvent>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    setWindowIcon(Images::iconeProgramme());
    setWindowTitle(QStringLiteral("Vantor"));

    QPalette blanc = ui->Frame1->palette();
    blanc.setColor(QPalette::Window, Qt::white);
    ui->Frame1->setPalette(blanc);
    ui->imgLogo->setPixmap(Images::logo());

    QFont titre = ui->lblProduit->font();
    titre.setPointSizeF(titre.pointSizeF() * 2.4);
    titre.setBold(true);
    ui->lblProduit->setFont(titre);
    QFont version = ui->Label1->font();
    version.setBold(true);
    ui->Label1->setFont(version);
    QPalette gris = ui->lblCompany->palette();
    gris.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    ui->lblDescription->setPalette(gris);
    ui->lblCompany->setPalette(gris);
    QFont etape = ui->Label2->font();
    etape.setItalic(true);
    ui->Label2->setFont(etape);

    connect(ui->Command1, &QPushButton::clicked, this, &QWidget::close);
    // The window sees typed keys before its controls.
    installEventFilter(this);
    // The filter is installed on the children that exist now; a child added later is not filtered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    adjustSize();
    // The size is fixed to the initial content, so a longer step caption later does not resize the
    // window.
    setFixedSize(sizeHint());
    Ecran::centrer(*this);
}

frmSplash::~frmSplash() = default;

void frmSplash::setEtape(const QString& texte)
{
    ui->Label2->setText(texte);
}

QString frmSplash::etape() const
{
    return ui->Label2->text();
}

QString frmSplash::texteVersion(int majeure, int mineure, int revision)
{
    // The field width is a minimum, so (3, 12, 7) gives "3.12.07" and a value above 99 keeps all
    // its digits.
    return QStringLiteral("%1.%2.%3")
        .arg(majeure)
        .arg(mineure, 2, 10, QLatin1Char('0'))
        .arg(revision, 2, 10, QLatin1Char('0'));
}

void frmSplash::showEvent(QShowEvent* e)
{
    ui->Label1->setText(texteVersion(Version::kMajeure, Version::kMineure, Version::kRevision));
    QWidget::showEvent(e);
}

bool frmSplash::eventFilter(QObject* objet, QEvent* e)
{
    // Only keys that carry text close the window; Shift or Ctrl alone pass through. Returning true
    // keeps the key from the focused control.
    if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty()) {
        close();
        return true;
    }
    return QWidget::eventFilter(objet, e);
}
