/*
 * Tests the deletion of a week's stored summaries and the carrying of a corrected activity type to
 * later weeks. A Mouvement fixture builds one patient, stay and movement with five weekly
 * summaries and fixes the clock. Most tests drive Class1 or ResumesStockes through an
 * InterlocuteurTest, which records messages and questions and hands back queued answers. Backups
 * are read back from their XML by lireSauvegarde and compared, column by column, with rows read
 * straight from the RHS table by lignesStockees; both readers write a null as "<null>". The fixed
 * clock names each backup file, so a test that deletes twice moves the clock between the calls.
 */
#include "LignesTest.h"

#include "Class1.h"
#include "LignesImport.h"
#include "ResumesStockes.h"
#include "SauvegardeXml.h"

#include <QDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace LignesTest;

namespace {

using Ligne = QMap<QString, QString>;

// The rows of a backup, each column by name.
QList<Ligne> lireSauvegarde(const QString& chemin)
{
    QFile f(chemin);
    // A file that cannot be opened gives an empty list, which fails any comparison with expected
    // rows.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader x(&f);
    QList<Ligne> lignes;
    while (!x.atEnd()) {
        x.readNext();
        // Only start elements matter; text and end tags are skipped, and readElementText below
        // consumes a value's text itself.
        if (!x.isStartElement())
            continue;
        // Each "ligne" element opens a new row, and the "valeur" elements after it fill that row
        // by column name.
        if (x.name() == QLatin1String("ligne")) {
            lignes.append(Ligne());
        } else if (x.name() == QLatin1String("valeur")) {
            const QString colonne = x.attributes().value(QLatin1String("colonne")).toString();
            // The text is read even for a null column so the reader moves past the element; the
            // null is kept as "<null>" so it matches lignesStockees' marker rather than an empty
            // string.
            const bool nul = x.attributes().value(QLatin1String("nul")) == QLatin1String("1");
            const QString texte = x.readElementText();
            lignes.last().insert(colonne, nul ? QStringLiteral("<null>") : texte);
        }
    }
    return lignes;
}

// The summaries of the movement in that week, as stored.
QList<Ligne> lignesStockees(const Programme& p, const QString& idMvt, const QString& numSem)
{
    QList<Ligne> lignes;
    QSqlQuery q = p.cx->executer(QStringLiteral("SELECT * FROM RHS WHERE IdMvt = ? AND NumSem = ? ORDER BY IdRhs"),
                                 {idMvt, numSem});
    while (q.next()) {
        Ligne l;
        for (int i = 0; i < q.record().count(); ++i)
            l.insert(q.record().fieldName(i), q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        lignes << l;
    }
    return lignes;
}

// A movement with summaries of weeks 40 of 2007, 10, 11, 12 of 2008 and 02 of 2009, all of type 5, and the clock
// set.
struct Mouvement : Programme
{
    QString mvt;

    Mouvement()
    {
        patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                QStringLiteral("75001"), 0);
        sejourDe(QStringLiteral("P001"), 12, 5, QStringLiteral("ADM12"));
        mvt = mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                        QStringLiteral(" "), QString(), QString(), QString());
        // Weeks are written WWYYYY, so these five span 2007, 2008 and 2009, which typeActivite
        // uses to check that only later weeks of the same year change.
        for (const char* semaine : {"402007", "102008", "112008", "122008", "022009"}) {
            resume(mvt, QLatin1String(semaine), QStringLiteral("1111100"), QStringLiteral("01"), QStringLiteral("123"),
                   QStringLiteral("00"));
        }
        // No WHERE clause: all five summaries get type 5, the fixed value every expected type list
        // in typeActivite starts from.
        cx->executer(QStringLiteral("UPDATE RHS SET TypeActiv = '5', Dependance = 223322, Diag20 = 'R13     '"));
        // With this moment the backup is named suppr_sauv_05032024_140709.xml, the name the tests
        // open.
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
        Environnement::definirMaintenant([moment] { return moment; });
    }
    // Clears the fixed clock so later tests are not held at this moment.
    ~Mouvement() { Environnement::definirMaintenant({}); }

    [[nodiscard]] QString sauvegarde(const char* nom) const { return temp() + QLatin1Char('/') + QLatin1String(nom); }
};

} // namespace

