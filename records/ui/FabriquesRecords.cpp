/*
 * Binds each record factory to its window: patient cards are made as Form5, stay cards as Form2.
 */
#include "FabriquesRecords.h"

#include "CartePatient.h"
#include "CarteSejour.h"
#include "Form2.h"
#include "Form5.h"

namespace FabriquesRecords {

void installer()
{
    Fabrique<CartePatient>::installer([]() -> CartePatient* { return new Form5; });
    Fabrique<CarteSejour>::installer([]() -> CarteSejour* { return new Form2; });
}

} // namespace FabriquesRecords
