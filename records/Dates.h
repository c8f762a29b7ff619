#pragma once

#include <QString>

namespace Dates {

// A stored "ddmmyyyy" shown as "dd/mm/yyyy" (digits padded on the left, as a number shown through the
// pattern "00/00/0000"); an empty, blank or non-numeric text is returned unchanged.
[[nodiscard]] QString format0000(const QString& date);

} // namespace Dates
