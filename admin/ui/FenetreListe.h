#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLineEdit;
class QToolBar;
class QTreeView;
class QWidget;

// What the windows that keep a list with a toolbar above it (the medical units, the user accounts) share: the
// toolbar with the main window's pictures, the list's two columns each half its width, and their help window.
namespace FenetreListe {

struct Bouton
{
    const char* cle;
    const char* texte;
    // Picture of the main window's image list, from 1.
    int image;
    std::function<void()> action;
};

// The toolbar "Toolbar1" of the window, its buttons named by their keys, put first in the layout; each button runs
// its action through Commande::executer. The buttons show their access keys and take the focus from the keyboard.
QToolBar* barre(QWidget& fenetre, QBoxLayout& disposition, std::initializer_list<Bouton> boutons);

// The keyboard of such a window: Tab goes through the toolbar's buttons, the list, then the fields, in the order
// they are drawn; Enter in a field moves to the next one, and in the last presses the toolbar's first button; the
// window opens with the focus in its first field.
void clavier(QToolBar& barre, QWidget& liste, std::initializer_list<QLineEdit*> champs);

// The list's two columns take half its width each when it first shows (its width is known only then).
void colonnesAMoitie(QTreeView& liste);

// A new help window of the lines, under the caption.
void aide(const QStringList& lignes, const QString& titre);

} // namespace FenetreListe
