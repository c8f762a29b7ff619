/*
 * The merge window: two lists of files, each filled one file at a time through the shared file
 * dialog and trimmed one row at a time, and a button that passes both lists to Fusion. Only one
 * window exists at a time: s_instance tracks it, and because the window deletes itself when
 * closed, afficher makes a new one after that. Every button runs its action through
 * Commande::executer.
 */
#include "FrmFusion.h"
#include "ui_FrmFusion.h"

#include "Cdlg.h"
#include "Commande.h"
#include "Ecran.h"
#include "Fusion.h"
#include "Images.h"
#include "InterlocuteurFenetre.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

// A QPointer becomes null when the window it tracks is deleted.
QPointer<FrmFusion> FrmFusion::s_instance;

namespace {

// Between the runs the window is repainted but takes no click or key: a merge is never interrupted halfway.
class InterlocuteurFusion : public InterlocuteurFenetre
{
public:
    using InterlocuteurFenetre::InterlocuteurFenetre;
    // User input is left out, so no click or key starts a second action while the merge runs.
    void traiterEvenements() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
};

QStringList entrees(const QListWidget& liste)
{
    QStringList e;
    for (int i = 0; i < liste.count(); ++i)
        e << liste.item(i)->text();
    return e;
}

} // namespace

FrmFusion* FrmFusion::afficher(QMdiArea* zone)
{
    // A window already open is brought to the front instead of making another.
    if (s_instance) {
        Ecran::ramenerDevant(*s_instance);
        return s_instance;
    }
    auto* f = new FrmFusion;
    s_instance = f;
    // Deleted when closed, which nulls s_instance.
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiSubWindow* sous = Ecran::montrerDansZone(*f, zone))
        sous->setWindowIcon(Images::iconeProgramme());
    return f;
}

FrmFusion* FrmFusion::ouvert()
{
    return s_instance;
}

FrmFusion::FrmFusion(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrmFusion>())
{
    ui->setupUi(this);
    for (QAbstractButton* b : {ui->cmdFicPat_0, ui->cmdFicPat_2})
        b->setIcon(Images::ImageList2(1));
    for (QAbstractButton* b : {ui->cmdFicPat_1, ui->cmdFicPat_3})
        b->setIcon(Images::ImageList2(3));
    const auto relier = [this](QAbstractButton* bouton, std::function<void()> action) {
        connect(bouton, &QAbstractButton::clicked, this,
                [this, action = std::move(action)] { (void)Commande::executer(this, action); });
    };
    relier(ui->cmdFicPat_0, [this] { ajouter(*ui->lstFichier_0); });
    relier(ui->cmdFicPat_1, [this] { retirer(*ui->lstFichier_0); });
    relier(ui->cmdFicPat_2, [this] { ajouter(*ui->lstFichier_1); });
    relier(ui->cmdFicPat_3, [this] { retirer(*ui->lstFichier_1); });
    relier(ui->cmdFusion, [this] { fusionner(); });
}

FrmFusion::~FrmFusion() = default;

void FrmFusion::ajouter(QListWidget& liste)
{
    // A list already holding Fusion::kMaxFichiers files ignores the click.
    if (liste.count() >= Fusion::kMaxFichiers)
        return;
    // Filter, folder and name stay as the dialog's last user left them.
    Cdlg& d = CDLG();
    d.titre = QStringLiteral("Fusion");
    if (!d.ouvrir(this))
        return;
    liste.addItem(d.nomFichier);
}

void FrmFusion::retirer(QListWidget& liste)
{
    if (liste.count() == 0)
        return;
    // With no current row, the first row is the one removed.
    if (liste.currentRow() < 0)
        liste.setCurrentRow(0);
    // takeItem gives up ownership, so the item must be deleted here.
    delete liste.takeItem(liste.currentRow());
}

void FrmFusion::fusionner()
{
    InterlocuteurFusion interlocuteur(this);
    // Runs synchronously, so the interlocuteur on the stack outlives the merge.
    Fusion(interlocuteur).fusionner(entrees(*ui->lstFichier_0), entrees(*ui->lstFichier_1));
}
