/*
 * Fills a tree with the results of the four consistency analyses. setConnection builds the
 * Analyses and keeps any failure; Form_Load reports that failure, or runs the analyses in order,
 * adds their nodes under their parents' keys, and colours the nodes that have children. Nodes are
 * indexed by key in m_noeuds, so a later analysis can hang nodes under an earlier one's. Closing
 * or destroying the window goes through Form_Unload, which empties the tree and the map and drops
 * the connection.
 */
#include "FrmAnalyser.h"

#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "TextesErreurs.h"
#include "ui_FrmAnalyser.h"

#include <QCloseEvent>
#include <QIcon>

// A resource of a static library is only linked in when something initialises it; the macro must be
// used outside any namespace.
static void initialiserImages()
{
    // A function-local static is initialised once, so Q_INIT_RESOURCE runs only on the first call.
    static const bool fait = [] {
        Q_INIT_RESOURCE(analyser);
        return true;
    }();
    (void)fait;
}

namespace {

QIcon image(const QString& cle)
{
    initialiserImages();
    return QIcon(QStringLiteral(":/analyser/%1.png").arg(cle));
}

} // namespace

FrmAnalyser::FrmAnalyser(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrmAnalyser>())
{
    ui->setupUi(this);
    setWindowIcon(image(QStringLiteral("a")));
}

FrmAnalyser::~FrmAnalyser()
{
    Form_Unload();
}

void FrmAnalyser::setConnection(const QString& chaineConnexion)
{
    // Both are cleared first, so a new call keeps neither the old connection nor the old error.
    m_analyses.reset();
    m_erreurConnexion.reset();
    try {
        m_analyses = std::make_unique<Analyses>(chaineConnexion);
    } catch (const Erreur& e) {
        // Kept, not thrown, and shown when the window loads.
        m_erreurConnexion = e;
    }
}

void FrmAnalyser::setRecordset(QObject* recordset)
{
    (void)recordset;
}

void FrmAnalyser::Form_Load()
{
    // Without setConnection, both are empty and the tree stays empty with no message.
    if (!m_analyses) {
        if (m_erreurConnexion)
            signaler(*m_erreurConnexion);
        return;
    }
    std::optional<Erreur> echec;
    {
        const CurseurOccupe sablier;
        for (auto analyse : {&Analyses::AnalyserPatientsOrphelins, &Analyses::AnalyserSejoursSansRhs,
                             &Analyses::AnalyserRhsErreurGroupage, &Analyses::AnalyserRhsSansGroupage}) {
            // Each analysis runs even after another has failed, so the tree gets whatever they
            // could find.
            const Analyses::Resultat r = ((*m_analyses).*analyse)();
            ajouterNoeuds(r);
            // Only the first failure is shown.
            if (r.erreur && !echec)
                echec = r.erreur;
        }
        // Runs after all four analyses, so parents that receive children from a later analysis are
        // coloured too.
        ColorerNoeudsParents();
    }
    if (echec)
        signaler(*echec);
}

void FrmAnalyser::ajouterNoeuds(const Analyses::Resultat& r)
{
    for (const Analyses::Noeud& n : r.noeuds) {
        // With a duplicate key, the first node is kept.
        if (m_noeuds.contains(n.cle))
            continue;
        QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : m_noeuds.value(n.parent, nullptr);
        // A node whose parent key has not been added yet is dropped: a parent must come before its
        // children.
        if (!n.parent.isEmpty() && !parent)
            continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->TreeView1);
        item->setText(0, n.texte);
        item->setData(0, kRoleCle, n.cle);
        if (!n.image.isEmpty()) {
            item->setData(0, kRoleImage, n.image);
            item->setIcon(0, image(n.image));
        }
        m_noeuds.insert(n.cle, item);
    }
}

void FrmAnalyser::ColorerNoeudsParents()
{
    const QColor bleu(0, 0, 128);
    for (QTreeWidgetItem* item : std::as_const(m_noeuds)) {
        if (item->childCount() > 0)
            item->setForeground(0, bleu);
    }
}

void FrmAnalyser::signaler(const Erreur& e)
{
    (void)Dialogues::message(this, TextesErreurs::message(e), QStringLiteral("Information"), QMessageBox::Warning);
}

void FrmAnalyser::Form_Unload()
{
    // Clearing the tree deletes its items, so the map is emptied right after, before anything can
    // read the pointers.
    ui->TreeView1->clear();
    m_noeuds.clear();
    m_analyses.reset();
}

void FrmAnalyser::closeEvent(QCloseEvent* e)
{
    // Also called from the destructor; on a window already unloaded it only clears empty
    // containers.
    Form_Unload();
    e->accept();
}
