#include "FrmInfoDemar.h"

#include "Ecran.h"
#include "Images.h"
#include "ui_FrmInfoDemar.h"

#include <QFontDatabase>

// Beside the main window, the window is a dialog of it for the window manager, which keeps it in front of the main
// window; it stays sizable, with its own buttons.
FrmInfoDemar::FrmInfoDemar(QWidget* parent)
    : QWidget(parent, parent ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                             : Qt::Window),
      ui(std::make_unique<Ui::FrmInfoDemar>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Images::iconeTexte());

    const QColor jauneClair(0xFF, 0xFF, 0xC0);
    QPalette p = palette();
    p.setColor(QPalette::Window, jauneClair);
    p.setColor(QPalette::Base, jauneClair);
    setPalette(p);
    ui->Text1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    Ecran::centrer(*this);
}

FrmInfoDemar::~FrmInfoDemar() = default;

FrmInfoDemar* FrmInfoDemar::afficher(const QString& texte, const QString& titre)
{
    // A window of its own that stays in front of the main window, which it goes with.
    auto* f = new FrmInfoDemar(Ecran::fenetrePrincipale());
    f->setTexte(texte);
    if (!titre.isEmpty())
        f->setWindowTitle(titre);
    Ecran::montrerDevant(*f);
    return f;
}

void FrmInfoDemar::setTexte(const QVariant& valeur)
{
    // Texts come with CR LF line ends, as the program writes them.
    QString t = valeur.toString();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui->Text1->setPlainText(t);
}

QString FrmInfoDemar::texte() const
{
    return ui->Text1->toPlainText();
}
