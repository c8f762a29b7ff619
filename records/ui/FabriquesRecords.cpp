#include "FabriquesRecords.h"

#include "CartePatient.h"
#include "Form5.h"

namespace FabriquesRecords {

void installer()
{
    Fabrique<CartePatient>::installer([]() -> CartePatient* { return new Form5; });
}

} // namespace FabriquesRecords
