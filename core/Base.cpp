#include "Base.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

namespace {

QString nouveauNom()
{
    static QAtomicInteger<quint64> compteur;
    return QStringLiteral("vantor_%1").arg(compteur.fetchAndAddRelaxed(1) + 1);
}

// An SQLite file begins with this text; an empty file is a database not yet written.
bool estBaseSqlite(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray tete = f.read(16);
    return tete.isEmpty() || tete == QByteArray("SQLite format 3\0", 16);
}

// LIKE that ignores case for every letter, accented ones included ("hélène" finds "HÉLÈNE"), as the old
// engine compared text; SQLite's own LIKE folds ASCII letters only.
bool correspond(QStringView motif, QStringView texte, QChar echappement)
{
    qsizetype m = 0, t = 0;
    qsizetype etoile = -1, reprise = 0;
    while (t < texte.size()) {
        if (m < motif.size()) {
            QChar c = motif[m];
            if (c == u'%') {
                etoile = ++m;
                reprise = t;
                continue;
            }
            bool litteral = false;
            if (!echappement.isNull() && c == echappement && m + 1 < motif.size()) {
                c = motif[m + 1];
                litteral = true;
            }
            if ((!litteral && c == u'_') || c == texte[t]) {
                m += litteral ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (etoile < 0)
            return false;
        m = etoile;
        t = ++reprise;
    }
    while (m < motif.size() && motif[m] == u'%')
        ++m;
    return m == motif.size();
}

QString texteDe(sqlite3_value* v)
{
    const auto* d = static_cast<const char16_t*>(sqlite3_value_text16(v));
    return d ? QString::fromUtf16(d, sqlite3_value_bytes16(v) / 2) : QString();
}

void like(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    for (int i = 0; i < n; ++i) {
        if (sqlite3_value_type(args[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    QChar echappement;
    if (n == 3) {
        const QString e = texteDe(args[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        echappement = e.front().toCaseFolded();
    }
    const QString motif = texteDe(args[0]).toCaseFolded();
    const QString texte = texteDe(args[1]).toCaseFolded();
    sqlite3_result_int(ctx, correspond(motif, texte, echappement) ? 1 : 0);
}

void installerLike(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* base = *static_cast<sqlite3* const*>(h.constData());
    if (!base)
        return;
    for (int n : {2, 3})
        sqlite3_create_function_v2(base, "like", n, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, &like, nullptr,
                                   nullptr, nullptr);
}

} // namespace

namespace Base {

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
    QString reste = chaine.mid(i + cle.size());
    const qsizetype fin = reste.indexOf(QLatin1Char(';'));
    if (fin >= 0)
        reste.truncate(fin);
    return reste.trimmed();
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
        throw Erreur(rc, QStringLiteral("Impossible de créer la base %1").arg(chemin));
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Connexion::Connexion(const QString& chaineOuChemin) : m_nom(nouveauNom()), m_chemin(cheminDe(chaineOuChemin))
{
    const QFileInfo info(m_chemin);
    if (m_chemin.isEmpty() || !info.isFile())
        throw Erreur(QStringLiteral("Base de données introuvable : %1").arg(m_chemin));
    if (!estBaseSqlite(m_chemin))
        throw Erreur(QStringLiteral("Le fichier n'est pas une base de données : %1").arg(m_chemin));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nom);
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            const QString msg = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_nom);
            throw Erreur(QStringLiteral("Impossible d'ouvrir la base %1 : %2").arg(m_chemin, msg));
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        installerLike(db);
    }
}

Connexion::~Connexion()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_nom, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nom);
}

QSqlQuery Connexion::executer(const QString& sql, std::initializer_list<QVariant> valeurs) const
{
    return executer(sql, QVariantList(valeurs));
}

QSqlQuery Connexion::executer(const QString& sql, const QVariantList& valeurs) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        echec(q);
    for (const QVariant& v : valeurs)
        q.addBindValue(v);
    if (!q.exec())
        echec(q);
    return q;
}

QVariant Connexion::valeur(const QString& sql, std::initializer_list<QVariant> valeurs) const
{
    QSqlQuery q = executer(sql, valeurs);
    return q.next() ? q.value(0) : QVariant();
}

Transaction::Transaction(const Connexion& c) : m_db(c.db())
{
    if (!m_db.transaction())
        throw Erreur(m_db.lastError().nativeErrorCode().toInt(), m_db.lastError().text());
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
        throw Erreur(m_db.lastError().nativeErrorCode().toInt(), m_db.lastError().text());
    m_ouverte = false;
}

void echec(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    throw Erreur(ok ? n : -1, e.text());
}

void executer(QSqlQuery& q)
{
    if (!q.exec())
        echec(q);
}

} // namespace Base
