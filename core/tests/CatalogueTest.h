#pragma once

// A program folder whose Vantor.ini names a fresh, empty catalogue Bd/Cim.mde.

#include "DossierProgramme.h"

struct CatalogueTest : DossierProgramme
{
    CatalogueTest() { creerCatalogue(false); }

    [[nodiscard]] std::unique_ptr<Base::Connexion> connexion() const { return std::make_unique<Base::Connexion>(cim); }
    void executer(const QString& sql, const QVariantList& valeurs = {}) const { connexion()->executer(sql, valeurs); }
};
