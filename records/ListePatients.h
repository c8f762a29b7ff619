#pragma once

#include "ModeleRequete.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The browser's patient list: one condition at a time (current or archived patients, a name prefix or a
// search in five columns) and one sort column, always built from fixed texts with bound values. Rows are
// fetched as the view scrolls, never all at once.
class ListePatients : public Base::ModeleRequete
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
    // Reads the list again with its condition and order (rows added or changed since show).
    void relire();

    [[nodiscard]] static Requete construire(const Condition& condition, std::optional<int> tri);
    [[nodiscard]] const Condition& condition() const { return m_condition; }
    [[nodiscard]] QString idPat(int ligne) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void appliquer(const Condition& condition, std::optional<int> tri);

    Condition m_condition;
    std::optional<int> m_tri;
};
