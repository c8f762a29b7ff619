#include "FichierPatients.h"

namespace FichierPatients {

QString ecrire(const Valeurs& valeurs)
{
    return LigneFixe::ecrire(kChamps, kLongueur, valeurs);
}

std::optional<Valeurs> lire(QStringView ligne)
{
    if (ligne.size() != kLongueur)
        return std::nullopt;
    Valeurs v;
    for (int i = 0; i < NbChamps; ++i)
        v[i] = LigneFixe::lire(ligne, kChamps[i]).toString();
    return v;
}

} // namespace FichierPatients
