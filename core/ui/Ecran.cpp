#include "Ecran.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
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

QMdiSubWindow* montrerDansZone(QWidget& fenetre, QMdiArea* zone)
{
    if (!zone)
        zone = zoneMdi();
    if (!zone) {
        fenetre.show();
        return nullptr;
    }
    QMdiSubWindow* sous = ajouterSousFenetre(*zone, fenetre);
    sous->show();
    garderDansZone(*sous);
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
