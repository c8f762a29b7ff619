#include "Base.h"

#include "BasesOuvertes.h"
#include "Casse.h"
#include "FonctionsSql.h"
#include "TextesErreurs.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <cstdlib>

namespace {

QString nouveauNom()
{
    static QAtomicInteger<quint64> compteur;
    return QStringLiteral("vantor_%1").arg(compteur.fetchAndAddRelaxed(1) + 1);
}

// The refusal of a file that is no database. An empty file is one: SQLite would take it for a new database and
// the upgrades would then build tables in it. Its size comes from the file's description (no descriptor); any other
// content is judged by SQLite itself, never by reading the file outside it: closing a descriptor of the file
// would drop every lock that SQLite holds on it for the connections already open in this process, and another
// process would then delete the journal under them.
Erreur pasUneBase(const QString& chemin)
{
    return Erreur(Base::kOuvertureImpossible,
                  QStringLiteral("Le fichier « %1 » n'est pas une base de données que le logiciel peut ouvrir "
                                 "(fichier vide ou d'un autre format) ; il est laissé tel quel.")
                      .arg(chemin));
}

} // namespace

bool Base::rangerJournaux(const QString& chemin)
{
    const QString wal = chemin + QStringLiteral("-wal");
    const QString shm = chemin + QStringLiteral("-shm");
    if (!QFileInfo::exists(wal) && !QFileInfo::exists(shm))
        return true;
    // This process's own connections use them.
    if (!QFileInfo(chemin).isFile() || BasesOuvertes::contient(chemin))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // The file is this connection's alone now, and it keeps its index in its own memory: nobody maps the
        // shared memory file.
        QFile::remove(shm);
    }
    // The last connection's close writes the journal back and removes it.
    sqlite3_close(db);
    return !QFileInfo::exists(wal) && !QFileInfo::exists(shm);
}

namespace {

// LIKE that ignores case for every letter, accented ones included ("hélène" finds "HÉLÈNE"), as the old
// engine compared text; SQLite's own LIKE folds ASCII letters only. It works on the stored UTF-8 directly:
// a search scans every row, so no text is copied.
struct Curseur
{
    const unsigned char* p;
    const unsigned char* fin;

    [[nodiscard]] bool auBout() const { return p >= fin; }

    // The next character as it is written; advances past it.
    char32_t suivantBrut()
    {
        const unsigned char c = *p++;
        if (c < 0x80)
            return c;
        int reste = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t u = c & (0x3F >> reste);
        while (reste-- > 0 && p < fin && (*p & 0xC0) == 0x80)
            u = (u << 6) | (*p++ & 0x3F);
        return u;
    }
    // The next character, case-folded; advances past it.
    char32_t suivant() { return plier(suivantBrut()); }

