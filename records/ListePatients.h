#pragma once

#include "Base.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The browser's patient list: one condition at a time (current or archived patients, a name prefix or a
// search in five columns) and one sort column, always built from fixed texts with bound values. However long
// the list, only a window of its rows is held: rows are read as the view reaches them, going on from the rows
// read last, or from the end of the list by its reversed order, and those the view has left are let go. Each
// list is read in one snapshot of the database, as if read at once.
class ListePatients : public QAbstractTableModel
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

    // Rows read at a time.
    static constexpr int kBloc = 256;
    // Blocks kept; the others are read again when the view comes back to them.
    static constexpr int kBlocsGardes = 32;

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
    // Reads the list again with its condition and order (rows added or changed since show).
    void relire();
    // Makes the last row of the list the last row of the model (Ctrl+End) without reading the rows before it:
    // they are counted, and read only if the view reaches them. Throws Erreur; the model is then unchanged.
    void atteindreFin();

    // The statement that reads the list from its first row (from the row bound last, an offset), as the
    // list runs it when the search needs no look-up in the index's terms (a text of three characters or more,
    // or none).
    [[nodiscard]] static Requete construire(const Condition& condition, std::optional<int> tri);
    [[nodiscard]] const Condition& condition() const { return m_condition; }
    [[nodiscard]] QString idPat(int ligne) const;
    // Rows held in memory (at most kBloc * kBlocsGardes, whatever the list's length).
    [[nodiscard]] int lignesGardees() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // How a list is read: its rows, with their place ("Rang", the patient's rowid) as the last column, the
    // statement that counts them, and the order that gives every row one place; reversed, it reads the list
    // from its end.
    struct Plan
    {
        QString selection;
        QVariantList valeurs;
        QStringList ordre;
        QString comptage;
        QVariantList valeursComptage;
    };

private:
    using Ligne = std::array<QVariant, NombreColonnes>;

    // A statement reading the list forwards or backwards, and the row it gives next.
    struct Curseur
    {
        std::unique_ptr<Base::Requete> requete;
        int position = 0;
        bool arriere = false;
    };

    struct Bloc
    {
        std::vector<Ligne> lignes;
        quint64 usage = 0;
    };

    void appliquer(const Condition& condition, std::optional<int> tri);
    // Whether the search index can answer the condition (a search whose text it can hold).
    [[nodiscard]] bool parLIndex(const Condition& condition) const;
    [[nodiscard]] Plan planifier(const Base::Connexion& c, const Condition& condition, std::optional<int> tri,
                                 bool index) const;
    static Curseur ouvrir(const Base::Connexion& c, const Plan& plan, bool arriere, int saut);
    // Reads rows [debut, fin) (fewer at the end of the list), stepping the cursor to debut first.
    static std::vector<Ligne> lire(Curseur& curseur, int debut, int fin);
    // The rows [debut, fin) of the known rows, by the cursor that reaches them at least cost.
    std::vector<Ligne> lireLignes(int debut, int fin) const;
    const Ligne* ligne(int rang) const;
    void ranger(int bloc, std::vector<Ligne> lignes) const;
    // Tells once per list that rows could not be read; the view shows them empty.
    void signalerLecture(const QString& description) const;

    std::unique_ptr<Base::Connexion> m_connexions[2];
    // The snapshot each connection's list is read in.
    std::unique_ptr<Base::Transaction> m_lectures[2];
    int m_active = 0;
    // The search index exists in this database, and its terms can be read.
    bool m_index = false;
    bool m_termes = true;

    Condition m_condition;
    std::optional<int> m_tri;
    Plan m_plan;
    int m_lignes = 0;
    bool m_fin = true;
    // While the rows change: whoever the change's signals call fetches nothing then.
    bool m_changement = false;

    mutable Curseur m_avant;
    mutable Curseur m_arriere;
    mutable std::unordered_map<int, Bloc> m_blocs;
    mutable quint64 m_usage = 0;
    mutable bool m_echecSignale = false;
};
