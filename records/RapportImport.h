#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the imports of patient and correspondence files share: the control of the lines with its part of the
// report, the head of the rows that could not be inserted, and their work files in the work folder.
namespace RapportImport {

struct Controle
{
    // The report so far: empty when no line was refused.
    QStringList rapport;
    // The lines accepted, as read.
    QStringList acceptees;
    int refusees = 0;
};

// Judges each line in turn: motif gives the reason a line is refused, or an empty text when it is accepted.
// Refused lines go to the report after its head, each followed by " --> " and its reason, then the totals.
[[nodiscard]] Controle controler(const QStringList& lignes, const std::function<QString(const QString&)>& motif);

// The lines written before the first row whose insert failed.
[[nodiscard]] QStringList enteteDoublons();
// The line of dashes that opens the totals of the inserts.
inline const QString kTiretsInsertion = QStringLiteral("------------------------");

// A file of the work folder, whatever the case of its name.
[[nodiscard]] QString fichierTravail(const QString& nom);

// The lines of a file taken in, whatever ends them (CR LF, LF, CR alone). Throws Erreur when it cannot be read.
[[nodiscard]] QStringList lire(const QString& chemin);
// Writes the lines (Windows-1252, CR LF) beside the file and renames them into place. Throws Erreur.
void ecrire(const QString& chemin, const QStringList& lignes);

} // namespace RapportImport
