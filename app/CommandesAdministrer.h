#pragma once

class FrmPrincipale;

// The commands of "Ad&ministrer" on the main database: "&Dupliquer", "&Réparer", "&Analyser" and the three
// deletions of "&Supprimer" (the administrator's). Each reads the database's path from the settings when
// it runs; a blank path makes it do nothing.
namespace CommandesAdministrer {

// Wires the six menu items of the main window to their commands.
void brancher(FrmPrincipale& fenetre);

} // namespace CommandesAdministrer
