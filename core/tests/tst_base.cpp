#include "Base.h"

#include <QTemporaryDir>
#include <QtTest>

class TestBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_chemin = m_dir.filePath("t.db");
        Base::creerFichierBase(m_chemin);
    }

    void like_data()
    {
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("attendu");
        QTest::newRow("accents_sans_casse") << "%hélène%"
                                            << "MARTIN HÉLÈNE" << 1;
        QTest::newRow("accent_different") << "%helene%"
                                          << "Hélène" << 0;
        QTest::newRow("debut") << "é%"
                               << "Élodie" << 1;
        QTest::newRow("debut_manque") << "l%"
                                      << "Élodie" << 0;
        QTest::newRow("souligne_un_caractere") << "d_rand"
                                               << "DURAND" << 1;
        QTest::newRow("souligne_lettre_accentuee") << "h_l%" << QString::fromUtf8("HÉLÈNE") << 1;
        QTest::newRow("souligne_pas_deux_octets") << "h__l%" << QString::fromUtf8("HÉLÈNE") << 0;
        QTest::newRow("pourcent_echappe_litteral") << "%10\\%%"
                                                   << "remise 10% ok" << 1;
        QTest::newRow("pourcent_echappe_absent") << "%10\\%%"
                                                 << "remise 10 ok" << 0;
        QTest::newRow("souligne_echappe") << "a\\_b"
                                          << "axb" << 0;
        QTest::newRow("plusieurs_pourcent") << "%a%b%c%"
                                            << "xxAyyBzzC" << 1;
        QTest::newRow("retour_arriere") << "%ab"
                                        << "aab" << 1;
        QTest::newRow("vide") << ""
                              << "" << 1;
    }

    void like()
    {
        QFETCH(QString, motif);
        QFETCH(QString, texte);
        QFETCH(int, attendu);
        const Base::Connexion c(m_chemin);
        QCOMPARE(c.valeur("SELECT ? LIKE ? ESCAPE '\\'", {texte, motif}).toInt(), attendu);
        if (!motif.contains('\\'))
            QCOMPARE(c.valeur("SELECT ? LIKE ?", {texte, motif}).toInt(), attendu);
    }

    void likeNull()
    {
        const Base::Connexion c(m_chemin);
        QVERIFY(c.valeur("SELECT NULL LIKE 'a'").isNull());
        QVERIFY_THROWS_EXCEPTION(Erreur, c.valeur("SELECT 'a' LIKE 'a' ESCAPE 'xy'"));
    }

    void fichierAbsentNonCree()
    {
        const QString absent = m_dir.filePath("absent.mdb");
        QVERIFY_THROWS_EXCEPTION(Erreur, Base::Connexion{absent});
        QVERIFY(!QFile::exists(absent));
    }

private:
    QTemporaryDir m_dir;
    QString m_chemin;
};

QTEST_GUILESS_MAIN(TestBase)
#include "tst_base.moc"
