#pragma once

#include <QString>

namespace Module6 {

// The statistics text of the main database: path, patients by archiving and sex, stays by activity
// type, movements, weekly summaries; every line ends with CR LF. Throws Erreur when the database or one
// of its tables cannot be read, so that no partial text passes for the report.
[[nodiscard]] QString RapportBase(const QString& chaineConnexion);

} // namespace Module6
