#pragma once

#include "Erreur.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <initializer_list>

struct sqlite3;

// Access to the program's SQLite databases. Every owner opens its own uniquely named connection on an
// existing file, never creating one by accident.
namespace Base {

// The number of a failure to open a database (a missing file, a file that is no database, one the engine cannot
// open): whatever else is tried on that file fails alike. No engine code says it alone, and a failure told by its
// message only has -1.
inline constexpr int kOuvertureImpossible = -2;

// "Data Source=<path>": the one form of every connection string of the program.
[[nodiscard]] QString chaineConnexion(const QString& chemin);
// The path of a connection string: everything after "Data Source=", ";" included; a string without
// "Data Source=" is taken as a path itself.
[[nodiscard]] QString cheminDe(const QString& chaine);

// A name written as an SQL identifier, whatever it holds. Identifiers come from the program's own
// constants or a table's own column list, never from typed text.
[[nodiscard]] QString identifiant(const QString& nom);

// The typed text as a LIKE pattern matched literally ("%", "_" and "\" included), for "LIKE ? ESCAPE '\'".
[[nodiscard]] QString motifLitteral(const QString& texte);

// Creates an empty database file readable by its owner only. Only for the places that create a
// database on purpose. Throws Erreur on failure.
void creerFichierBase(const QString& chemin);

// Takes away the journal files ("-wal", "-shm") left beside the database file when no connection uses it: a
// connection opened while the disk had no room for its shared memory leaves them, and SQLite cannot take them back as
// it closes. Done through SQLite itself, in its exclusive mode, which needs no shared memory and gets the file only
// while no connection of any process holds it; whatever the journal holds is written back first, and a journal that
// cannot be is kept. True when none is left.
bool rangerJournaux(const QString& chemin);

// What a connection may do. A reading connection is read-only at the engine (the file opened read-only, and
// query_only set): no statement run on it can change the database, whoever typed it.
enum class Acces { Ecriture, Lecture };

// One open connection, closed and removed when it goes out of scope. Opening a missing file, or a file
// that is not an SQLite database (an empty one included), throws and leaves the file as it was. Every connection
// knows the old engine's text and number functions (Mid, Left, Right, Len, UCase, LCase, Val, Nz, InStr with a
// start, CStr, CInt, CLng).
class Connexion
{
public:
    explicit Connexion(const QString& chaineOuChemin, Acces acces = Acces::Ecriture);
    ~Connexion();
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    [[nodiscard]] QSqlDatabase db() const { return QSqlDatabase::database(m_nom, false); }
    [[nodiscard]] const QString& nom() const { return m_nom; }
    [[nodiscard]] const QString& chemin() const { return m_chemin; }
    [[nodiscard]] Acces acces() const { return m_acces; }
    // The engine's own handle, for the SQL functions and the bulk statements that Qt cannot give; throws Erreur
    // when the connection has none.
    [[nodiscard]] sqlite3* poignee() const;

    // Prepares and runs a statement once with its bound values in order; throws Erreur on failure. A
    // statement run many times is a Requete.
    QSqlQuery executer(const QString& sql, std::initializer_list<QVariant> valeurs = {}) const;
    QSqlQuery executer(const QString& sql, const QVariantList& valeurs) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    [[nodiscard]] QVariant valeur(const QString& sql, std::initializer_list<QVariant> valeurs = {}) const;

private:
    QString m_nom;
    QString m_chemin;
    Acces m_acces;
};

// A transaction rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(const Connexion& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void valider();
    // Rolls back at once; false when the engine could not, and the changes may then stay.
    [[nodiscard]] bool annuler();

private:
    QSqlDatabase m_db;
    bool m_ouverte = false;
};

// One statement prepared once on an open connection and run as often as needed (a bulk load prepares its
// insert once). Values are bound by position (from 0) or by name (":nom") and kept from one run to the next.
// After a run, suivant() steps through the rows and valeur() reads them. Every failure throws Erreur. The
// statement ends when the object goes; it must not outlive its connection.
class Requete
{
public:
    // A model that scrolls back over the rows needs them kept: Libre. Avant reads each row once.
    enum class Parcours { Avant, Libre };

    Requete(const Connexion& c, const QString& sql, Parcours parcours = Parcours::Avant);
    Requete(Requete&&) noexcept = default;
    Requete& operator=(Requete&&) noexcept = default;
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;

    Requete& lier(int position, const QVariant& valeur);
    Requete& lier(const QString& nom, const QVariant& valeur);
    // Binds the values in order from position 0 when there are any, then runs.
    void executer(const QVariantList& valeurs = {});

    // The next row of the last run; false after the last one.
    [[nodiscard]] bool suivant();
    [[nodiscard]] QVariant valeur(int colonne) const { return m_q.value(colonne); }
    [[nodiscard]] QVariant valeur(const QString& colonne) const { return m_q.value(colonne); }
    [[nodiscard]] QSqlRecord ligne() const { return m_q.record(); }
    [[nodiscard]] int lignesTouchees() const { return m_q.numRowsAffected(); }
    [[nodiscard]] QVariant dernierId() const { return m_q.lastInsertId(); }
    // Lets go of the rows not read yet (and of the snapshot they hold); the statement can run again.
    void finir() { m_q.finish(); }

    // Hands the statement over (to a query model); the object is then spent.
    [[nodiscard]] QSqlQuery requete() && { return std::move(m_q); }

private:
    QSqlQuery m_q;
};

// Throws Erreur with the query's error.
[[noreturn]] void echec(const QSqlQuery& q);

} // namespace Base
