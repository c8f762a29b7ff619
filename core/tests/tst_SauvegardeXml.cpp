/*
 * Tests SauvegardeXml, which turns a table name, a record giving the columns and a list of records
 * into an XML backup (document), and writes that backup to a file (ecrire). A small reader,
 * relire, walks the produced XML and rebuilds the table name, the column names and each row's
 * values, decoding base64 values and nul markers, so each test compares what comes back with what
 * went in. The file tests check that ecrire refuses an existing file or a missing folder with
 * distinct error numbers and leaves no file of its own behind.
 */
#include "Erreur.h"
#include "SauvegardeXml.h"

#include "OutilsTest.h"

#include <QDir>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The column names of the schema part and the rows of the data part, as a reader gets them back: a value
// in base64 decoded, a null as a null QString.
struct Lu
{
    QString table;
    QStringList colonnes;
    // One list per ligne element, and in it one string per valeur element, in document order.
    QList<QStringList> lignes;
};

// Reads element by element and looks only at the sauvegarde, colonne, ligne and valeur start
// elements; any other element is skipped.
Lu relire(const QByteArray& octets)
{
    Lu lu;
    QXmlStreamReader x(octets);
    QString encodage;
    // Taken again from each valeur's attributes, so one null value never carries over to the next.
    bool nul = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("sauvegarde"))
                lu.table = x.attributes().value(QLatin1String("table")).toString();
            else if (x.name() == QLatin1String("colonne"))
                lu.colonnes << x.attributes().value(QLatin1String("nom")).toString();
            else if (x.name() == QLatin1String("ligne"))
                lu.lignes << QStringList();
            else if (x.name() == QLatin1String("valeur")) {
                encodage = x.attributes().value(QLatin1String("encodage")).toString();
                nul = x.attributes().value(QLatin1String("nul")) == QLatin1String("1");
                // A null text is turned into an empty one, so only nul="1" gives a null string;
                // valeursRelues checks both cases with isNull.
                QString t = x.readElementText();
                if (t.isNull())
                    t = QLatin1String("");
                // Base64 text is plain ASCII, so toLatin1 loses nothing; the decoded bytes are
                // read as UTF-8.
                if (encodage == QLatin1String("base64"))
                    t = QString::fromUtf8(QByteArray::fromBase64(t.toLatin1()));
                lu.lignes.last() << (nul ? QString() : t);
            }
        }
    }
    // A parse error is only warned; the part read so far is returned and the comparisons then
    // fail.
    if (x.hasError())
        qWarning() << x.errorString();
    return lu;
}

// noms and valeurs pair by index and must have the same length; each field takes its type from its
// value's metatype.
QSqlRecord enregistrement(const QStringList& noms, const QVariantList& valeurs)
{
    QSqlRecord r;
    for (int i = 0; i < noms.size(); ++i) {
        // A null QVariant of QString type keeps the String type, so the field is a null text
        // rather than an invalid field.
        QSqlField f(noms.at(i), valeurs.at(i).metaType());
        f.setValue(valeurs.at(i));
        r.append(f);
    }
    return r;
}

} // namespace

class TestSauvegardeXml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Column names and every value come back as they were: padded, null, accented, with line breaks or a
    // character XML cannot hold as text.
    void valeursRelues()
    {
        // The first row has trailing padding, XML special characters, a null, an integer and CR LF
        // and tab. The second has BEL (0x07), which XML 1.0 cannot hold as text, and an empty
        // string that must not come back null.
        const QStringList noms{"IdPat", "Nom", "Prenom", "Sexe", "Opt"};
        const QList<QSqlRecord> lignes{
            enregistrement(noms, {QStringLiteral("12                  "), QStringLiteral("  Zoé <&> \"x\""),
                                  QVariant(QMetaType::fromType<QString>()), 2, QStringLiteral("a\r\nb\tc")}),
            enregistrement(
                noms, {QStringLiteral("13"), QStringLiteral("bip\x07"), QStringLiteral("Ève"), 1, QStringLiteral("")}),
        };
        // The first record also serves as the column list.
        const QByteArray octets = SauvegardeXml::document(QStringLiteral("PATIENT"), lignes.first(), lignes);
        QVERIFY(octets.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const Lu lu = relire(octets);
        QCOMPARE(lu.table, QStringLiteral("PATIENT"));
        QCOMPARE(lu.colonnes, noms);
        QCOMPARE(lu.lignes.size(), 2);
        // The integer 2 comes back as the text "2".
        QCOMPARE(lu.lignes[0], (QStringList{"12                  ", "  Zoé <&> \"x\"", QString(), "2", "a\r\nb\tc"}));
        QVERIFY(lu.lignes[0][2].isNull());
        QCOMPARE(lu.lignes[1], (QStringList{"13", "bip\x07", "Ève", "1", ""}));
        QVERIFY(!lu.lignes[1][4].isNull());
    }

    // A backup never replaces a file, and a backup that cannot be written leaves nothing behind.
    void fichierRefuse_data()
    {
        QTest::addColumn<bool>("existant");
        QTest::addColumn<bool>("dossierAbsent");
        QTest::addColumn<int>("numero");
        // An existing file gives kFichierExistant; a missing subfolder gives kEcritureImpossible.
        QTest::newRow("fichier_deja_la") << true << false << SauvegardeXml::kFichierExistant;
        QTest::newRow("dossier_absent") << false << true << SauvegardeXml::kEcritureImpossible;
    }
    void fichierRefuse()
    {
        QFETCH(bool, existant);
        QFETCH(bool, dossierAbsent);
        QFETCH(int, numero);
        QTemporaryDir d;
        // The Sauver subfolder is never created, so the path cannot be written.
        const QString dossier = dossierAbsent ? d.filePath(QStringLiteral("Sauver")) : d.path();
        const QString chemin = dossier + QStringLiteral("/01022006_101010.xml");
        if (existant)
            QVERIFY(OutilsTest::ecrireOctets(chemin, "ancien"));
        const QSqlRecord r = enregistrement({"IdPat"}, {QStringLiteral("1")});
        try {
            SauvegardeXml::ecrire(chemin, QStringLiteral("PATIENT"), r, {r});
            QFAIL("sauvegarde écrite");
        } catch (const Erreur& e) {
            QCOMPARE(e.numero(), numero);
        }
        if (existant)
            QCOMPARE(OutilsTest::lireOctets(chemin), QByteArray("ancien"));
        // Only the old file stays when there was one; when the subfolder is missing, the temporary
        // folder holds no file at all.
        QCOMPARE(QDir(d.path()).entryList(QDir::Files).size(), existant ? 1 : 0);
    }

    void fichierEcrit()
    {
        QTemporaryDir d;
        const QString chemin = d.filePath(QStringLiteral("sauvegarde.xml"));
        const QSqlRecord r = enregistrement({"IdPat", "Nom"}, {QStringLiteral("7"), QStringLiteral("Noël")});
        SauvegardeXml::ecrire(chemin, QStringLiteral("PATIENT"), r, {r});
        // Only the target file is there, with no other file left beside it.
        QCOMPARE(QDir(d.path()).entryList(QDir::Files), QStringList{"sauvegarde.xml"});
        QCOMPARE(relire(OutilsTest::lireOctets(chemin)).lignes, (QList<QStringList>{{"7", "Noël"}}));
    }
};

QTEST_APPLESS_MAIN(TestSauvegardeXml)
#include "tst_SauvegardeXml.moc"
