#include "NumeroSuivant.h"

#include "TexteDecimal.h"

namespace NumeroSuivant {

Resultat lire(const Base::Connexion& c, const QString& sql, int chiffresMax, Autres autres)
{
    // One pass, compared as decimal texts: a cast to a machine number would saturate past 19 digits and read a
    // text that is not a number as 0.
    Base::Requete q(c, sql);
    q.executer();
    std::optional<QString> plusGrand;
    while (q.suivant()) {
        const QString v = q.valeur(0).toString();
        if (!TexteDecimal::estNumerique(v)) {
            if (autres == Autres::Ignores || (autres == Autres::BlancsIgnores && v.trimmed().isEmpty()))
                continue;
            return {};
        }
        if (!plusGrand || TexteDecimal::comparer(v, *plusGrand) > 0)
            plusGrand = v;
    }
    if (!plusGrand)
        return {Resultat::Etat::Trouve, QStringLiteral("1")};
    if (const std::optional<QString> suivant = TexteDecimal::plusUn(*plusGrand, chiffresMax))
        return {Resultat::Etat::Trouve, *suivant};
    return {Resultat::Etat::Depasse, {}};
}

std::optional<QString> sejour(const Base::Connexion& c, QString& raison, const QString& numeros)
{
    const QString impossible = QStringLiteral("Impossible de déterminer un nouveau Numéro de séjour");
    Resultat r;
    try {
        r = lire(c, numeros, 7, Autres::Inconnu);
    } catch (const Erreur&) {
        raison = impossible;
        return std::nullopt;
    }
    switch (r.etat) {
    case Resultat::Etat::Trouve:
        return r.numero;
    case Resultat::Etat::Depasse:
        raison = QStringLiteral("Vous avez atteint le Numéro de séjour maximum");
        return std::nullopt;
    case Resultat::Etat::Inconnu:
        break;
    }
    raison = impossible;
    return std::nullopt;
}

} // namespace NumeroSuivant
