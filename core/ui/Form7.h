#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

#include <memory>

namespace Ui {
class Form7;
}
namespace Base {
class ModeleRequete;
}
class QAbstractItemModel;
class QStandardItemModel;

// The table viewer: the rows of one table or of one query in a grid, with a search over every column
// shown, the full list, a print of the selected rows and a help text. Several may be open at once. It only
// reads: its connection is read-only at the engine.
class Form7 : public QWidget
{
    Q_OBJECT

public:
    explicit Form7(QWidget* parent = nullptr);
    ~Form7() override;

    // The database the viewer reads; set before Charger or ExecSQL.
    void LaBase(const QString& chemin);
    // The table of Charger, of the search and of the full list.
    void LaTable(const QString& table);

    // Loads the table. A database or table that cannot be read is reported to the user with its
    // description; the window keeps what it showed and stays usable. False on such a failure.
    bool Charger();
    // Shows the rows of a query. A query that fails leaves the grid as it was, without a message; its
    // description is then in derniereErreur().
    bool ExecSQL(const QString& requete);
    // Shows a saved table file; the search box and the full list are then disabled. A missing or unreadable
    // file leaves the grid empty.
    void ChargerFichier(const QString& fichier);
    // Disables the search box and the full-list button: a viewer of a saved file or of a query result has no
    // table to search or to list.
    void desactiverRecherche();

    [[nodiscard]] const QString& base() const { return m_base; }
    [[nodiscard]] const QString& table() const { return m_table; }
    [[nodiscard]] const QString& derniereErreur() const { return m_erreur; }

private:
    void rechercher();
    void listeComplete();
    void imprimer();
    void aide();

    // Runs a statement on the viewer's database and shows its rows; throws Erreur and leaves the grid as it
    // was when it fails.
    void afficherRequete(const QString& sql, const QVariantList& valeurs = {});
    void brancher(QAbstractItemModel* modele);

    std::unique_ptr<Ui::Form7> ui;
    QString m_base;
    QString m_table;
    QString m_erreur;
    Base::ModeleRequete* m_modele = nullptr;
    QStandardItemModel* m_fichier = nullptr;
    bool m_sourceSql = false;
};

namespace Module6 {

// Opens a new viewer on the catalogue of that number (0 to 7): on the catalogue database when the setting
// "CIM" of "Fichiers" names an ".mde" file, else on the catalogue saved in "Bd/Catalogue_<n>".
Form7* AfficherCatalogue(int iNumero);

} // namespace Module6
