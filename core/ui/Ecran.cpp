#include "Ecran.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
    QMdiSubWindow* sous = ajouterSousFenetre(*zone, fenetre);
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
