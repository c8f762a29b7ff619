#include "Base.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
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
