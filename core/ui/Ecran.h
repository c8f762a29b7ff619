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

// The MDI area of the program's main window, or nullptr when there is none (a window run on its own).
[[nodiscard]] QMdiArea* zoneMdi();

// The program's main window, or nullptr: the window a text window stands in front of.
[[nodiscard]] QWidget* fenetrePrincipale();

// Shows a top-level window in front of the others, active: a window opened behind the main window, or behind the
// message that follows it, would be lost to the user.
void montrerDevant(QWidget& fenetre);

// Shows a window as a child of the main window's MDI area (of the given area when there is one), placed by
// ajouterSousFenetre and kept inside the area, made the active one with the keyboard in the control the window gave
// the focus to before (else in its first control); without an area, as a top-level window. Closed while it has the
// keyboard, it gives the keyboard back to the control that had it before the window showed. The sub-window, or
// nullptr.
QMdiSubWindow* montrerDansZone(QWidget& fenetre, QMdiArea* zone = nullptr);

// Moves a sub-window wholly inside its area where it fits, to the area's left (top) edge where it is wider
// (taller): the area's placement, or a window that grew, would leave its buttons and close box out of reach.
void garderDansZone(QMdiSubWindow& sous);

// Brings a window already open back in front: its sub-window restored and made active, or the top-level window
// raised.
void ramenerDevant(QWidget& fenetre);

// Closes a window by its own command ("&Quitter"): a child of the MDI area goes with its sub-window, which a
// window closing itself would leave empty behind. False when the window refused to close.
bool fermer(QWidget& fenetre);

} // namespace Ecran
