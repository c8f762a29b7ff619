#include "FabriquesRecords.h"

namespace FabriquesRecords {

void installer() {}

} // namespace FabriquesRecords
