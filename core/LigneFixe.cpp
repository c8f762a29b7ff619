/*
 * Lays values into, and reads them from, fixed-width lines. ecrire fills a line of blanks, placing
 * each field at its 1-based position, left- or right-aligned, and refuses values that are too long
 * or hold control characters. lire cuts a field back out of a line. sansBlancs trims spaces, and
 * champAvecControle finds the first field that holds a control character.
 */
#include "LigneFixe.h"

#include "Erreur.h"

namespace LigneFixe {

namespace {

bool controle(QChar ch)
{
    // Control characters are codes below 0x20 and DEL (0x7F).
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F;
}

} // namespace

QString ecrire(std::span<const Champ> champs, int longueur, std::span<const QString> valeurs)
{
    QString ligne(longueur, QLatin1Char(' '));
    for (std::size_t i = 0; i < champs.size(); ++i) {
        const Champ& c = champs[i];
        // A field without a matching value stays blank.
        const QString& v = i < valeurs.size() ? valeurs[i] : QString();
        if (v.size() > c.largeur)
            throw Erreur(QStringLiteral("le champ %1 tient en %2 caractères, « %3 » n'y tient pas.")
                             .arg(QLatin1String(c.nom))
                             .arg(c.largeur)
                             .arg(v));
        for (const QChar ch : v) {
            if (controle(ch))
                throw Erreur(
                    QStringLiteral("le champ %1 contient un caractère de contrôle.").arg(QLatin1String(c.nom)));
        }
        // Position 5, width 4, right-aligned "12": the start is 4 + 2 = 6, zero-based, so the
        // value fills the 1-based columns 7 and 8.
        const qsizetype debut = c.position - 1 + (c.alignement == Alignement::Droite ? c.largeur - v.size() : 0);
        ligne.replace(debut, v.size(), v);
    }
    return ligne;
}

QStringView lire(QStringView ligne, const Champ& champ)
{
    // The position is 1-based, hence the minus one.
    return ligne.mid(champ.position - 1, champ.largeur);
}

QString sansBlancs(QStringView valeur)
{
    // Only the space character is trimmed; tabs and other blanks stay.
    qsizetype debut = 0;
    qsizetype fin = valeur.size();
    while (debut < fin && valeur[debut] == QLatin1Char(' '))
        ++debut;
    while (fin > debut && valeur[fin - 1] == QLatin1Char(' '))
        --fin;
    return valeur.sliced(debut, fin - debut).toString();
}

const Champ* champAvecControle(QStringView ligne, std::span<const Champ> champs)
{
    for (const Champ& c : champs)
        for (const QChar ch : lire(ligne, c))
            if (controle(ch))
                return &c;
    return nullptr;
}

} // namespace LigneFixe
