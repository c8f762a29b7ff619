/*
 * Builds the parts the list windows share: a toolbar whose buttons run through Commande::executer,
 * the Tab order and Enter keys across the toolbar, list and fields, halving the list's two columns
 * at its first showing, and the help window. barre must be called before clavier, which reads the
 * toolbar's actions for the Tab order and for the button Enter presses.
 */
#include "FenetreListe.h"

#include "Commande.h"
#include "FiltreEntree.h"
#include "FrmInfoDemar.h"
#include "Images.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>

namespace {

// Sets the columns at the list's first showing, then lets go.
class Moitie : public QObject
{
public:
    // Parented to the list, so it is deleted along with it even if the list never shows.
    explicit Moitie(QTreeView& liste) : QObject(&liste), m_liste(liste) { liste.installEventFilter(this); }

    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (objet == &m_liste && evenement->type() == QEvent::Show) {
            // The viewport excludes the frame and scrollbar: a viewport 401 pixels wide gives two
            // columns of 200.
            const int moitie = m_liste.viewport()->width() / 2;
            m_liste.setColumnWidth(0, moitie);
            m_liste.setColumnWidth(1, moitie);
            // Removed after the first Show, so later showings keep widths the user has set.
            m_liste.removeEventFilter(this);
            deleteLater();
        }
        // Always returns false so the list still gets the event.
        return false;
    }

private:
    QTreeView& m_liste;
};

} // namespace

namespace FenetreListe {

QToolBar* barre(QWidget& fenetre, QBoxLayout& disposition, std::initializer_list<Bouton> boutons)
{
    auto* b = new QToolBar(&fenetre);
    b->setObjectName(QStringLiteral("Toolbar1"));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Bouton& bouton : boutons) {
        QAction* a = b->addAction(Images::ImageList2(bouton.image), QString::fromUtf8(bouton.texte));
        a->setObjectName(QLatin1String(bouton.cle));
        // The button's caption keeps its access key, which the action's short caption would drop.
        a->setIconText(a->text());
        // TabFocus: Tab reaches the button, but a click does not take the focus from the list or a
        // field.
        b->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        QObject::connect(a, &QAction::triggered, &fenetre,
                         [&fenetre, action = bouton.action] { (void)Commande::executer(&fenetre, action); });
    }
    // Index 0 puts the toolbar above everything already in the layout.
    disposition.insertWidget(0, b);
    return b;
}

void clavier(QToolBar& barre, QWidget& liste, std::initializer_list<QLineEdit*> champs)
{
    QList<QWidget*> ordre;
    for (QAction* a : barre.actions())
        ordre << barre.widgetForAction(a);
    ordre << &liste;
    for (QLineEdit* champ : champs)
        ordre << champ;
    for (qsizetype i = 1; i < ordre.size(); ++i)
        QWidget::setTabOrder(ordre[i - 1], ordre[i]);

    auto* entree = new FiltreEntree(&barre);
    // champs must not be empty: both its last and its first element are dereferenced.
    QLineEdit* dernier = *(champs.end() - 1);
    for (QLineEdit* champ : champs) {
        if (champ != dernier)
            entree->surveiller(champ);
    }
    entree->signaler(dernier);
    QAction* premier = barre.actions().value(0);
    QObject::connect(entree, &FiltreEntree::entree, premier, &QAction::trigger);
    (*champs.begin())->setFocus();
}

void colonnesAMoitie(QTreeView& liste)
{
    // Owned by the list through its parent, and deletes itself after the first showing.
    new Moitie(liste);
}

void aide(const QStringList& lignes, const QString& titre)
{
    FrmInfoDemar::afficher(lignes.join(QStringLiteral("\r\n")), titre);
}

} // namespace FenetreListe
