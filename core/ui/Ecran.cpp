#include "Ecran.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace Ecran {

void centrer(QWidget& fenetre)
{
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect r = fenetre.frameGeometry();
        r.moveCenter(ecran->availableGeometry().center());
        fenetre.move(r.topLeft());
    }
}

void afficherAgrandie(QWidget& fenetre)
{
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        fenetre.setGeometry(ecran->availableGeometry());
    fenetre.showMaximized();
}

QMdiSubWindow* ajouterSousFenetre(QMdiArea& zone, QWidget& fenetre)
{
    const QSize voulue = fenetre.size();
    // Sized before it joins the area, which places it by its size.
    auto* sous = new QMdiSubWindow(zone.viewport());
    sous->setAttribute(Qt::WA_DeleteOnClose);
    sous->setWidget(&fenetre);
    // The sub-window's hint is the window's own hint plus its title bar and borders.
    const QSize cadre = sous->sizeHint() - fenetre.sizeHint();
    sous->resize((voulue + cadre).boundedTo(zone.viewport()->size()));
    zone.addSubWindow(sous);
    // A window deleted rather than closed (a card given up while it loads) takes its frame along: an empty frame
    // would stay in the area and in the windows menu.
    QObject::connect(&fenetre, &QObject::destroyed, sous, &QObject::deleteLater);
    return sous;
}

QMdiArea* zoneMdi()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* principale = qobject_cast<QMainWindow*>(w);
        if (auto* zone = principale ? qobject_cast<QMdiArea*>(principale->centralWidget()) : nullptr)
            return zone;
    }
    return nullptr;
}

QWidget* fenetrePrincipale()
{
    QMdiArea* zone = zoneMdi();
    return zone ? zone->window() : nullptr;
}

void montrerDevant(QWidget& fenetre)
{
    fenetre.show();
    ramenerDevant(fenetre);
}

namespace {

// Gives the keyboard back, once the sub-window has closed, to the control that had it before the window opened: the
// area alone hands it to whichever window it activates next, at that window's first control (a "?" button, a
// filter whose next arrow key empties a list). Only when the window closing had the keyboard, and no window opened
// since, which the keyboard belongs to.
class RetourFocus : public QObject
{
public:
    RetourFocus(QMdiSubWindow& sous, QWidget* avant) : QObject(&sous), m_etat(std::make_shared<Etat>())
    {
        m_etat->avant = avant;
        m_etat->zone = sous.mdiArea();
        sous.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        auto* sous = static_cast<QMdiSubWindow*>(objet);
        if (!m_etat->zone)
            return false;
        // The sub-window hands the keyboard to the area's next window as it closes: who had it is seen first.
        if (evenement->type() == QEvent::Close) {
            const QWidget* focus = QApplication::focusWidget();
            m_etat->avaitFocus = m_etat->zone->activeSubWindow() == sous || (focus && sous->isAncestorOf(focus));
            m_etat->ouvertes.clear();
            for (QMdiSubWindow* s : m_etat->zone->subWindowList())
                if (s != sous)
                    m_etat->ouvertes << s;
        } else if (evenement->type() == QEvent::Hide && sous->isHidden() && m_etat->avaitFocus) {
            // Closed indeed (a close refused hides nothing), not hidden along with the main window; the area has
            // activated its next window by now.
            QTimer::singleShot(0, m_etat->zone, [etat = m_etat] { rendre(*etat); });
        }
        return false;
    }

private:
    struct Etat
    {
        QPointer<QWidget> avant;
        QPointer<QMdiArea> zone;
        bool avaitFocus = false;
        QList<QPointer<QMdiSubWindow>> ouvertes;
    };

    static void rendre(const Etat& etat)
    {
        const QMdiSubWindow* active = etat.zone ? etat.zone->activeSubWindow() : nullptr;
        QWidget* avant = etat.avant;
        if (!avant || !avant->isVisible() || !avant->isEnabled() || (active && !etat.ouvertes.contains(active)))
            return;
        avant->setFocus(Qt::OtherFocusReason);
    }

    std::shared_ptr<Etat> m_etat;
};

// The control the keyboard was in before a window opens: never a menu, which only passed the command on.
QWidget* focusAvant(const QWidget& fenetre)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || fenetre.isAncestorOf(focus) || qobject_cast<QMenuBar*>(focus) ||
        focus->window()->windowType() == Qt::Popup)
        return nullptr;
    return focus;
}

} // namespace

QMdiSubWindow* montrerDansZone(QWidget& fenetre, QMdiArea* zone)
{
    if (!zone)
        zone = zoneMdi();
    if (!zone) {
        fenetre.show();
        return nullptr;
    }
    // The control the window chose for the keyboard before it showed.
    const QPointer<QWidget> voulu = fenetre.focusWidget();
    QWidget* avant = focusAvant(fenetre);
    QMdiSubWindow* sous = ajouterSousFenetre(*zone, fenetre);
    if (avant)
        new RetourFocus(*sous, avant);
    sous->show();
    garderDansZone(*sous);
    // The window shown is the one the keys go to: in front, active, the focus in the control it chose or else in
    // its first control.
    zone->setActiveSubWindow(sous);
    if (voulu && fenetre.isAncestorOf(voulu) && voulu->isVisible() && voulu->isEnabled()) {
        voulu->setFocus(Qt::OtherFocusReason);
    } else if (!fenetre.isAncestorOf(QApplication::focusWidget())) {
        for (QWidget* w = fenetre.nextInFocusChain(); w && w != &fenetre; w = w->nextInFocusChain()) {
            if (fenetre.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return sous;
}

void garderDansZone(QMdiSubWindow& sous)
{
    const QMdiArea* zone = sous.mdiArea();
    if (!zone || sous.isMaximized() || sous.isMinimized())
        return;
    const QSize place = zone->viewport()->size();
    const QRect r = sous.geometry();
    const auto dedans = [](int debut, int taille, int espace) {
        return taille > espace ? 0 : std::clamp(debut, 0, espace - taille);
    };
    const QPoint coin(dedans(r.left(), r.width(), place.width()), dedans(r.top(), r.height(), place.height()));
    if (coin != r.topLeft())
        sous.move(coin);
}

bool fermer(QWidget& fenetre)
{
    if (auto* sous = qobject_cast<QMdiSubWindow*>(fenetre.parentWidget()))
        return sous->close();
    return fenetre.close();
}

void ramenerDevant(QWidget& fenetre)
{
    if (auto* sous = qobject_cast<QMdiSubWindow*>(fenetre.parentWidget())) {
        sous->showNormal();
        sous->mdiArea()->setActiveSubWindow(sous);
    } else {
        fenetre.raise();
        fenetre.activateWindow();
    }
}

} // namespace Ecran
