#pragma once

#include <functional>

class QWidget;

// Every menu command runs through here, so that no command can take the program down: whatever it
// throws is reported in a message box and the program keeps running, and the busy cursor is given back
// however the command ends. A command shows its success message as its last step, so a failure always
// skips it (a repair, a deletion or a compaction that failed is never reported as done).
namespace Commande {

// Runs the command; true when it ended without error.
bool executer(QWidget* parent, const std::function<void()>& commande);

} // namespace Commande
