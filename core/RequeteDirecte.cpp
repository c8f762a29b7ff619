/*
 * Wraps one prepared SQLite statement on the handle of a Base::Connexion. The constructor prepares
 * the UTF-16 SQL and sizes one byte buffer per parameter and one string buffer per result column.
 * texte, entier and copier bind values; executer and inserer run a single step and then reset;
 * suivant walks through the rows; vue, colonne and valeur read the current row. Every failure
 * throws an Erreur built by echec.
 */
#include "RequeteDirecte.h"

#include "Erreur.h"
#include "TextesErreurs.h"

#include <sqlite3.h>

namespace {

// A text as UTF-8 into a buffer that keeps its room. The import's texts are nearly all ASCII, copied as they are.
void versUtf8(QStringView texte, QByteArray& tampon)
{
    const qsizetype n = texte.size();
    tampon.resize(n);
    char* sortie = tampon.data();
    const char16_t* entree = texte.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        // At the first non-ASCII character the whole text is converted again by toUtf8. For
        // example "Ab" is copied byte for byte, while "é" falls back on the full conversion.
        if (entree[i] >= 0x80) {
            tampon = texte.toUtf8();
            return;
        }
        sortie[i] = static_cast<char>(entree[i]);
    }
}

// The other way.
void depuisUtf8(const char* octets, qsizetype n, QString& tampon)
{
    tampon.resize(n);
    char16_t* sortie = reinterpret_cast<char16_t*>(tampon.data());
    for (qsizetype i = 0; i < n; ++i) {
        const auto o = static_cast<unsigned char>(octets[i]);
        // Any byte of 0x80 or above restarts the conversion with QString::fromUtf8 over all n
        // bytes.
        if (o >= 0x80) {
            tampon = QString::fromUtf8(octets, n);
            return;
        }
        sortie[i] = o;
    }
}

// Bound in place of a null pointer: SQLite binds NULL for a null text pointer, and these binders
// must give an empty text.
const char kVide[] = "";

} // namespace

sqlite3* RequeteDirecte::poignee(const Base::Connexion& c)
{
    return c.poignee();
}

RequeteDirecte::RequeteDirecte(const Base::Connexion& c, const QString& sql) : m_db(poignee(c))
{
    // The length is given in bytes, two per UTF-16 unit.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &m_st, nullptr) != SQLITE_OK)
        echec();
    m_liens.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(m_st)));
    m_lus.resize(static_cast<std::size_t>(sqlite3_column_count(m_st)));
}

RequeteDirecte::~RequeteDirecte()
{
    sqlite3_finalize(m_st);
}

void RequeteDirecte::echec() const
{
    // Told as every other failure of the database is, in French, the engine's text kept for support.
    const int code = sqlite3_errcode(m_db);
    // The number is the primary code. The description is built from the extended code, the
    // engine's message and the system errno.
    throw Erreur(
        code, TextesErreurs::descriptionBase(sqlite3_extended_errcode(m_db),
                                             QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db))),
                                             sqlite3_system_errno(m_db)));
}

void RequeteDirecte::texte(int position, QStringView valeur)
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_liens.size())
        throw Erreur(QStringLiteral("Paramètre %1 absent de la requête.").arg(position + 1));
    QByteArray& tampon = m_liens[static_cast<std::size_t>(position)];
    versUtf8(valeur, tampon);
    // A null view still binds an empty text, never a null.
    if (sqlite3_bind_text(m_st, position + 1, tampon.isEmpty() ? kVide : tampon.constData(),
                          static_cast<int>(tampon.size()), SQLITE_STATIC) != SQLITE_OK)
        echec();
}

void RequeteDirecte::entier(int position, qint64 valeur)
{
    if (sqlite3_bind_int64(m_st, position + 1, valeur) != SQLITE_OK)
        echec();
}

void RequeteDirecte::copier(int position, const RequeteDirecte& source, int colonne)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(source.m_st, colonne));
    const int n = p ? sqlite3_column_bytes(source.m_st, colonne) : 0;
    // The pointer belongs to source's current row, so source must not step or reset before this
    // statement runs. A NULL column binds an empty text.
    if (sqlite3_bind_text(m_st, position + 1, p ? p : kVide, n, SQLITE_STATIC) != SQLITE_OK)
        echec();
}

void RequeteDirecte::executer()
{
    const int rc = sqlite3_step(m_st);
    // The reset comes right after the step, so the statement can be bound and run again. A
    // SQLITE_ROW result counts as success, and only the first row is produced.
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        echec();
}

bool RequeteDirecte::inserer()
{
    const int rc = sqlite3_step(m_st);
    // The connection may give extended codes or not.
    const bool doublon = (rc & 0xFF) == SQLITE_CONSTRAINT && sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_UNIQUE;
    sqlite3_reset(m_st);
    if (doublon)
        return false;
    if (rc != SQLITE_DONE)
        echec();
    return true;
}

bool RequeteDirecte::suivant()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    // After a row there is no reset, so the column reads stay valid. The reset happens only at the
    // end, ready for the next run.
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE)
        echec();
    return false;
}

QString RequeteDirecte::colonne(int position) const
{
    const QStringView v = vue(position);
    // A NULL column reads as an empty string rather than a null QString.
    return v.isNull() ? QStringLiteral("") : v.toString();
}

QStringView RequeteDirecte::vue(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_lus.size())
        throw Erreur(QStringLiteral("Colonne %1 absente de la requête.").arg(position + 1));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, position));
    if (!p)
        return {};
    const int n = sqlite3_column_bytes(m_st, position);
    // An empty text gives a non-null empty view, which callers can tell apart from the null view
    // of a NULL column.
    if (n == 0)
        return QStringView(u"", 0);
    QString& tampon = m_lus[static_cast<std::size_t>(position)];
    depuisUtf8(p, n, tampon);
    // The view points into m_lus[position] and stays valid only until that column is read again.
    return tampon;
}

bool RequeteDirecte::vide(int position) const
{
    // There is no bounds check here, and NULL and an empty text both give true.
    return sqlite3_column_bytes(m_st, position) == 0;
}

void RequeteDirecte::valeur(int position, QVariant& valeur) const
{
    // The QString the variant already holds is refilled in place when both it and the column are
    // text. Otherwise, and for a position out of range, the call goes to the overload, which
    // throws on a bad position.
    if (position >= 0 && static_cast<std::size_t>(position) < m_lus.size() &&
        sqlite3_column_type(m_st, position) == SQLITE_TEXT && valeur.metaType() == QMetaType::fromType<QString>()) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, position));
        depuisUtf8(p, sqlite3_column_bytes(m_st, position), *static_cast<QString*>(valeur.data()));
        return;
    }
    valeur = RequeteDirecte::valeur(position);
}

QVariant RequeteDirecte::valeur(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_lus.size())
        throw Erreur(QStringLiteral("Colonne %1 absente de la requête.").arg(position + 1));
    switch (sqlite3_column_type(m_st, position)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_st, position)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_st, position));
    case SQLITE_NULL:
        // A NULL becomes a null QVariant of type QString, so a NULL text column keeps the string
        // type.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, position));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_st, position)));
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, position));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_st, position)));
    }
    }
}
