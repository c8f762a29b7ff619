/*
 * Splits semicolon-separated lines into fields and gathers them into records: lireFichier reads
 * and decodes the whole file, lireEnregistrements cuts it into lines and skips the header and
 * blank lines, and decouperLigne splits each line with a quote-aware scan of one character at a
 * time.
 */
#include "ChampsSepares.h"

#include "Ansi.h"
#include "Erreur.h"
#include "TextesErreurs.h"

#include <QFile>
#include <QFileInfo>

namespace ChampsSepares {

QStringList decouperLigne(const QString& ligne, const QString& nomFichier, qsizetype numero)
{
    QStringList champs;
    QString champ;
    bool entreGuillemets = false;
    // True until a field gets its first character, so only a quote in that place opens a quoted
    // field.
    bool debutChamp = true;
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        const QChar c = ligne.at(i);
        if (entreGuillemets) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote, so "a""b" yields the field
                // a"b.
                if (i + 1 < ligne.size() && ligne.at(i + 1) == QLatin1Char('"')) {
                    champ += c;
                    ++i;
                } else {
                    entreGuillemets = false;
                }
            } else {
                champ += c;
            }
        } else if (c == QLatin1Char('"') && debutChamp) {
            // Only a quote that opens the field qualifies it; one inside a label is part of it.
            entreGuillemets = true;
        } else if (c == QLatin1Char(';')) {
            champs << champ;
            champ.clear();
            debutChamp = true;
            // Skips the reset below, so the next field can again open with a quote: "x";y gives x
            // and y.
            continue;
        } else {
            champ += c;
        }
        debutChamp = false;
    }
    if (entreGuillemets)
        throw Erreur(kErreurDonnees, QStringLiteral("%1, ligne %2 : guillemet non fermé.").arg(nomFichier).arg(numero));
    // The last field is added even when empty, so "a;" gives a and an empty field.
    champs << champ;
    return champs;
}

std::vector<QStringList> lireEnregistrements(const QString& texte, const QString& nomFichier)
{
    std::vector<QStringList> enregistrements;
    const QStringList lignes = Ansi::decouperLignes(texte);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        if (lignes.at(i).trimmed().isEmpty())
            continue;
        // Adding 1 to the index gives the line's number counted from 1, header included.
        enregistrements.push_back(decouperLigne(lignes.at(i), nomFichier, i + 1));
    }
    return enregistrements;
}

std::vector<QStringList> lireFichier(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(53,
                     QStringLiteral("Impossible de lire %1 :\r\n%2").arg(chemin, TextesErreurs::descriptionFichier(f)));
    return lireEnregistrements(Ansi::decoder(f.readAll()), QFileInfo(chemin).fileName());
}

} // namespace ChampsSepares
