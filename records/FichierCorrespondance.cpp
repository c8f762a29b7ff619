/*
 * Builds and writes the lines of the correspondence file, where every field has a fixed width.
 * disposition gives the field layout, and ecrireLigne turns values into one padded line using that
 * layout. ecrire applies the file's own layout, and ecrireFichier writes the finished lines.
 */
#include "FichierCorrespondance.h"

#include "Ansi.h"
#include "Erreur.h"

#include <QDir>

#include <algorithm>

namespace FichierCorrespondance {

namespace {

// Starts count from 1, each field right after the last: 1+7=8, 8+20=28, 28+20 ends at column 47.
constexpr Champ kCorrespondance[] = {
    {"IdSejour", 1, 7, Alignement::Droite},
    {"NumAdmin", 8, 20, Alignement::Gauche},
    {"NumAdminSejour", 28, 20, Alignement::Gauche},
};

} // namespace

std::span<const Champ> disposition()
{
    return kCorrespondance;
}

QString ecrireLigne(std::span<const Champ> champs, const QStringList& valeurs)
{
    if (valeurs.size() != static_cast<qsizetype>(champs.size()))
        throw Erreur(QStringLiteral("La ligne attend %1 valeurs, %2 données.").arg(champs.size()).arg(valeurs.size()));
    QString ligne;
    for (std::size_t i = 0; i < champs.size(); ++i) {
        const Champ& c = champs[i];
        // Trimmed before measuring, so surrounding blanks never count against the width.
        const QString v = valeurs[static_cast<qsizetype>(i)].trimmed();
        const bool controle =
            std::any_of(v.cbegin(), v.cend(), [](QChar ch) { return ch.category() == QChar::Other_Control; });
        // A control character, such as a line break, is refused like a value too long.
        if (v.size() > c.largeur || controle)
            throw Erreur(QStringLiteral("La valeur « %1 » ne tient pas dans le champ %2 (%3 caractères).")
                             .arg(v, QLatin1String(c.nom))
                             .arg(c.largeur));
        // For example, "42" in IdSejour (width 7, right) gives five blanks then "42".
        ligne +=
            c.alignement == Alignement::Droite ? v.rightJustified(c.largeur, u' ') : v.leftJustified(c.largeur, u' ');
    }
    return ligne;
}

QString ecrire(const QStringList& valeurs)
{
    return ecrireLigne(disposition(), valeurs);
}

void ecrireFichier(const QString& chemin, const QStringList& lignes)
{
    // Every line's encoding is checked before any write is attempted.
    if (!Ansi::encoderLignes(lignes))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas contenir un des caractères à écrire.")
                         .arg(QDir::toNativeSeparators(chemin)));
    if (!Ansi::ecrireLignes(chemin, lignes))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(QDir::toNativeSeparators(chemin)));
}

} // namespace FichierCorrespondance
