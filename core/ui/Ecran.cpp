#include "Ecran.h"

#include <QGuiApplication>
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

} // namespace Ecran
