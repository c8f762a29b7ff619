#include "ControleChamps.h"

#include "Clavier.h"
#include "Commande.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

ControleChamps::ControleChamps(QWidget* fenetre) : QObject(fenetre), m_fenetre(fenetre)
{
    // Enter on a button and the window's access keys are the program's rule.
    Clavier::installer();
    connect(qApp, &QApplication::focusChanged, this, &ControleChamps::focusChange);
}

ControleChamps::~ControleChamps() = default;

void ControleChamps::surveiller(QWidget* champ, Controle controle)
{
    m_controles.insert(champ, std::move(controle));
    champ->installEventFilter(this);
    if (auto* ligne = qobject_cast<QLineEdit*>(champ))
        Clavier::toutSelectionner(*ligne);
    // A field that goes is forgotten, so a later widget at the same address is not taken for it.
    connect(champ, &QObject::destroyed, this, [this](QObject* o) { m_controles.remove(o); });
}

void ControleChamps::commande(QAbstractButton* bouton, std::function<void()> action)
{
    brancher(bouton, std::move(action), true);
}

void ControleChamps::sortie(QAbstractButton* bouton, std::function<void()> action)
{
    m_sorties.insert(bouton);
    connect(bouton, &QObject::destroyed, this, [this](QObject* o) { m_sorties.remove(o); });
    brancher(bouton, std::move(action), false);
}

void ControleChamps::brancher(QAbstractButton* bouton, std::function<void()> action, bool controle)
{
    bouton->setFocusPolicy(Qt::TabFocus);
    connect(bouton, &QAbstractButton::clicked, this, [this, action = std::move(action), controle] {
        (void)Commande::executer(m_fenetre, [&] {
            if (!controle || avantCommande())
                action();
        });
    });
}

ControleChamps::Suite ControleChamps::executer(QWidget* champ, bool parSortie)
{
    const auto it = m_controles.constFind(champ);
    if (it == m_controles.constEnd() || m_enCours)
        return {};
    m_enCours = true;
    m_parSortie = parSortie;
    Suite suite;
    try {
        suite = (*it)();
    } catch (...) {
        m_enCours = false;
        m_parSortie = false;
        throw;
    }
    m_enCours = false;
    m_parSortie = false;
    return suite;
}

QWidget* ControleChamps::controler(QWidget* champ)
{
    const Suite suite = executer(champ, false);
    if (suite.champ)
        deplacer(suite.champ);
    return suite.champ;
}

bool ControleChamps::avantCommande()
{
    QWidget* champ = m_fenetre->focusWidget();
    if (!champ)
        return true;
    const Suite suite = executer(champ, true);
    if (!suite.refus)
        return true;
    if (suite.champ)
        deplacer(suite.champ);
    return false;
}

void ControleChamps::deplacer(QWidget* vers)
{
    // At once, not once the event loop comes back: the keys typed after Enter are already waiting.
    if (!vers || !vers->isEnabled() || !vers->isVisibleTo(m_fenetre))
        return;
    m_deplacement = true;
    vers->setFocus(Qt::OtherFocusReason);
    m_deplacement = false;
}

void ControleChamps::focusChange(QWidget* ancien, QWidget* nouveau)
{
    if (nouveau && m_fenetre->isAncestorOf(nouveau))
        montrerFocus(nouveau);
    if (!ancien || !nouveau || m_enCours || m_deplacement || !m_fenetre->isAncestorOf(nouveau))
        return;
    // Going to quit checks nothing yet; going on from there checks the field left.
    if (m_sorties.contains(nouveau)) {
        if (m_controles.contains(ancien))
            m_enAttente = ancien;
        return;
    }
    QWidget* champ = ancien;
    if (m_sorties.contains(ancien)) {
        champ = m_enAttente;
        m_enAttente = nullptr;
        if (!champ || champ == nouveau)
            return;
    }
    // The user chose where the focus goes: only a refused value, or a check that keeps the focus in its field,
    // brings it back.
    const Suite suite = executer(champ, true);
    if (suite.champ && (suite.refus || suite.champ == champ))
        deplacer(suite.champ);
}

void ControleChamps::montrerFocus(QWidget* w) const
{
    // The style draws the focus of a button or a check box only after a move by the keyboard; here the program
    // sends the focus to them so that Enter or Space goes on from there, and the user must see where it is.
    if (qobject_cast<QAbstractButton*>(w) && !w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w->update();
    }
}

bool ControleChamps::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::KeyPress && m_controles.contains(objet)) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
            controler(static_cast<QWidget*>(objet));
            return true;
        }
    }
    return QObject::eventFilter(objet, evenement);
}
