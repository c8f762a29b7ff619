#pragma once

class QLineEdit;
class QWidget;

// The keys every window of the program answers the same way, kept in one filter of the application, which sees a
// key before the window's own controls and shortcuts do. Dialog boxes (messages, file dialogs, the login) keep
// their own keys; the main window keeps its menus and Ctrl+F4 ("&Quitter").
//
// - Enter (or the keypad's Enter) on a push button or a tool button that has the focus presses it, unless the
//   button gives Enter a meaning of its own (entreePropre).
// - Alt and a letter, while a window has the focus, press that window's enabled button of that access key (the
//   first one in the window's order when two share it), before the main window's menu of the same letter; when the
//   window has no such button the menus get the key. An Alt+letter that nothing takes types nothing.
// - Escape or Ctrl+W that no control of a window used closes the window when it has no "Quitter" button of its
//   own (a card keeps its own way out): the child windows of the main window and the program's text windows.
// - Keys sent to a menu, a dropped list or another popup are the popup's alone (Escape closes the menu only).
namespace Clavier {

// Puts the filter on the application; a second call does nothing.
void installer();

// Enter in that widget belongs to it (it moves on, or runs the widget's own command): the rule leaves it alone.
void entreePropre(QWidget& widget);

// Escape is one of the window's commands: only Ctrl+W closes it.
void echapPropre(QWidget& fenetre);

// The box's whole text is selected whenever it gets the focus, so that the next key replaces it: at once when the
// keyboard or the program brings the focus (a key typed next is already waiting), after the click that brings it.
void toutSelectionner(QLineEdit& boite);

// For a window of its own just shown in front (not a child of the main window): the keys typed before the window
// system makes it active, which it sends to the window that was, wait and reach it once its keyboard is in place, as
// after a pause. Nothing for a window already active.
void attendreFrappe(QWidget& fenetre);

// The window a widget belongs to for these rules: the window held in a sub-window of the main window's area, else
// the widget's top-level window.
[[nodiscard]] QWidget* fenetreDe(QWidget* widget);

} // namespace Clavier
