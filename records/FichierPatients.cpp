/*
 * Reads and writes patient lines through the shared fixed-width helpers, and checks birth dates.
 */
#include "FichierPatients.h"

#include <QDate>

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

QString sansBlancs(QStringView valeur)
{
    return LigneFixe::sansBlancs(valeur);
}

bool dateNaissanceValide(QStringView texte)
{
    if (texte.size() != 8)
        return false;
    for (const QChar ch : texte) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    // Eight zeros pass without a calendar check.
    if (texte == QLatin1String("00000000"))
        return true;
    const auto nombre = [&](qsizetype debut, qsizetype n) {
        int x = 0;
        for (const QChar ch : texte.sliced(debut, n))
            x = x * 10 + (ch.unicode() - u'0');
        return x;
    };
    // The text is ddmmyyyy: "31022020" gives day 31, month 2, year 2020, which QDate rejects.
    return QDate(nombre(4, 4), nombre(2, 2), nombre(0, 2)).isValid();
}

} // namespace FichierPatients
