#pragma once

#include "Fabrique.h"
#include "Fiches.h"

#include <QString>

// The patient card as the patient service drives it, made by the factory that the window library installs
// (Fabrique<CartePatient>). To add: Mode 1, Connexion, Ajouter; to view or modify: DeclarPAT, Mode (0 or 2),
// Connexion, Charger. Connexion throws Erreur when the database cannot be opened.
class CartePatient : public FenetreFabriquee
{
public:
    // 0 view, 1 add, 2 modify.
    virtual void Mode(int mode) = 0;
    // Opens the card's own connection, replacing the one it had.
    virtual void Connexion(const QString& chaine) = 0;
    // The record the card is loaded with (birth date "dd/mm/yyyy").
    virtual void DeclarPAT(const TableauPatient& tableau) = 0;
    // Puts the proposed identifier into the identifier box.
    virtual void Ajouter() = 0;
    // Shows the loaded record.
    virtual void Charger() = 0;
    // Clears the flag that a press of "&Enregistrer" sets.
    virtual void effacerEnregistre() = 0;
    // View mode: nothing can be saved.
    virtual void interdireEnregistrer() = 0;
};
