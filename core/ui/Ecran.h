#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace Ecran {

// Places a top-level window in the middle of the screen's free area.
void centrer(QWidget& fenetre);

// Shows a top-level window maximised. Its size is the screen's free area as well, for a desktop whose
// window manager does not maximise (or that has none).
void afficherAgrandie(QWidget& fenetre);

// Makes a window a child of the MDI area at the size it was laid out for, within the area. The area alone
// would shrink it to the smallest size its layout accepts.
QMdiSubWindow* ajouterSousFenetre(QMdiArea& zone, QWidget& fenetre);

} // namespace Ecran
