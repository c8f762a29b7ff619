#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QBoxLayout;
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

// The toolbar "Toolbar1" of the window, its buttons named by their keys, put first in the layout.
QToolBar* barre(QWidget& fenetre, QBoxLayout& disposition, std::initializer_list<Bouton> boutons);

// The list's two columns take half its width each when it first shows (its width is known only then).
void colonnesAMoitie(QTreeView& liste);

// A new help window of the lines, under the caption.
void aide(const QStringList& lignes, const QString& titre);

} // namespace FenetreListe
