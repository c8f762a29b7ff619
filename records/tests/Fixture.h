#pragma once

// A program folder holding Vantor.ini, Cfg_Mvt.ini and a small main database, its connection open.

#include "DossierProgramme.h"

struct Fixture : DossierProgramme
{
    Fixture()
    {
        creerBase(Disposition::Courante, QStringLiteral("Bdio.mdb"));
        copierCfgMvt();
        ouvrirBase();
    }
};
