#pragma once

// Damage done to a database file on purpose, as a disk or a crash does it, for the tests of the repair.

#include "Base.h"

#include <QFile>
#include <QTest>

// Replaces, inside the first page of the index, the first occurrence of a text by another of the same length:
// the index then disagrees with its table. Every connection to the file must be closed (its journal written
// back into the file).
inline void endommagerIndex(const QString& chemin, const QString& index, const QByteArray& avant,
                            const QByteArray& apres)
{
    QCOMPARE(avant.size(), apres.size());
    qint64 page = 0;
    qint64 taille = 0;
    {
        const Base::Connexion c(chemin);
        page = c.valeur(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {index}).toLongLong();
        taille = c.valeur(QStringLiteral("PRAGMA page_size")).toLongLong();
        c.executer(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QVERIFY(page > 0);
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((page - 1) * taille));
    QByteArray octets = f.read(taille);
    const qsizetype i = octets.indexOf(avant);
    QVERIFY2(i >= 0, "texte absent de la page de l'index");
    octets.replace(i, avant.size(), apres);
    QVERIFY(f.seek((page - 1) * taille));
    QCOMPARE(f.write(octets), taille);
}

// Gives the file's header a page size no database has: the engine refuses to read any page of it, though the
// file still begins as a database does.
inline void endommagerEntete(const QString& chemin)
{
    {
        const Base::Connexion c(chemin);
        c.executer(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(16));
    QCOMPARE(f.write(QByteArray("\x00\x03", 2)), qint64(2));
}
