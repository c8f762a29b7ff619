#pragma once

// Fault injection for the database layer: every SQLite connection the process opens once installer() has run
// lets the test make its N-th statement fail, or its N-th commit, and the contents of database files are taken
// whole (schema and rows, in rowid order) to be compared before and after.

#include "Base.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstring>
#include <utility>

#include <sqlite3.h>

namespace Pannes {

enum class Mode { Aucune, Instruction, Validation };

struct Etat
{
    Mode mode = Mode::Aucune;
    int cible = 0;
    int instructions = 0;
    int validations = 0;
    bool armee = false;
    bool declenchee = false;
    // The statement that must fail, while it runs.
    void* instruction = nullptr;
};

inline Etat& etat()
{
    static Etat e;
    return e;
}

namespace detail {

// Not counted: the transaction's own statements (BEGIN cannot leave anything behind, and a COMMIT's failure is
// made by the commit hook, which turns it into a rollback as a full disk would) and the pragmas that set a
// connection up.
inline bool nonCompte(const char* sql)
{
    while (*sql == ' ' || *sql == '\n' || *sql == '\t')
        ++sql;
    for (const char* mot : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA"}) {
        if (sqlite3_strnicmp(sql, mot, static_cast<int>(std::strlen(mot))) == 0)
            return true;
    }
    return false;
}

inline int trace(unsigned type, void*, void* p, void* x)
{
    Etat& e = etat();
    // The armed statement has stopped: what runs next (the rollback) runs as usual.
    if (type == SQLITE_TRACE_PROFILE) {
        if (p == e.instruction) {
            e.armee = false;
            e.instruction = nullptr;
        }
        return 0;
    }
    const auto* sql = static_cast<const char*>(x);
    // A trigger's statements come as "-- ..." inside the statement that fired them.
    if (type != SQLITE_TRACE_STMT || e.mode == Mode::Aucune || !sql || std::strncmp(sql, "--", 2) == 0 ||
        nonCompte(sql))
        return 0;
    if (++e.instructions == e.cible && e.mode == Mode::Instruction) {
        e.armee = true;
        e.instruction = p;
    }
    return 0;
}

// Called as the statement runs: the armed one stops with SQLITE_INTERRUPT, as an I/O error would stop it. It is
// stopped until it ends: a statement run inside it (a search index reading its own tables) may get past its own
// interruption, the armed one may not.
inline int progression(void*)
{
    Etat& e = etat();
    if (!e.armee)
        return 0;
    e.declenchee = true;
    return 1;
}

inline int validation(void*)
{
    Etat& e = etat();
    if (e.mode != Mode::Validation || ++e.validations != e.cible)
        return 0;
    e.declenchee = true;
    return 1;
}

inline int brancher(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    // Each case starts from new files many times over: no waiting for the disk.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, trace, nullptr);
    sqlite3_progress_handler(db, 1, progression, nullptr);
    sqlite3_commit_hook(db, validation, nullptr);
    return SQLITE_OK;
}

} // namespace detail

// Every connection opened from now on can be made to fail. Connections already open are not.
inline void installer()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&detail::brancher));
}

// The next statements (Instruction) or commits (Validation) are counted from 1; the cible-th fails.
inline void armer(Mode mode, int cible)
{
    etat() = Etat{mode, cible, 0, 0, false, false, nullptr};
}

// Stops counting; true when the fault was made.
inline bool desarmer()
{
    const bool d = etat().declenchee;
    etat() = Etat{};
    return d;
}

// While it lives, the test's own statements are not counted.
class Pause
{
public:
    Pause() : m_mode(std::exchange(etat().mode, Mode::Aucune)) {}
    ~Pause() { etat().mode = m_mode; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    Mode m_mode;
};

// Everything the files hold: each object's SQL, then each table's rows with their rowid when they have one.
// Work tables, which an operation may leave behind whatever becomes of it, are left out with their indexes.
inline QStringList contenu(const QStringList& fichiers, const QStringList& travail = {})
{
    QStringList lignes;
    const auto rendre = [](const QSqlQuery& q) {
        QStringList champs;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            champs << (v.isNull() ? QStringLiteral("<nul>")
                                  : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
        }
        return champs.join(QLatin1Char('|'));
    };
    for (const QString& f : fichiers) {
        const Base::Connexion c(f);
        QStringList tables;
        QSqlQuery objets = c.executer(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                     "ORDER BY type, name"));
        while (objets.next()) {
            if (travail.contains(objets.value(2).toString(), Qt::CaseInsensitive))
                continue;
            lignes << f + QLatin1Char('|') + rendre(objets);
            // A virtual table's rows are those of its own tables, compared as the others are.
            if (objets.value(0).toString() == QLatin1String("table") &&
                !objets.value(3).toString().startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
                tables << objets.value(1).toString();
        }
        for (const QString& t : tables) {
            QSqlQuery q(c.db());
            const QString nom = Base::identifiant(t);
            if (!q.exec(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(nom)))
                q = c.executer(QStringLiteral("SELECT * FROM %1").arg(nom));
            while (q.next())
                lignes << t + QLatin1Char('|') + rendre(q);
        }
    }
    return lignes;
}

} // namespace Pannes
