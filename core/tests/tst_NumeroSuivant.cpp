/*
 * Compares NumeroSuivant::lire through a column's index with the same function given a plain
 * SELECT of that column, for three columns, many sets of stored texts and each Autres policy.
 * Further tests check several things: that the index key sorts each BMP character into blank,
 * number or other exactly as QString::trimmed and TexteDecimal::estNumerique do; that
 * Schema::creerIndex remakes indexes built with an older key; and that every read in
 * NumeroSuivant::lectures searches the index with no table scan or sort. Each check builds its own
 * database with DossierProgramme, calling creerBase before ouvrirBase.
 */
#include "DossierProgramme.h"

#include "Base.h"
#include "NumeroSuivant.h"
#include "Schema.h"
#include "TexteDecimal.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Marks a NULL in the text lists; remplir binds it as SQL NULL instead of storing these
// characters.
const QString kNul = QStringLiteral("<nul>");

// The columns, their index and how each reading of them takes texts that are not numbers.
struct Cas
{
    NumeroSuivant::Colonne colonne;
    // Name of the SQL index on the column, looked for in query plans and dropped and made again in
    // ancienIndexRefait.
    const char* index;
};

// The three columns read, each paired with the index that must serve it.
const Cas kColonnes[] = {{NumeroSuivant::kIdSejour, "SEJOUR_IdSejour_Numero"},
                         {NumeroSuivant::kNumAdminSejour, "SEJOUR_NumAdminSejour_Numero"},
                         {NumeroSuivant::kIdPat, "PATIENT_IdPat_Numero"}};

} // namespace

// The number a new stay or patient is given, read from the end of an index: the same as a pass over every stored
// text, whatever they hold, and read without a pass over the table.
class TestNumeroSuivant : public QObject
{
    Q_OBJECT

    // The texts as the column of the case holds them, one row each.
    static void remplir(const DossierProgramme& p, const NumeroSuivant::Colonne& colonne, const QStringList& textes)
    {
        // Row counter that gives each SEJOUR row its own IdSejour (S1, S2 and so on) when the
        // texts go into NumAdminSejour.
        int i = 0;
        for (const QString& t : textes) {
            // A null variant of string type binds as SQL NULL.
            const QVariant v = t == kNul ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
            ++i;
            // The other columns get fixed values, so only the tested column differs between rows.
            if (qstrcmp(colonne.table, "PATIENT") == 0)
                p.cx->executer(QStringLiteral("INSERT INTO PATIENT (IdPat, Nom, Sexe, Archiver) VALUES (?, 'N', 1, 0)"),
                               {v});
            else if (qstrcmp(colonne.colonne, "IdSejour") == 0)
                p.cx->executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv) VALUES (?, 'P', 1)"),
                               {v});
            else
                p.cx->executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, NumAdminSejour) "
                                              "VALUES (?, 'P', 1, ?)"),
                               {QStringLiteral("S%1").arg(i), v});
        }
    }

