/*
 * Warns of an unmodified ' or " as the key is pressed, through an information box parented to the
 * window given at construction. The event still goes on to the box.
 */
#include "FiltreGuillemets.h"

#include "Dialogues.h"
#include "Guillemets.h"

#include <QKeyEvent>
#include <QWidget>

FiltreGuillemets::FiltreGuillemets(QWidget* fenetre) : QObject(fenetre), m_fenetre(fenetre) {}

void FiltreGuillemets::surveiller(QWidget* champ)
{
    champ->installEventFilter(this);
}

bool FiltreGuillemets::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        const bool sansModif = !(touche->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (sansModif && (touche->text() == QStringLiteral("'") || touche->text() == QStringLiteral("\"")))
            Dialogues::information(m_fenetre, Guillemets::kMessage);
    }
    return QObject::eventFilter(objet, evenement);
}
