#pragma once

#include "Base.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the SQLite handle of an open connection, for the bulk loads and reads of many rows (the
// summary import, the file exports): texts go in and come out as the engine's own UTF-8 through buffers kept from
// one row to the next, without the copies of Qt's values nor the engine's own conversions, which cost more than its
// work on a hundred thousand rows of sixty columns. Values are always bound, never written into the statement. Every
// failure throws Erreur. Must not outlive its connection.
class RequeteDirecte
{
public:
    RequeteDirecte(const Base::Connexion& c, const QString& sql);
    ~RequeteDirecte();
    RequeteDirecte(const RequeteDirecte&) = delete;
    RequeteDirecte& operator=(const RequeteDirecte&) = delete;

    // From 0. The text is copied: it need not outlive the call.
    void texte(int position, QStringView valeur);
    void entier(int position, qint64 valeur);
    // The column of the source's current row as it stands ("" for a null), without a conversion; the source must
    // stay on that row until this statement has run.
    void copier(int position, const RequeteDirecte& source, int colonne);
    // Runs a statement that returns no row, then readies it for the next values.
    void executer();
    // The same for an insert; false, nothing written, when the row breaks a unique key.
    [[nodiscard]] bool inserer();

    // The next row of a query; false after the last one, the statement then being ready to run again.
    [[nodiscard]] bool suivant();
    // A column of the current row as text ("" for a null).
    [[nodiscard]] QString colonne(int position) const;
    // The same, in place: valid until the next row or the next read of that column.
    [[nodiscard]] QStringView vue(int position) const;
    // Whether the column of the current row is empty (a null included).
    [[nodiscard]] bool vide(int position) const;
    // A column of the current row as the Qt driver gives it: a number stays a number, a null is a null text.
    [[nodiscard]] QVariant valeur(int position) const;
    // The same into the value read from that column at the row before: a text takes the room of the one it replaces
    // when that one is held nowhere else, so that a row of sixty columns costs no allocation of its own.
    void valeur(int position, QVariant& valeur) const;
    [[nodiscard]] int nombreColonnes() const { return static_cast<int>(m_lus.size()); }

    // The connection's SQLite handle; throws Erreur when it has none.
    [[nodiscard]] static sqlite3* poignee(const Base::Connexion& c);

private:
    [[noreturn]] void echec() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    // One per parameter and one per column, reused row after row.
    std::vector<QByteArray> m_liens;
    mutable std::vector<QString> m_lus;
};
