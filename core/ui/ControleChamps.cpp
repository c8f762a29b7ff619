#include "ControleChamps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

ControleChamps::ControleChamps(QWidget* fenetre) : QObject(fenetre), m_fenetre(fenetre)
{
    connect(qApp, &QApplication::focusChanged, this, &ControleChamps::focusChange);
}

void ControleChamps::surveiller(QWidget* champ, Controle controle)
{
    m_controles.insert(champ, std::move(controle));
    champ->installEventFilter(this);
    // A field that goes is forgotten, so a later widget at the same address is not taken for it.
    connect(champ, &QObject::destroyed, this, [this](QObject* o) { m_controles.remove(o); });
}

void ControleChamps::selectionnerAEntree(QWidget* champ)
{
    champ->installEventFilter(this);
}

QWidget* ControleChamps::controler(QWidget* champ)
{
    const auto it = m_controles.constFind(champ);
    if (it == m_controles.constEnd() || m_enCours)
        return nullptr;
    m_enCours = true;
    QWidget* suivant = nullptr;
    try {
        suivant = (*it)();
    } catch (...) {
        m_enCours = false;
        throw;
    }
    m_enCours = false;
    if (suivant)
        deplacer(suivant);
    return suivant;
}

void ControleChamps::deplacer(QWidget* vers)
{
    QTimer::singleShot(0, this, [this, cible = QPointer<QWidget>(vers)] {
        if (!cible || !cible->isEnabled() || !cible->isVisibleTo(m_fenetre))
            return;
        m_deplacement = true;
        cible->setFocus(Qt::OtherFocusReason);
        m_deplacement = false;
    });
}

void ControleChamps::focusChange(QWidget* ancien, QWidget* nouveau)
{
    if (!ancien || !nouveau || m_enCours || m_deplacement || !m_controles.contains(ancien))
        return;
    if (!m_fenetre->isAncestorOf(nouveau))
        return;
    m_parSortie = true;
    try {
        controler(ancien);
    } catch (...) {
        m_parSortie = false;
        throw;
    }
    m_parSortie = false;
}

bool ControleChamps::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        if (auto* ligne = qobject_cast<QLineEdit*>(objet))
            QTimer::singleShot(0, ligne, &QLineEdit::selectAll);
        return QObject::eventFilter(objet, evenement);
    }
    if (evenement->type() == QEvent::KeyPress && m_controles.contains(objet)) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
            controler(static_cast<QWidget*>(objet));
            return true;
        }
    }
    return QObject::eventFilter(objet, evenement);
}
