#pragma once

// A program folder of its own for one start: settings file, main database (current or oldest layout) and a
// catalogue whose update is already done.

#include "DossierProgramme.h"
#include "Fenetres.h"

struct Programme : DossierProgramme
{
    explicit Programme(Disposition disposition = Disposition::Courante)
    {
        creerReglages();
        creerBase(disposition);
        creerCatalogue(true);
    }
};
