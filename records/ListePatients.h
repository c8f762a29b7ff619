#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace Base {
class Connexion;
}

// The browser's patient list: one condition at a time (current or archived patients, a name prefix or a
// search in five columns) and one sort column, always built from fixed texts with bound values. Rows are
// fetched as the view scrolls, never all at once.
class ListePatients : public QSqlQueryModel
{
    Q_OBJECT

public:
    // Columns, in the order of the list's query.
    enum Colonne { IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver, NombreColonnes };

    struct Condition
    {
        enum class Genre { Archiver, Initiale, Recherche };
        Genre genre = Genre::Archiver;
        QString valeur = QStringLiteral("0");
    };

    struct Requete
    {
        QString sql;
        QVariantList valeurs;
    };

    // Opens the list's connections on the main database; throws Erreur when it cannot be opened.
    explicit ListePatients(const QString& chaineConnexion, QObject* parent = nullptr);
    ~ListePatients() override;

    // Each of these replaces the list's condition. A failure throws Erreur and leaves the list, its
    // condition and its order as they were.
    void ChargerPatients();
    void filtrerArchives(bool archives);
    void filtrerInitiale(const QString& debut);
    // False, the list unchanged, when the text holds an apostrophe.
    [[nodiscard]] bool rechercher(const QString& texte);
    // Sorts ascending on the column (birth dates by year, month and day), keeping the current condition.
    void trier(int colonne);
    // Reads the rows not fetched yet, so that the last row of the model is the last of the list.
    void chargerTout();

    [[nodiscard]] static Requete construire(const Condition& condition, std::optional<int> tri);
    [[nodiscard]] const Condition& condition() const { return m_condition; }
    [[nodiscard]] QString idPat(int ligne) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void appliquer(const Condition& condition, std::optional<int> tri);

    // Two connections used in turn: a new list is read on the idle one, so it never sees the snapshot
    // still held by the rows of the previous list that were not fetched yet.
    std::unique_ptr<Base::Connexion> m_connexions[2];
    int m_active = 0;
    Condition m_condition;
    std::optional<int> m_tri;
};
