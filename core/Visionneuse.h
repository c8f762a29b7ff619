#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// What the table viewer runs and writes: its statements, its saved-catalogue files and its printed page.
namespace Visionneuse {

struct Catalogue
{
    QString titre;
    QString table;
};

// The catalogue of a menu number (0 to 7); any other number gives an empty caption and table.
[[nodiscard]] Catalogue catalogue(int numero);

// "Bd/Catalogue_<n>" of the program folder: a catalogue saved to a file.
[[nodiscard]] QString fichierCatalogue(int numero);

// The first load: the four main columns of "CCAM", every column of any other table.
[[nodiscard]] QString requeteChargement(const QString& table);
// The full list: every column.
[[nodiscard]] QString requeteListeComplete(const QString& table);

struct Requete
{
    QString sql;
    QVariantList valeurs;
};

// Rows of the table holding the text anywhere in at least one of the columns, taken literally ("%" and
// "_" included); the text is a bound value.
[[nodiscard]] Requete requeteRecherche(const QString& table, const QStringList& colonnes, const QString& texte);

// The search refuses an apostrophe.
[[nodiscard]] bool rechercheAdmise(const QString& texte);

struct Tableau
{
    QStringList entetes;
    QList<QStringList> lignes;
};

// A saved table, in the form of the query results the SQL tool writes plus a header line: Windows-1252
// text, one line per row, fields separated by ";" as they are (a value holds no ";" and no line break).
// Empty when the file cannot be read or has no header line.
[[nodiscard]] std::optional<Tableau> lireFichier(const QString& chemin);

// The printed page of the viewer: its head with the caption, then one block per row (one paragraph per
// column, the column's caption in capitals), each followed by "<br>".
[[nodiscard]] QStringList pageImpression(const QString& titre, const QStringList& entetes,
                                         const QList<QStringList>& lignes);

} // namespace Visionneuse