    static char32_t plier(char32_t c) { return Casse::plier(c); }
};

// SQLite's rules for ESCAPE: the escape character is compared as written, "%" or "_" chosen as the escape is no
// longer a wildcard, and a pattern ending on the escape matches nothing.
bool correspond(Curseur motif, Curseur texte, char32_t echappement)
{
    const char32_t tout = echappement == U'%' ? 0 : U'%';
    const char32_t un = echappement == U'_' ? 0 : U'_';
    Curseur etoileMotif{nullptr, nullptr};
    Curseur repriseTexte{nullptr, nullptr};
    while (!texte.auBout()) {
        if (!motif.auBout()) {
            Curseur m = motif;
            const char32_t brut = m.suivantBrut();
            if (tout && brut == tout) {
                motif = m;
                etoileMotif = m;
                repriseTexte = texte;
                continue;
            }
            char32_t c = Curseur::plier(brut);
            bool litteral = false;
            if (echappement && brut == echappement) {
                if (m.auBout())
                    return false;
                c = m.suivant();
                litteral = true;
            }
            Curseur t = texte;
            if ((!litteral && un && brut == un) ? (t.suivant(), true) : c == t.suivant()) {
                motif = m;
                texte = t;
                continue;
            }
        }
        if (!etoileMotif.p)
            return false;
        motif = etoileMotif;
        repriseTexte.suivant();
        texte = repriseTexte;
    }
    while (!motif.auBout()) {
        Curseur m = motif;
        if (!tout || m.suivantBrut() != tout)
            return false;
        motif = m;
    }
    return true;
}

Curseur curseurDe(sqlite3_value* v)
{
    const auto* d = sqlite3_value_text(v);
    return {d, d + sqlite3_value_bytes(v)};
}

void like(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    for (int i = 0; i < n; ++i) {
        if (sqlite3_value_type(args[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    char32_t echappement = 0;
    if (n == 3) {
        Curseur e = curseurDe(args[2]);
        if (!e.auBout())
            echappement = e.suivantBrut();
        if (!echappement || !e.auBout()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, correspond(curseurDe(args[0]), curseurDe(args[1]), echappement) ? 1 : 0);
}

// The connection's SQLite handle, null when the driver has none.
sqlite3* poigneeDe(const QSqlDriver* pilote)
{
    const QVariant h = pilote ? pilote->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void installerLike(const QSqlDatabase& db)
{
    sqlite3* base = poigneeDe(db.driver());
    if (!base)
        return;
    for (int n : {2, 3})
        sqlite3_create_function_v2(base, "like", n, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &like, nullptr,
                                   nullptr, nullptr);
}

// The old engine's functions, which the users' saved queries call.
void installerFonctions(const QSqlDatabase& db)
{
    if (sqlite3* base = poigneeDe(db.driver()))
        FonctionsSql::installer(base);
}

// What a reading connection may prepare: reads, functions and the pragmas that describe the schema. Anything else
// (a write, a schema change, ATTACH and VACUUM INTO, which create files, a pragma that changes a setting) is
// refused when the statement is prepared, before it can touch a file.
int autoriserLecture(void*, int action, const char* argument1, const char* argument2, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_PRAGMA: {
        if (!argument2)
            return SQLITE_OK;
        static const char* const kDescriptions[] = {"table_info", "table_xinfo", "index_list",
                                                    "index_info", "index_xinfo", "foreign_key_list"};
        for (const char* p : kDescriptions) {
            if (sqlite3_stricmp(argument1, p) == 0)
                return SQLITE_OK;
        }
        return SQLITE_DENY;
    }
    default:
        return SQLITE_DENY;
    }
}

// The errno value the engine kept of the last system call that failed on that connection (a read or a write of its
// files), 0 when it has none.
int erreurSysteme(const QSqlDriver* pilote)
{
    sqlite3* base = poigneeDe(pilote);
    return base ? sqlite3_system_errno(base) : 0;
}

void installerLectureSeule(const QSqlDatabase& db)
{
    if (sqlite3* base = poigneeDe(db.driver()))
        sqlite3_set_authorizer(base, &autoriserLecture, nullptr);
}

// SQLite writes the journal back into the file once it holds this many pages (its own default), but never makes
// the journal file smaller: after a large transaction (an import, a compaction) the file would keep that size
// until the program ends. After such a commit the journal is written back and cut to nothing when no connection
// is reading it; a reader is never waited for, and the journal is then written back as far as it allows, as
// SQLite does by itself.
constexpr int kPagesPointDeControle = 1000;

int apresValidation(void*, sqlite3* db, const char* base, int pages)
{
    if (pages < kPagesPointDeControle)
        return SQLITE_OK;
    int attente = 0;
    sqlite3_exec(
        db, "PRAGMA busy_timeout",
        [](void* resultat, int, char** valeurs, char**) {
            *static_cast<int*>(resultat) = valeurs[0] ? std::atoi(valeurs[0]) : 0;
            return 0;
        },
        &attente, nullptr);
    sqlite3_busy_timeout(db, 0);
    if (sqlite3_wal_checkpoint_v2(db, base, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, base, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_busy_timeout(db, attente);
    return SQLITE_OK;
}

void installerPointDeControle(const QSqlDatabase& db)
{
    if (sqlite3* base = poigneeDe(db.driver()))
        sqlite3_wal_hook(base, &apresValidation, nullptr);
}

} // namespace

namespace Base {

sqlite3* Connexion::poignee() const
{
    sqlite3* base = poigneeDe(db().driver());
    if (!base)
        throw Erreur(kOuvertureImpossible, QStringLiteral("Base de données inaccessible : %1").arg(m_chemin));
    return base;
}

QString chaineConnexion(const QString& chemin)
{
    return QStringLiteral("Data Source=") + chemin;
}

QString cheminDe(const QString& chaine)
{
    const QString cle = QStringLiteral("Data Source=");
    const qsizetype i = chaine.indexOf(cle, 0, Qt::CaseInsensitive);
    if (i < 0)
        return chaine.trimmed();
    // The path is the rest of the string: a folder or file name may hold ";".
    return chaine.mid(i + cle.size()).trimmed();
}

QString identifiant(const QString& nom)
{
    QString n = nom;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString motifLitteral(const QString& texte)
{
    QString r;
    r.reserve(texte.size());
    for (const QChar c : texte) {
        if (c == u'\\' || c == u'%' || c == u'_')
            r += u'\\';
        r += c;
    }
    return r;
}

void creerFichierBase(const QString& chemin)
{
    if (QFileInfo::exists(chemin))
        throw Erreur(QStringLiteral("Le fichier existe déjà : %1").arg(chemin));
    sqlite3* db = nullptr;
    const QByteArray c = QFile::encodeName(chemin);
    const int rc = sqlite3_open_v2(c.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw Erreur(rc, QStringLiteral("Impossible de créer la base %1 :\r\n%2")
                             .arg(chemin, TextesErreurs::descriptionBase(rc, QString::fromUtf8(sqlite3_errstr(rc)))));
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Connexion::Connexion(const QString& chaineOuChemin, Acces acces)
    : m_nom(nouveauNom()), m_chemin(cheminDe(chaineOuChemin)), m_acces(acces)
{
    const QFileInfo info(m_chemin);
    if (m_chemin.isEmpty() || !info.isFile())
        throw Erreur(kOuvertureImpossible, QStringLiteral("Base de données introuvable : %1").arg(m_chemin));
    if (info.size() == 0)
        throw pasUneBase(m_chemin);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nom);
        const bool lecture = acces == Acces::Lecture;
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           (lecture ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(lecture
                                 ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                 : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        QString echec;
        bool etranger = false;
        if (!db.open()) {
            echec = TextesErreurs::descriptionBase(db.lastError().nativeErrorCode().toInt(), db.lastError().text());
        } else {
            QSqlQuery q(db);
            // Reading the schema is the first read of the file: another format fails here, before anything is
            // written.
            if (!q.exec(QStringLiteral("PRAGMA schema_version"))) {
                echec = TextesErreurs::descriptionBase(q.lastError().nativeErrorCode().toInt(), q.lastError().text(),
                                                       erreurSysteme(db.driver()));
                etranger = q.lastError().nativeErrorCode().toInt() == SQLITE_NOTADB;
            } else if (lecture) {
                // A reading connection leaves the journal mode as the file has it: changing it is a write.
                if (!q.exec(QStringLiteral("PRAGMA query_only=1")) || !q.exec(QStringLiteral("PRAGMA query_only")) ||
                    !q.next() || q.value(0).toInt() != 1)
                    echec = QStringLiteral("lecture seule impossible");
            } else {
                q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            }
            q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        }
        if (!echec.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_nom);
            if (etranger)
                throw pasUneBase(m_chemin);
            // A disk without room for the shared memory: the files SQLite made for it go rather than stay.
            (void)rangerJournaux(info.absoluteFilePath());
            throw Erreur(kOuvertureImpossible,
                         QStringLiteral("Impossible d'ouvrir la base %1 :\r\n%2").arg(m_chemin, echec));
        }
        installerLike(db);
        installerFonctions(db);
        if (lecture)
            installerLectureSeule(db);
        else
            installerPointDeControle(db);
    }
    BasesOuvertes::debut(m_nom, info.canonicalFilePath());
}

Connexion::~Connexion()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_nom, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nom);
    const QString fichier = BasesOuvertes::fin(m_nom);
    // A reading connection cannot write the journal back into the file: when the last connection of the process on
    // a file is one, the journal files would stay beside it after it closes.
    if (!fichier.isEmpty() && m_acces == Acces::Lecture)
        (void)rangerJournaux(fichier);
}

QSqlQuery Connexion::executer(const QString& sql, std::initializer_list<QVariant> valeurs) const
{
    return executer(sql, QVariantList(valeurs));
}

QSqlQuery Connexion::executer(const QString& sql, const QVariantList& valeurs) const
{
    Requete r(*this, sql);
    r.executer(valeurs);
    return std::move(r).requete();
}

QVariant Connexion::valeur(const QString& sql, std::initializer_list<QVariant> valeurs) const
{
    QSqlQuery q = executer(sql, valeurs);
    return q.next() ? q.value(0) : QVariant();
}

namespace {

[[noreturn]] void echecBase(const QSqlError& e, const QSqlDriver* pilote)
{
    bool ok = false;
    int n = e.nativeErrorCode().toInt(&ok);
    // The driver gives no code for a transaction that cannot begin or end (a commit on a full disk): the
    // connection's own is the statement's that failed.
    if (!ok) {
        sqlite3* base = poigneeDe(pilote);
        n = base ? sqlite3_errcode(base) : SQLITE_OK;
        ok = n != SQLITE_OK;
    }
    throw Erreur(ok ? n : -1, TextesErreurs::descriptionBase(ok ? n : -1, e.text(), erreurSysteme(pilote)));
}

} // namespace

Transaction::Transaction(const Connexion& c) : m_db(c.db())
{
    if (!m_db.transaction())
        echecBase(m_db.lastError(), m_db.driver());
    m_ouverte = true;
}

Transaction::~Transaction()
{
    if (m_ouverte)
        m_db.rollback();
}

void Transaction::valider()
{
    if (!m_db.commit())
        echecBase(m_db.lastError(), m_db.driver());
    m_ouverte = false;
}

bool Transaction::annuler()
{
    if (!m_ouverte)
        return true;
    m_ouverte = false;
    return m_db.rollback();
}

void echec(const QSqlQuery& q)
{
    echecBase(q.lastError(), q.driver());
}

Requete::Requete(const Connexion& c, const QString& sql, Parcours parcours) : m_q(c.db())
{
    m_q.setForwardOnly(parcours == Parcours::Avant);
    if (!m_q.prepare(sql))
        echec(m_q);
}

Requete& Requete::lier(int position, const QVariant& valeur)
{
    m_q.bindValue(position, valeur);
    return *this;
}

Requete& Requete::lier(const QString& nom, const QVariant& valeur)
{
    m_q.bindValue(nom, valeur);
    return *this;
}

void Requete::executer(const QVariantList& valeurs)
{
    for (qsizetype i = 0; i < valeurs.size(); ++i)
        m_q.bindValue(static_cast<int>(i), valeurs.at(i));
    if (!m_q.exec())
        echec(m_q);
}

bool Requete::suivant()
{
    if (m_q.next())
        return true;
    if (m_q.lastError().isValid())
        echec(m_q);
    return false;
}

} // namespace Base
