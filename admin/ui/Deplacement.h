#pragma once

#include <QEvent>
#include <QKeyEvent>

// A list's current row moved by the keyboard, or chosen by Space: the end of a press of an arrow, page, Home/End key
// or of Space. The windows take it as a click on the row, and nothing else (the row a list makes current when it
// gets the focus, or when another is removed, fills no field).
inline bool deplacementClavier(const QEvent* evenement)
{
    if (evenement->type() != QEvent::KeyRelease)
        return false;
    const auto* touche = static_cast<const QKeyEvent*>(evenement);
    if (touche->isAutoRepeat())
        return false;
    switch (touche->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}
