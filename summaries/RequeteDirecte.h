#pragma once

#include "Base.h"

#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the SQLite handle of an open connection, for the bulk loads of the summary import:
// texts are bound and read in place, without the copies of Qt's values that cost more than the engine's work on
// a hundred thousand rows of sixty columns. Values are always bound, never written into the statement. Every
// failure throws Erreur. Must not outlive its connection.
class RequeteDirecte
{
public:
    RequeteDirecte(const Base::Connexion& c, const QString& sql);
    ~RequeteDirecte();
    RequeteDirecte(const RequeteDirecte&) = delete;
    RequeteDirecte& operator=(const RequeteDirecte&) = delete;

    // From 0. The text must live until the statement has run: it is not copied.
    void texte(int position, QStringView valeur);
    void entier(int position, qint64 valeur);
    // Runs a statement that returns no row, then readies it for the next values.
    void executer();

    // The next row of a query; false after the last one, the statement then being ready to run again.
    [[nodiscard]] bool suivant();
    // A column of the current row as text ("" for a null).
    [[nodiscard]] QString colonne(int position) const;
    // The same, in place: valid until the next row.
    [[nodiscard]] QStringView vue(int position) const;

    // The connection's SQLite handle; throws Erreur when it has none.
    [[nodiscard]] static sqlite3* poignee(const Base::Connexion& c);

private:
    [[noreturn]] void echec() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};
