#pragma once

#include <functional>

class QMdiArea;
class QWidget;

// A window that holds typed work closes only when the user says so. Its "Quitter" question is asked by every way
// of closing it: its own "Quitter", the close box and the title-bar menu of its frame, Ctrl+W, Alt+F4, and the
// program's end; an answer that keeps it keeps it as it was, with what it holds. A command that has stored or
// handed over what the window held closes it without the question.
namespace Fermeture {

// The window's question, asked at each close of the window while it is shown, the window brought in front first;
// false keeps the window. A question that fails keeps it too.
void demander(QWidget& fenetre, std::function<bool()> accord);

// Closes the window, with its frame in the main window, without its question. False when it stays.
bool sansQuestion(QWidget& fenetre);

// Closes the area's child windows, but the one holding `garder`: first those that ask a question, one after the
// other, then the others. The first that stays ends the round, and then the result is false.
[[nodiscard]] bool fermerSousFenetres(QMdiArea& zone, const QWidget* garder = nullptr);

} // namespace Fermeture
