#pragma once

class QApplication;

namespace Demarrage {

// French translation of Qt's own texts ("Oui", "Non", "Annuler") and the French locale.
void chargerFrancais(QApplication& app);

} // namespace Demarrage
