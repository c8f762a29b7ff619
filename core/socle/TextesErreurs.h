#pragma once

#include <QString>

// The causes of failures that come from the system or the database engine, in French, as the user reads them
// after the action that failed ("… : plus de place sur le disque"). Never the system's English text.
namespace TextesErreurs {

// The cause of a failed system call, from its errno value.
[[nodiscard]] QString systeme(int code);

// The cause of a failed database statement, from SQLite's result code (primary or extended).
[[nodiscard]] QString base(int code);

} // namespace TextesErreurs
