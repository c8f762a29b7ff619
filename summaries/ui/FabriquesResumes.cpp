/*
 * Registers Form4 as the window that the FenetreResume factory builds.
 */
#include "FabriquesResumes.h"

#include "FenetreResume.h"
#include "Form4.h"

namespace FabriquesResumes {

void installer()
{
    Fabrique<FenetreResume>::installer([]() -> FenetreResume* { return new Form4; });
}

} // namespace FabriquesResumes
