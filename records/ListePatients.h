#pragma once

#include "Base.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The browser's patient list: one condition at a time (current or archived patients, a name prefix or a
// search in five columns) and one sort column, always built from fixed texts with bound values. However long
// the list, only a window of its rows is held: rows are read as the view reaches them, by the key of a row
// already known (the rows after the last row read, before the first), never by counting rows from the list's
// start; a row far from any known key is reached by counting through an index from the nearest one, and keys
// met on the way are kept. Each screen is read in a short read of its own, so that no read stays open while the
// list is shown: the journal of the database can be written back whatever the user leaves on screen.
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
    // The first row, in the list's order, whose sort column begins with the character (its case and its other
    // spellings as the list's comparisons fold them): found in the sort's index, the rows before it counted there,
    // none read. Nothing when no row does, or when the order is not a text column's (birth dates, numbers, a search
    // in no order). Throws Erreur.
    [[nodiscard]] std::optional<int> ligneInitiale(const QString& caractere);
    // The patient's row, the list read again: a list whose condition leaves him out (a search, a first letter)
    // becomes the current or the archived patients, whichever he is, in the same order. Nothing when no patient
    // has that identifier. Throws Erreur.
    [[nodiscard]] std::optional<int> montrerPatient(const QString& idPat);
    // What the list's condition keeps, as the browser tells it beside its filters: "" for the default list, the
    // current patients.
    [[nodiscard]] QString filtre() const;

    // The plain statement whose rows the list shows, in their order, as the list reads them when the search needs
    // no look-up in the index's terms (a text of three characters or more, or none).
    [[nodiscard]] static Requete construire(const Condition& condition, std::optional<int> tri);
    [[nodiscard]] const Condition& condition() const { return m_condition; }
    [[nodiscard]] QString idPat(int ligne) const;
    // The row of the patient after the list was read again, looked for near the row he had (a name changed moves
    // him); that row when he is not found, -1 for an empty list.
    [[nodiscard]] int ligneDe(const QString& idPat, int ligneAvant);
    // Rows held in memory (at most kBloc * kBlocsGardes, whatever the list's length).
    [[nodiscard]] int lignesGardees() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // A part of a list's statement: the table it reads and its condition ("FROM ... WHERE ..."), with its values,
    // and how it names the patient's rowid.
    struct Branche
    {
        QString rang;
        QString depuis;
        QVariantList valeurs;
    };

    // How a list is read: the union of its parts, each row given with the list's columns, its place ("Rang", the
    // patient's rowid) and the keys that order the list, and the statement that counts them. The keys (the sort
    // column, then what its index holds after it, the rowid last) give every row one place: the rows after a
    // row are those whose keys come after its keys, which the indexes read as ranges.
    struct Plan
    {
        std::vector<Branche> branches;
        // The keys as the parts' conditions write them (the rowid, last, as each part names it), and their names
        // in the rows read.
        QStringList expressions;
        QStringList noms;
        // Where the keys are among the columns read: the list's, Rang, then the birth date's year, month and day
        // when the list is in the order of the dates.
        std::vector<int> colonnesCle;
        bool clesDate = false;
        QString comptage;
        QVariantList valeursComptage;
    };

private:
    // The columns read for a row: the list's, its Rang, and the birth date's year, month and day.
    static constexpr int kRang = NombreColonnes;
    static constexpr int kColonnesLues = kRang + 4;
    using Ligne = std::array<QVariant, kColonnesLues>;
    // The keys of a row, in the plan's order; empty for the list's start or end.
    using Cle = std::vector<QVariant>;

    struct Bloc
    {
        std::vector<Ligne> lignes;
        quint64 usage = 0;
    };

    // A plan with the statements prepared for it, each kept for the next screen (reset between two, so that it
    // holds no read).
    struct Lecteur
    {
        Plan plan;
        std::unordered_map<QString, std::unique_ptr<Base::Requete>> requetes;
    };

    void appliquer(const Condition& condition, std::optional<int> tri);
    // Whether the search index can answer the condition (a search whose text it can hold).
    [[nodiscard]] bool parLIndex(const Condition& condition) const;
    [[nodiscard]] Plan planifier(const Base::Connexion& c, const Condition& condition, std::optional<int> tri,
                                 bool index) const;
    // The statement of that text, prepared once per list.
    Base::Requete& requete(Lecteur& l, const QString& sql) const;
    // Up to n rows after the key (before it when arriere; the key's own row too when inclus), in the list's order.
    std::vector<Ligne> lireDepuis(Lecteur& l, const Cle& cle, bool arriere, bool inclus, int n) const;
    // The keys of the row ecart rows after the key (before it when arriere), counted through the index; nothing
    // when the list has no such row.
    std::optional<Cle> cleA(Lecteur& l, const Cle& cle, bool arriere, qint64 ecart) const;
    // The keys of the list's row, from the nearest row whose keys are known.
    std::optional<Cle> cleDeLigne(int rang) const;
    // The keys of the first row of the list within the range (that condition on the rows, with its values), none
    // when the range holds no row.
    std::optional<Cle> premiereCle(const QString& condition, const QVariantList& valeurs) const;
    // The row of the list with those keys: the rows before it are counted through the index, and the model made to
    // hold it. Throws Erreur.
    int placer(const Cle& cle);
    [[nodiscard]] Cle cleDe(const Lecteur& l, const Ligne& ligne) const;
    // Keeps the keys of the row at that place, for the reads to come.
    void noter(int rang, Cle cle) const;
    // The rows [debut, fin) of the list (fewer when it has lost rows since), from the keys known nearest.
    std::vector<Ligne> lireLignes(int debut, int fin) const;
    const Ligne* ligne(int rang) const;
    void ranger(int bloc, std::vector<Ligne> lignes) const;
    // Tells once per list that rows could not be read; the view shows them empty.
    void signalerLecture(const QString& description) const;

    std::unique_ptr<Base::Connexion> m_connexion;
    // The search index exists in this database, and its terms can be read.
    bool m_index = false;
    bool m_termes = true;

    Condition m_condition;
    std::optional<int> m_tri;
    mutable std::unique_ptr<Lecteur> m_lecteur;
    int m_lignes = 0;
    bool m_fin = true;
    // While the rows change: whoever the change's signals call fetches nothing then.
    bool m_changement = false;

    mutable std::unordered_map<int, Bloc> m_blocs;
    // Keys of rows met so far, by place (at most kReperes).
    mutable std::map<int, Cle> m_reperes;
    mutable quint64 m_usage = 0;
    mutable bool m_echecSignale = false;
};
