#pragma once

class QApplication;

namespace Demarrage {

// French translation of Qt's own texts ("Oui", "Non", "Annuler") and the French locale.
void chargerFrancais(QApplication& app);

// What the window layer installs at start: the keys every window answers alike, the desktop hand-over and each
// folder's window factories.
void installerFenetres();

} // namespace Demarrage
