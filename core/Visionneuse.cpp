/*
 * Turns the table viewer's needs into data. It maps a menu number to a catalogue's caption and
 * table, and builds the load, full-list and search statements; search and load both start from the
 * full list. It also reads a saved table file into headers and rows, and lays out the HTML lines
 * of the printed page.
 */
#include "Visionneuse.h"

#include "Base.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Impression.h"

#include <array>

namespace {

// The position in this array is the menu number 0 to 7, so reordering entries changes what each
// menu item opens.
const std::array<Visionneuse::Catalogue, 8> kCatalogues = {{
    {QStringLiteral("Catalogue Des Actes Médicaux"), QStringLiteral("ACTEM")},
    {QStringLiteral("Catalogue des Diagnostics Médicaux"), QStringLiteral("CIM")},
    {QStringLiteral("Catalogue des Catégories Majeures Cliniques"), QStringLiteral("CMC")},
    {QStringLiteral("Catalogue des Groupes Homogènes de Journées"), QStringLiteral("GHJ")},
    {QStringLiteral("Catalogue des Codes Erreurs (KZ)"), QStringLiteral("ERREURS_KZ")},
    {QStringLiteral("Catalogue Commun des Actes Médicaux (Version 0)"), QStringLiteral("CCAM")},
    {QStringLiteral("Catalogue Commun des Actes Médicaux (Version 0Bis et Version 1)"), QStringLiteral("CCAM0b")},
    {QStringLiteral("Catalogue de Trans-Codage pour CCAM v0 --> v0Bis"), QStringLiteral("Recod")},
}};

} // namespace

namespace Visionneuse {

Catalogue catalogue(int numero)
{
    // A number outside 0 to 7 returns a default Catalogue, whose caption and table are both empty.
    if (numero < 0 || numero >= static_cast<int>(kCatalogues.size()))
        return {};
    return kCatalogues[static_cast<size_t>(numero)];
}

QString fichierCatalogue(int numero)
{
    // The number is appended as written, so catalogue 3 looks for "<program
    // folder>/Bd/Catalogue_3".
    return Environnement::trouverFichier(Environnement::dossierProgramme() + QStringLiteral("/Bd/Catalogue_") +
                                         QString::number(numero));
}

QString requeteChargement(const QString& table)
{
    if (table == QLatin1String("CCAM"))
        return QStringLiteral("SELECT Code,Phase,LibCourt,LibLong FROM ") + Base::identifiant(table);
    return requeteListeComplete(table);
}

QString requeteListeComplete(const QString& table)
{
    return QStringLiteral("SELECT * FROM ") + Base::identifiant(table);
}

Requete requeteRecherche(const QString& table, const QStringList& colonnes, const QString& texte)
{
    // The text is wrapped in "%" on both sides, which makes the search a match anywhere in the
    // value: "abc" becomes "%abc%".
    const QString motif = QLatin1Char('%') + Base::motifLitteral(texte) + QLatin1Char('%');

    Requete r;
    QStringList conditions;
    for (const QString& c : colonnes) {
        conditions << Base::identifiant(c) + QStringLiteral(" LIKE ? ESCAPE '\\'");
        // One bound copy of the pattern is added per column, in the same order as the "?"
        // placeholders.
        r.valeurs << motif;
    }
    r.sql = requeteListeComplete(table);
    // With no columns there is no WHERE, so every row of the table comes back.
    if (!conditions.isEmpty())
        r.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR "));
    return r;
}

bool rechercheAdmise(const QString& texte)
{
    return !texte.contains(QLatin1Char('\''));
}

std::optional<Tableau> lireFichier(const QString& chemin)
{
    const std::optional<QStringList> lignes = Ansi::lireLignes(chemin);
    // An unreadable or empty file gives nothing. A file with only a header line gives headers and
    // no rows.
    if (!lignes || lignes->isEmpty())
        return std::nullopt;
    Tableau t;
    t.entetes = lignes->first().split(QLatin1Char(';'));
    for (qsizetype i = 1; i < lignes->size(); ++i)
        t.lignes << lignes->at(i).split(QLatin1Char(';'));
    return t;
}

QStringList pageImpression(const QString& titre, const QStringList& entetes, const QList<QStringList>& lignes)
{
    QStringList page;
    page << QStringLiteral("<html><head><style type=\"text/css\">")
         << QStringLiteral("<!- stylebody{font-family:sans-serif;font_size:9;}</style>")
         << QStringLiteral("<a><b>Extrait du ") + Impression::echapper(titre) + QStringLiteral("</b><br>")
         << QString(61, QLatin1Char('_')) + QStringLiteral("<br>") << QStringLiteral("</a></head><stylebody>");
    for (const QStringList& ligne : lignes) {
        for (qsizetype i = 0; i < entetes.size(); ++i) {
            // A row shorter than the headers prints empty values, because value(i) returns an
            // empty string past the end. Fields beyond the last header are not printed.
            page << QStringLiteral("<p><b>") + Impression::echapper(entetes[i].toUpper()) + QStringLiteral(":</b> ") +
                        Impression::echapper(ligne.value(i)) + QStringLiteral("</p>");
        }
        page << QStringLiteral("<br>");
    }
    page << QStringLiteral("</stylebody></html>");
    return page;
}

} // namespace Visionneuse
