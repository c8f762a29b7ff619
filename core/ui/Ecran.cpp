#include "Ecran.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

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
    return sous;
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
