/*
 * Helpers for an import report, with two paths. Lines pass through a check: each line the pattern
 * function finds no fault with is kept, and each one it faults is written to a report section. The
 * other path reads and writes whole files as Windows-1252 text, and throws Erreur when either step
 * fails.
 */
#include "RapportImport.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Reglages.h"

#include <QDir>

namespace RapportImport {

// The motif returns an empty text for a valid line, otherwise its reason, which follows " --> " in
// the report.
Controle controler(const QStringList& lignes, const std::function<QString(const QString&)>& motif)
{
    Controle c;
    c.acceptees.reserve(lignes.size());
    for (const QString& l : lignes) {
        const QString m = motif(l);
        if (m.isEmpty()) {
            c.acceptees << l;
            continue;
        }
        // The post-increment tests the count before this line, so the section header is written
        // once, before the first refused line.
        if (c.refusees++ == 0)
            c.rapport << QStringLiteral("--------------------") << QStringLiteral(" Format des données")
                      << QStringLiteral("--------------------") << QStringLiteral("[Control_1]");
        c.rapport << l + QStringLiteral(" --> ") + m;
    }
    // Totals appear only after a refusal; input with no fault leaves rapport empty.
    if (c.refusees > 0)
        c.rapport << QStringLiteral("Total_Erreur=") + QString::number(c.refusees)
                  << QStringLiteral("Total_Ecrite=") + QString::number(c.acceptees.size());
    return c;
}

QStringList enteteDoublons()
{
    return {QString(), kTiretsInsertion, QStringLiteral(" Importation dans Table"), kTiretsInsertion,
            QStringLiteral("[Doublon_trouve]")};
}

QString fichierTravail(const QString& nom)
{
    return Environnement::trouverFichier(QDir(Reglages::dossierTemp()).filePath(nom));
}

QStringList lire(const QString& chemin)
{
    auto lignes = Ansi::lireLignesToutesFins(chemin);
    if (!lignes)
        throw Erreur(53, QStringLiteral("Lecture impossible du fichier %1.").arg(chemin));
    return std::move(*lignes);
}

void ecrire(const QString& chemin, const QStringList& lignes)
{
    const auto octets = Ansi::encoderLignes(lignes);
    // Encoding fails when some character has no Windows-1252 byte; the file is then not written.
    if (!octets)
        throw Erreur(QStringLiteral("Écriture impossible de %1 : le caractère « %2 » ne s'écrit pas en Windows-1252.")
                         .arg(chemin, Ansi::premierNonRepresentable(lignes.join(QString()))));
    if (!Ansi::ecrireOctets(chemin, *octets))
        throw Erreur(75, QStringLiteral("Écriture impossible de %1.").arg(chemin));
}

} // namespace RapportImport
