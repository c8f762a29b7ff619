/*
 * Handles Enter in the watched fields. surveiller and signaler both pass the field to
 * Clavier::entreePropre and make this object its event filter, and signaler also records the field
 * in m_signales. A recorded field emits entree. Any other field hands the focus to the next
 * visible, enabled control that takes Tab. In both cases the key is consumed.
 */
#include "FiltreEntree.h"

#include "Clavier.h"

#include <QKeyEvent>
#include <QWidget>

FiltreEntree::FiltreEntree(QObject* parent) : QObject(parent) {}

void FiltreEntree::surveiller(QWidget* champ)
{
    Clavier::entreePropre(*champ);
    champ->installEventFilter(this);
}

void FiltreEntree::signaler(QWidget* champ)
{
    m_signales << champ;
    Clavier::entreePropre(*champ);
    champ->installEventFilter(this);
}

bool FiltreEntree::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() != QEvent::KeyPress)
        return QObject::eventFilter(objet, evenement);
    auto* touche = static_cast<QKeyEvent*>(evenement);
    if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter)
        return QObject::eventFilter(objet, evenement);
    auto* champ = qobject_cast<QWidget*>(objet);
    if (!champ)
        return false;
    if (m_signales.contains(champ)) {
        Q_EMIT entree(champ);
        return true;
    }
    QWidget* suivant = champ->nextInFocusChain();
    // The walk ends back at the field when no other control qualifies, and then the focus stays
    // put.
    while (suivant && suivant != champ &&
           !((suivant->focusPolicy() & Qt::TabFocus) && suivant->isVisible() && suivant->isEnabled()))
        suivant = suivant->nextInFocusChain();
    if (suivant && suivant != champ)
        suivant->setFocus(Qt::TabFocusReason);
    return true;
}
