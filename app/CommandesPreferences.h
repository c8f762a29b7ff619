#pragma once

class FrmPrincipale;

// The main window's commands of the preferences, the medical units and the user accounts.
namespace CommandesPreferences {

// Wires "&Préférences", "des &Unités médicales" and "&Mot de passe" (the administrator's) to their windows.
void brancher(FrmPrincipale& principale);

// The medical units window on the main database the settings name. Throws Erreur when it cannot be read.
void catalogueUM(FrmPrincipale& principale);

} // namespace CommandesPreferences
