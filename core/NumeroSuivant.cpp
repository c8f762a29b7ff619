#include "NumeroSuivant.h"

#include "TexteDecimal.h"

namespace NumeroSuivant {

namespace {

// The greatest of two results of one column's kind: a number that may be taken (unknown) wins over any found.
Resultat plusGrand(const Resultat& a, const Resultat& b)
{
    if (a.etat != Resultat::Etat::Trouve)
        return a;
    if (b.etat != Resultat::Etat::Trouve)
        return b;
    return TexteDecimal::comparer(a.numero, b.numero) >= 0 ? a : b;
}

Resultat suivant(const std::optional<QString>& plusGrand, int chiffresMax)
{
    if (!plusGrand)
        return {Resultat::Etat::Trouve, QStringLiteral("1")};
    if (const std::optional<QString> s = TexteDecimal::plusUn(*plusGrand, chiffresMax))
        return {Resultat::Etat::Trouve, *s};
    return {Resultat::Etat::Depasse, {}};
}

} // namespace

Lectures lectures(Colonne colonne)
{
    // The key written as the index has it, word for word: only then does the engine read the index for it.
    QString cle = QStringLiteral(NUMERO_SUIVANT_CLE("%1"));
    cle.replace(QStringLiteral("%1"), QLatin1String(colonne.colonne));
    const QString table = Base::identifiant(QLatin1String(colonne.table));
    const QString existe = QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 %3)");
    return {existe.arg(table, cle, QStringLiteral(">= '2'")), existe.arg(table, cle, QStringLiteral("< '1'")),
            QStringLiteral("SELECT %2 FROM %1 WHERE %2 >= '1' AND %2 < '2' ORDER BY %2 DESC LIMIT 1").arg(table, cle)};
}

Resultat lire(const Base::Connexion& c, Colonne colonne, int chiffresMax, Autres autres)
{
    const Lectures l = lectures(colonne);
    if ((autres != Autres::Ignores && c.valeur(l.autres).toBool()) ||
        (autres == Autres::Inconnu && c.valeur(l.blancs).toBool()))
        return {};
    const QVariant plus = c.valeur(l.plusGrand);
    if (!plus.isValid() || plus.isNull())
        return suivant(std::nullopt, chiffresMax);
    // "1", three digits of length, the digits; none for zero.
    const QString chiffres = plus.toString().mid(4);
    return suivant(chiffres.isEmpty() ? QStringLiteral("0") : chiffres, chiffresMax);
}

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
    return suivant(plusGrand, chiffresMax);
}

std::optional<QString> sejour(const Base::Connexion& c, QString& raison, const QString& autres)
{
    const QString impossible = QStringLiteral("Impossible de déterminer un nouveau Numéro de séjour");
    Resultat r;
    try {
        r = lire(c, kIdSejour, 7, Autres::Inconnu);
        if (!autres.isEmpty())
            r = plusGrand(r, lire(c, autres, 7, Autres::Inconnu));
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
