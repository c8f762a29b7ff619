#include "FabriquesRecords.h"

#include "CarteSejour.h"
#include "Form2.h"

namespace FabriquesRecords {

void installer()
{
    Fabrique<CarteSejour>::installer([]() -> CarteSejour* { return new Form2; });
}

} // namespace FabriquesRecords