class TestResumesStockes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each deletion keeps its own backup of the week's summaries with every column, then deletes and says so.
    void deuxSuppressions()
    {
        Mouvement p;
        const QList<Ligne> semaine10 = lignesStockees(p, p.mvt, QStringLiteral("102008"));
        const QList<Ligne> semaine11 = lignesStockees(p, p.mvt, QStringLiteral("112008"));
        QCOMPARE(semaine10.size(), 1);
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        int iOK = -1;
        // The key is the week 102008 followed by the presence days 1111100, split as decouperCle
        // shows.
        service.Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1020081111100"), iOK);
        QCOMPARE(iOK, 1);
        // Moving the clock one second gives the second deletion its own backup, ending in 140710,
        // instead of a clash with the first.
        Environnement::definirMaintenant([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)); });
        service.Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1120081111100"), iOK);
        QCOMPARE(iOK, 1);
        QCOMPARE(i.messages.size(), size_t(2));
        for (const auto& m : i.messages) {
            QCOMPARE(m.texte, QStringLiteral("Suppression terminée."));
            QCOMPARE(m.titre, QStringLiteral("Information"));
            QCOMPARE(m.icone, Icone::Information);
        }
        QCOMPARE(lireSauvegarde(p.sauvegarde("suppr_sauv_05032024_140709.xml")), semaine10);
        QCOMPARE(lireSauvegarde(p.sauvegarde("suppr_sauv_05032024_140710.xml")), semaine11);
        // Fifty columns per row: the backup must carry every column of the deleted summary, not a
        // subset.
        QCOMPARE(semaine10[0].size(), 50);
        // Only weeks 10 and 11 of 2008 are gone; the other three summaries of the movement remain.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem FROM RHS ORDER BY IdRhs")),
                 QStringList({"402007", "122008", "022009"}));
    }

    // A second deletion within the same second would replace the first backup: it is refused, nothing deleted.
    void memeSeconde()
    {
        Mouvement p;
        InterlocuteurTest i;
        ResumesStockes service(p.chaine(), i);
        int iOK = -1;
        service.Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1020081111100"), iOK);
        QCOMPARE(iOK, 1);
        // The first backup's bytes are kept to show the refused second deletion leaves that file
        // unchanged.
        const QByteArray premiere = OutilsTest::lireOctets(p.sauvegarde("suppr_sauv_05032024_140709.xml"));
        service.Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1120081111100"), iOK);
        QCOMPARE(iOK, 0);
        QCOMPARE(i.messages.size(), size_t(2));
        // The error text's first line, before CR LF, is the number kFichierExistant.
        QCOMPARE(i.messages[1].texte.section(QStringLiteral("\r\n"), 0, 0),
                 QString::number(SauvegardeXml::kFichierExistant));
        QCOMPARE(i.messages[1].titre, QStringLiteral("Erreur"));
        QCOMPARE(i.messages[1].icone, Icone::Exclamation);
        QCOMPARE(OutilsTest::lireOctets(p.sauvegarde("suppr_sauv_05032024_140709.xml")), premiere);
        // Week 11 of 2008 is still stored, so the refused call deleted nothing.
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS WHERE NumSem = '112008'")), qint64(1));
    }

    // A key whose presence days match no summary deletes nothing and says so; the week's row is in the backup.
    void masqueSansResume()
    {
        Mouvement p;
        InterlocuteurTest i;
        ResumesStockes service(p.chaine(), i);
        int iOK = -1;
        // The days 1111111 differ from the stored 1111100, so no summary matches, yet the week's
        // backup is still written, as checked below.
        service.Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1020081111111"), iOK);
        QCOMPARE(iOK, 0);
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages[0].texte, QStringLiteral("Aucun RHS ne correspond à cette clé : rien n'a été supprimé."));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(5));
        QCOMPARE(lireSauvegarde(p.sauvegarde("suppr_sauv_05032024_140709.xml")),
                 lignesStockees(p, p.mvt, QStringLiteral("102008")));
    }

    // A failure before the backup is told with its number and deletes nothing.
    void avantLaSauvegarde_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::newRow("base_absente") << "base_absente";
        QTest::newRow("dossier_travail_absent") << "dossier_travail_absent";
    }
    void avantLaSauvegarde()
    {
        QFETCH(QString, cas);
        Mouvement p;
        QString chaine = p.chaine();
        if (cas == QLatin1String("base_absente"))
            chaine = Base::chaineConnexion(p.chemin(QStringLiteral("Bd/absente.mdb")));
        else
            QVERIFY(QDir(p.temp()).removeRecursively());
        InterlocuteurTest i;
        int iOK = -1;
        ResumesStockes(chaine, i).Supprimer(QStringLiteral("P001"), p.mvt, QStringLiteral("1020081111100"), iOK);
        QCOMPARE(iOK, 0);
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
        // The text spans more than one line, as the error in memeSeconde, whose first line is the
        // number.
        QVERIFY(i.messages[0].texte.contains(QStringLiteral("\r\n")));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(5));
    }

    void decouperCle()
    {
        QString semaine, jours;
        // The thirteen-character key splits into a six-character week and seven presence days.
        ResumesStockes::DecouperCleRhs(QStringLiteral("1020081111100"), semaine, jours);
        QCOMPARE(semaine, QStringLiteral("102008"));
        QCOMPARE(jours, QStringLiteral("1111100"));
    }

    // The type of the corrected week goes to the later weeks of its year that hold another, when the user says
    // Yes; earlier weeks, other years and weeks without a type stay as they were.
    void typeActivite_data()
    {
        QTest::addColumn<QString>("semaine");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("oui");
        QTest::addColumn<bool>("question");
        QTest::addColumn<QStringList>("types");
        // Type 1 differs from the stored 5, so after Yes weeks 11 and 12 of 2008 become 1, while
        // 402007 (earlier), 022009 (other year) and the blank 132008 keep theirs.
        QTest::newRow("oui") << "102008"
                             << "1" << true << true
                             << QStringList({"402007:5", "102008:5", "112008:1", "122008:1", "022009:5"});
        QTest::newRow("non") << "102008"
                             << "1" << false << true
                             << QStringList({"402007:5", "102008:5", "112008:5", "122008:5", "022009:5"});
        // The corrected type equals the later weeks' type, so nothing is asked and nothing
        // changes.
        QTest::newRow("deja_ce_type") << "102008"
                                      << "5" << true << false
                                      << QStringList({"402007:5", "102008:5", "112008:5", "122008:5", "022009:5"});
        // Week 12 is the last typed week of 2008, since 13 has a blank type, so there is no later
        // week to ask about.
        QTest::newRow("derniere_semaine")
            << "122008"
            << "1" << true << false << QStringList({"402007:5", "102008:5", "112008:5", "122008:5", "022009:5"});
    }
    void typeActivite()
    {
        QFETCH(QString, semaine);
        QFETCH(QString, type);
        QFETCH(bool, oui);
        QFETCH(bool, question);
        QFETCH(QStringList, types);
        Mouvement p;
        // A week without a type is not one to correct.
        p.resume(p.mvt, QStringLiteral("132008"), QStringLiteral("1111100"), QStringLiteral("01"),
                 QStringLiteral("123"), QStringLiteral("00"));
        // A blank type marks the week as having none.
        p.cx->executer(QStringLiteral("UPDATE RHS SET TypeActiv = ' ' WHERE NumSem = '132008'"));
        // Week 13 was inserted after the fixture's five rows, so it comes last in IdRhs order.
        types << QStringLiteral("132008: ");
        // Table2 holds the corrected week the service reads: one row with the movement, the week
        // and the new type.
        p.cx->executer(LignesImport::creation(QStringLiteral("Table2")));
        p.cx->executer(QStringLiteral("INSERT INTO Table2 (IdMvt, NumSem, TypeActiv) VALUES (?, ?, ?)"),
                       {p.mvt, semaine, type});
        InterlocuteurTest i;
        // The queued answer is consumed only when a question is asked; in the rows without a
        // question it stays unused.
        i.reponses.push_back(oui ? Groupage::Interlocuteur::Reponse::Oui : Groupage::Interlocuteur::Reponse::Non);
        Class1 service(i);
        service.ConnAdo(p.chaine());
        service.ModifTypeActiv();
        QCOMPARE(i.questions.size(), size_t(question ? 1 : 0));
        if (question) {
            QCOMPARE(i.questions[0].texte,
                     QStringLiteral("Voulez-vous mettre à jour le type d'activité des RHS des semaines suivantes?"));
            QCOMPARE(i.questions[0].titre, QStringLiteral("Information"));
            QCOMPARE(i.questions[0].icone, Icone::Aucune);
            QCOMPARE(i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OuiNon);
        }
        // Each summary reads as "week:type" in insertion order, compared against the whole
        // expected list.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem || ':' || TypeActiv FROM RHS ORDER BY IdRhs")), types);
    }

    // Nothing saved (the line was rejected): nothing to carry over; no work table at all is a failure.
    void typeActiviteSansLigne()
    {
        Mouvement p;
        InterlocuteurTest i;
        ResumesStockes service(p.chaine(), i);
        // Without a Table2 the call throws Erreur; once an empty one exists, it returns without
        // asking anything.
        QVERIFY_THROWS_EXCEPTION(Erreur, service.ModifTypeActiv());
        p.cx->executer(LignesImport::creation(QStringLiteral("Table2")));
        service.ModifTypeActiv();
        QVERIFY(i.questions.empty());
    }
};

QTEST_GUILESS_MAIN(TestResumesStockes)
#include "tst_ResumesStockes.moc"