private Q_SLOTS:
    void memesNumeros_data()
    {
        // Each row lists the texts stored in the column and the most digits a number may have.
        QTest::addColumn<QStringList>("textes");
        QTest::addColumn<int>("chiffresMax");
        QTest::newRow("vide") << QStringList() << 7;
        QTest::newRow("nombres") << QStringList{"9", "12", "3", "10"} << 7;
        // To match the full read, the index must look past spaces and leading zeros, as in 0099
        // and 000.
        QTest::newRow("blancs_et_zeros") << QStringList{"   12", "0099", "13 ", "000"} << 7;
        QTest::newRow("zero_seul") << QStringList{"0", "000"} << 7;
        QTest::newRow("un_nom") << QStringList{"ABC", "12", "1A2"} << 7;
        QTest::newRow("un_blanc") << QStringList{"     ", "5"} << 7;
        QTest::newRow("un_nul") << QStringList{kNul, "5"} << 7;
        // The largest seven-digit number, right at the limit set by chiffresMax 7.
        QTest::newRow("maximum_sept") << QStringList{"9999999", "12"} << 7;
        // Twenty-digit texts, beyond a signed 64-bit integer, with kChiffresMax as the limit.
        QTest::newRow("vingt_chiffres") << QStringList{"12345678901234567890", "99999999999999999998", "7"}
                                        << TexteDecimal::kChiffresMax;
        QTest::newRow("vingt_neuf") << QStringList{"99999999999999999999"} << TexteDecimal::kChiffresMax;
        // Text order would put 900 above 1000; the reads must agree on 1000, and 0999 counts as
        // 999 once its leading zero goes.
        QTest::newRow("plus_long_plus_grand") << QStringList{"900", "1000", "0999"} << 7;
        // Blank to a pass over the texts (QString::trimmed) is blank to the index too.
        QTest::newRow("tabulation") << QStringList{"\t", "5"} << 7;
        QTest::newRow("fins_de_ligne") << QStringList{"\r", "\n", " \r\n ", "5"} << 7;
        QTest::newRow("espace_insecable")
            << QStringList{QStringLiteral("\u00a0"), QStringLiteral(" \u00a0\t"), "5"} << 7;
        QTest::newRow("blancs_autour_d_un_nombre")
            << QStringList{"\t12", "12\r\n", QStringLiteral("\u00a012"), "5"} << 7;
    }
    void memesNumeros()
    {
        QFETCH(QStringList, textes);
        QFETCH(int, chiffresMax);
        using NumeroSuivant::Autres;
        // A new database for each column, so rows stored for one case never meet another's.
        for (const Cas& cas : kColonnes) {
            // A stay number or patient identifier is never null.
            if (textes.contains(kNul) && qstrcmp(cas.colonne.colonne, "NumAdminSejour") != 0)
                continue;
            DossierProgramme p;
            p.creerBase();
            p.ouvrirBase();
            remplir(p, cas.colonne, textes);
            // The reference read: lire given plain SQL goes over every text the query returns.
            const QString pleine = QStringLiteral("SELECT %1 FROM %2")
                                       .arg(QLatin1String(cas.colonne.colonne), QLatin1String(cas.colonne.table));
            // Index and full reads must agree on both state and number under each of the three
            // policies for texts that are not numbers.
            for (const Autres autres : {Autres::Ignores, Autres::BlancsIgnores, Autres::Inconnu}) {
                const NumeroSuivant::Resultat index = NumeroSuivant::lire(*p.cx, cas.colonne, chiffresMax, autres);
                const NumeroSuivant::Resultat lu = NumeroSuivant::lire(*p.cx, pleine, chiffresMax, autres);
                const QString cas1 = QStringLiteral("%1, autres %2").arg(pleine).arg(static_cast<int>(autres));
                QVERIFY2(index.etat == lu.etat, qPrintable(cas1));
                QVERIFY2(index.numero == lu.numero,
                         qPrintable(cas1 + u' ' + index.numero + QStringLiteral(" / ") + lu.numero));
            }
        }
    }

    // Every character QString::trimmed() takes away, alone or with spaces, makes a blank key; any other a key of a
    // text that is not a number.
    void blancsDeLaLecture()
    {
        DossierProgramme p;
        p.creerBase();
        p.ouvrirBase();
        p.cx->executer(QStringLiteral("CREATE TABLE T (Texte TEXT)"));
        {
            Base::Transaction t(*p.cx);
            Base::Requete inserer(*p.cx, QStringLiteral("INSERT INTO T VALUES (?)"));
            for (char32_t u = 1; u <= 0xFFFF; ++u) {
                // The space is skipped as c but still leads every second row.
                if (QChar::isSurrogate(u) || u == u' ')
                    continue;
                const QString c(QChar(static_cast<char16_t>(u)));
                inserer.executer({c});
                // Each character is stored alone and as a space followed by it twice.
                inserer.executer({QStringLiteral(" ") + c + c});
            }
            t.valider();
        }
        // Per the expected value below, the key's first character is 0 for blank, 1 for a number
        // and 2 for anything else.
        Base::Requete q(*p.cx, QStringLiteral("SELECT Texte, " NUMERO_SUIVANT_CLE("Texte") " FROM T"));
        q.executer();
        int blancs = 0;
        while (q.suivant()) {
            const QString texte = q.valeur(0).toString();
            const QChar attendu = texte.trimmed().isEmpty() ? u'0' : TexteDecimal::estNumerique(texte) ? u'1' : u'2';
            QVERIFY2(q.valeur(1).toString().front() == attendu,
                     qPrintable(QString::number(texte.back().unicode(), 16)));
            blancs += attendu == u'0' ? 1 : 0;
        }
        // Each blank character counts twice, so at least 20 distinct blank characters must be
        // found; this keeps the test from passing with a key that finds almost none.
        QVERIFY(blancs >= 2 * 20);
    }

    // A database whose number indexes an earlier version made with another key has them made again at start:
    // the reads go through them and give what the full read gives.
    void ancienIndexRefait()
    {
        DossierProgramme p;
        p.creerBase();
        p.ouvrirBase();
        // The key of the earlier version is 0 for blank and 2 when any non-digit remains.
        // Otherwise it is 1, then the length on three digits, then the digits without leading
        // zeros, so 0099 gives 100299. SQLite's trim removes spaces only, so a lone no-break space
        // falls under 2 here.
        const auto ancienneCle = [](const char* c) {
            return QStringLiteral("CASE WHEN trim(coalesce(%1, '')) = '' THEN '0' WHEN trim(%1) GLOB '*[^0-9]*' THEN "
                                  "'2' ELSE '1' || printf('%03d', length(ltrim(trim(%1), '0'))) || ltrim(trim(%1), "
                                  "'0') END")
                .arg(QLatin1String(c));
        };
        for (const Cas& cas : kColonnes) {
            // Each current index is dropped and made again under its own name with the old key.
            p.cx->executer(QStringLiteral("DROP INDEX ") + QLatin1String(cas.index));
            p.cx->executer(
                QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(QLatin1String(cas.index), QLatin1String(cas.colonne.table), ancienneCle(cas.colonne.colonne)));
        }
        // A no-break space is blank to the current reading but a non-number to the old key.
        remplir(p, NumeroSuivant::kNumAdminSejour, {QStringLiteral("\u00a0"), "41"});
        // The connection is closed before Schema::creerIndex works on the database, then opened
        // again.
        p.cx.reset();
        Schema::creerIndex(p.chaine());
        p.ouvrirBase();
        for (const Cas& cas : kColonnes) {
            const NumeroSuivant::Lectures l = NumeroSuivant::lectures(cas.colonne);
            // SQLite uses an expression index only when the query's expression matches it, so
            // finding the index name in the plan of plusGrand shows the index now holds the
            // current key.
            QSqlQuery q = p.cx->executer(QStringLiteral("EXPLAIN QUERY PLAN ") + l.plusGrand);
            QVERIFY(q.next());
            QVERIFY2(q.value(3).toString().contains(QLatin1String(cas.index)), qPrintable(q.value(3).toString()));
        }
        // The blank is ignored, and 41 plus one gives 42.
        const NumeroSuivant::Resultat r = NumeroSuivant::lire(
            *p.cx, NumeroSuivant::kNumAdminSejour, TexteDecimal::kChiffresMax, NumeroSuivant::Autres::BlancsIgnores);
        QVERIFY(r.etat == NumeroSuivant::Resultat::Etat::Trouve);
        QCOMPARE(r.numero, QStringLiteral("42"));
    }

    // Each read is a search of the column's index, never a pass over the table nor a sort.
    void parIndex()
    {
        DossierProgramme p;
        p.creerBase();
        p.ouvrirBase();
        for (const Cas& cas : kColonnes) {
            const NumeroSuivant::Lectures l = NumeroSuivant::lectures(cas.colonne);
            for (const QString& sql : {l.autres, l.blancs, l.plusGrand}) {
                // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; all rows are joined so
                // that nested steps are checked too.
                QSqlQuery q = p.cx->executer(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
                QStringList plan;
                while (q.next())
                    plan << q.value(3).toString();
                const QString texte = plan.join(QStringLiteral(" | "));
                const QString table = QLatin1String(cas.colonne.table);
                QVERIFY2(
                    texte.contains(QRegularExpression(
                        QStringLiteral("SEARCH %1 USING (COVERING )?INDEX %2 ").arg(table, QLatin1String(cas.index)))),
                    qPrintable(texte));
                // In SQLite plans, SCAN of the table means a full pass and TEMP B-TREE means a
                // sort.
                QVERIFY2(!texte.contains(QStringLiteral("SCAN ") + table) &&
                             !texte.contains(QStringLiteral("TEMP B-TREE")),
                         qPrintable(texte));
            }
        }
    }
};

// Runs the tests without a GUI application; the moc include is needed for the Q_OBJECT class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestNumeroSuivant)
#include "tst_NumeroSuivant.moc"
