#pragma once

class FrmPrincipale;

// The commands of the "&Compléments" menu that open a tool window.
namespace CommandesComplements {

// Wires the menu items of the commands below, and "&Fusionner les données" (the merge window), to the main
// window.
void brancher(FrmPrincipale& principale);

// "&Requête (SQL)": hands the tool the main database's connection string, then the saved-queries file of the
// settings, and shows it; an open tool takes both and is brought forward.
void requetes(FrmPrincipale& principale);

} // namespace CommandesComplements
