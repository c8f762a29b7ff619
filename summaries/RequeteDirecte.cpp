/*
 * Runs SQL on the sqlite3 handle that Qt's SQLite driver holds, through the C API, so texts are
 * bound and read as UTF-16 without Qt value copies. The constructor prepares the statement. texte
 * and entier bind values at positions counted from 0. executer or suivant step the statement and
 * reset it, so it can run again with new values. Every SQLite code other than success becomes an
 * Erreur carrying SQLite's own message.
 */
#include "RequeteDirecte.h"

#include "Erreur.h"

#include <QSqlDriver>

#include <sqlite3.h>

sqlite3* RequeteDirecte::poignee(const Base::Connexion& c)
{
    const QVariant h = c.db().driver()->handle();
    // The handle is taken only when the driver's QVariant really holds a sqlite3*; any other
    // driver or a closed connection leaves null, which throws below.
    sqlite3* db =
        h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
    if (!db)
        throw Erreur(QStringLiteral("Base de données inaccessible : %1").arg(c.chemin()));
    return db;
}

RequeteDirecte::RequeteDirecte(const Base::Connexion& c, const QString& sql) : m_db(poignee(c))
{
    // The length is in bytes, two per UTF-16 unit: "SELECT 1" has 8 units, so 16 bytes.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &m_st, nullptr) != SQLITE_OK)
        echec();
}

RequeteDirecte::~RequeteDirecte()
{
    sqlite3_finalize(m_st);
}

void RequeteDirecte::echec() const
{
    // Reads the connection's latest error, so it must come straight after the failing call.
    throw Erreur(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db))));
}

void RequeteDirecte::texte(int position, QStringView valeur)
{
    // A null view still binds an empty text, never a null.
    static const char16_t vide = 0;
    const void* donnees = valeur.isNull() ? &vide : static_cast<const void*>(valeur.utf16());
    // SQLITE_STATIC makes SQLite keep the pointer without copying it, hence the header's lifetime
    // rule; position + 1 turns the 0-based position into SQLite's 1-based index.
    if (sqlite3_bind_text16(m_st, position + 1, donnees, static_cast<int>(valeur.size() * 2), SQLITE_STATIC) !=
        SQLITE_OK)
        echec();
}

void RequeteDirecte::entier(int position, qint64 valeur)
{
    if (sqlite3_bind_int64(m_st, position + 1, valeur) != SQLITE_OK)
        echec();
}

void RequeteDirecte::executer()
{
    const int rc = sqlite3_step(m_st);
    // rc is kept before the reset, so an error from the step still reaches echec, and the
    // statement is ready to rerun either way.
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        echec();
}

bool RequeteDirecte::suivant()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    // Reset only once the rows are done, so the current row stays readable while rows remain.
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE)
        echec();
    return false;
}

QString RequeteDirecte::colonne(int position) const
{
    const QStringView v = vue(position);
    return v.isNull() ? QStringLiteral("") : v.toString();
}

QStringView RequeteDirecte::vue(int position) const
{
    const void* p = sqlite3_column_text16(m_st, position);
    if (!p)
        return {};
    // text16 is called before bytes16 so the byte count matches the UTF-16 form; 10 bytes give 5
    // characters.
    return QStringView(static_cast<const char16_t*>(p), sqlite3_column_bytes16(m_st, position) / 2);
}
