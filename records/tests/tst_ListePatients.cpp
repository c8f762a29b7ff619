#include "Fixture.h"
#include "ListePatients.h"

#include "Ansi.h"
#include "Casse.h"
#include "FichierPatients.h"
#include "Fichiers.h"
#include "Schema.h"
#include "TransfertPatients.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

const char* const kColonnes[] = {"IdPat", "Nom", "Prenom", "DateN", "Sexe", "CodeGeo", "Archiver"};

// The order a list gives its rows in, as the statements of the list always ordered them, ties by rowid.
QString ordreAttendu(ListePatients::Condition::Genre genre, int tri)
{
    if (tri < 0)
        return genre == ListePatients::Condition::Genre::Recherche ? QStringLiteral("rowid")
                                                                   : QStringLiteral("Nom, Prenom, rowid");
    if (tri == ListePatients::Nom)
        return QStringLiteral("Nom, Prenom, rowid");
    if (tri == ListePatients::DateN)
        return Schema::ordreDateN() + QStringLiteral(", rowid");
    return QLatin1String(kColonnes[tri]) + QStringLiteral(", rowid");
}

// The identifiers of a list as a plain statement gives them: the LIKE of the connection on the names' beginning
// or on the five columns, or the archive flag.
QStringList attendus(const Base::Connexion& c, ListePatients::Condition::Genre genre, const QString& valeur, int tri)
{
    using G = ListePatients::Condition::Genre;
    QString condition;
    QVariantList valeurs;
    if (genre == G::Archiver) {
        condition = QStringLiteral("Archiver = ?");
        valeurs << valeur.toInt();
    } else if (genre == G::Initiale) {
        condition = QStringLiteral("Nom LIKE ? ESCAPE '\\'");
        valeurs << Base::motifLitteral(valeur) + u'%';
    } else {
        condition = QStringLiteral("Nom LIKE ? ESCAPE '\\' OR Prenom LIKE ? ESCAPE '\\' OR IdPat LIKE ? ESCAPE "
                                   "'\\' OR DateN LIKE ? ESCAPE '\\' OR CodeGeo LIKE ? ESCAPE '\\'");
        const QString m = u'%' + Base::motifLitteral(valeur) + u'%';
        valeurs << m << m << m << m << m;
    }
    QSqlQuery q = c.executer(
        QStringLiteral("SELECT IdPat FROM PATIENT WHERE %1 ORDER BY %2").arg(condition, ordreAttendu(genre, tri)),
        valeurs);
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

void appliquer(ListePatients& l, ListePatients::Condition::Genre genre, const QString& valeur, int tri)
{
    using G = ListePatients::Condition::Genre;
    if (genre == G::Archiver)
        l.filtrerArchives(valeur == QLatin1String("1"));
    else if (genre == G::Initiale)
        l.filtrerInitiale(valeur);
    else
        QVERIFY(l.rechercher(valeur));
    if (tri >= 0)
        l.trier(tri);
}

// The columns of a table of lists: the kind of condition, its value and the sort column (-1: the default order).
void colonnesCondition()
{
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<int>("tri");
}

const int kLettre = static_cast<int>(ListePatients::Condition::Genre::Initiale);
const int kRecherche = static_cast<int>(ListePatients::Condition::Genre::Recherche);
const int kArchives = static_cast<int>(ListePatients::Condition::Genre::Archiver);

} // namespace

class TestListePatients : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    static QStringList ids(const ListePatients& l)
    {
        QStringList r;
        for (int i = 0; i < l.rowCount(); ++i)
            r << l.idPat(i);
        return r;
    }
    // The identifiers as the database holds them.
    static QStringList cles(QStringList ids)
    {
        for (QString& id : ids)
            id = Fixture::idPat(id);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        f->remplir();
    }
    void cleanup() { f.reset(); }

    // Each step replaces the list (or sorts it); the last list is compared in order, or as a set when
    // the condition gives no order.
    void listes_data()
    {
        QTest::addColumn<QStringList>("etapes");
        QTest::addColumn<QStringList>("attendus");
        QTest::addColumn<bool>("ordonne");
        QTest::newRow("defaut") << QStringList{"defaut"} << QStringList{"A0003", "A0004", "A0001", "A0005"} << true;
        QTest::newRow("archives_coche") << QStringList{"archives:1"} << QStringList{"A0002"} << true;
        QTest::newRow("archives_decoche")
            << QStringList{"archives:1", "archives:0"} << QStringList{"A0003", "A0004", "A0001", "A0005"} << true;
        QTest::newRow("lettre_D_archives_compris")
            << QStringList{"lettre:D"} << QStringList{"A0004", "A0001", "A0002"} << true;
        QTest::newRow("lettre_tapee") << QStringList{"lettre:du"} << QStringList{"A0001", "A0002"} << true;
        QTest::newRow("recherche_nom") << QStringList{"recherche:ERNA"} << QStringList{"A0003"} << false;
        QTest::newRow("recherche_prenom_archive") << QStringList{"recherche:mari"} << QStringList{"A0002"} << false;
        QTest::newRow("recherche_idpat") << QStringList{"recherche:0004"} << QStringList{"A0004"} << false;
        QTest::newRow("recherche_daten") << QStringList{"recherche:1960"} << QStringList{"A0004"} << false;
        QTest::newRow("recherche_codegeo") << QStringList{"recherche:6900"} << QStringList{"A0002"} << false;
        QTest::newRow("recherche_vide_tout")
            << QStringList{"recherche:"} << QStringList{"A0001", "A0002", "A0003", "A0004", "A0005"} << false;
        QTest::newRow("pourcent_litteral") << QStringList{"recherche:50%"} << QStringList{"A0005"} << false;
        QTest::newRow("souligne_litteral") << QStringList{"recherche:_"} << QStringList{"A0005"} << false;
        QTest::newRow("guillemet_cherche") << QStringList{"recherche:\""} << QStringList{} << false;
        QTest::newRow("apostrophe_refusee")
            << QStringList{"lettre:D", "refus:d'a"} << QStringList{"A0004", "A0001", "A0002"} << true;
        QTest::newRow("tri_apres_recherche")
            << QStringList{"recherche:d", "tri:2"} << QStringList{"A0004", "A0001", "A0003", "A0002"} << true;
        QTest::newRow("tri_deux_fois_meme_sens")
            << QStringList{"archives:0", "tri:5", "tri:5"} << QStringList{"A0003", "A0004", "A0005", "A0001"} << true;
        QTest::newRow("tri_daten_annee_mois_jour")
            << QStringList{"archives:0", "tri:3"} << QStringList{"A0001", "A0004", "A0005", "A0003"} << true;
        QTest::newRow("tri_daten_inconnue_en_tete")
            << QStringList{"recherche:", "tri:3"} << QStringList{"A0002", "A0001", "A0004", "A0005", "A0003"} << true;
        QTest::newRow("filtre_apres_tri_ordre_nom")
            << QStringList{"tri:0", "lettre:D"} << QStringList{"A0004", "A0001", "A0002"} << true;
        // A patient saved meanwhile appears on a new reading, in the list's own condition and order.
        QTest::newRow("relire_garde_recherche_et_tri")
            << QStringList{"recherche:d", "tri:2", "ajout:DAVID", "ajout:MARTIN", "relire"}
            << QStringList{"A0004", "A0006", "A0001", "A0003", "A0002"} << true;
    }
    void listes()
    {
        QFETCH(QStringList, etapes);
        QFETCH(QStringList, attendus);
        QFETCH(bool, ordonne);
        ListePatients l(f->chaine());
        QAbstractItemModelTester testeur(&l);
        int ajouts = 0;
        l.ChargerPatients();
        for (const QString& e : etapes) {
            const QString arg = e.section(u':', 1);
            if (e.startsWith(QStringLiteral("archives")))
                l.filtrerArchives(arg == QStringLiteral("1"));
            else if (e.startsWith(QStringLiteral("lettre")))
                l.filtrerInitiale(arg);
            else if (e.startsWith(QStringLiteral("recherche")))
                QVERIFY(l.rechercher(arg));
            else if (e.startsWith(QStringLiteral("refus")))
                QVERIFY(!l.rechercher(arg));
            else if (e.startsWith(QStringLiteral("tri")))
                l.trier(arg.toInt());
            else if (e.startsWith(QStringLiteral("ajout")))
                f->patient(QStringLiteral("A%1").arg(++ajouts + 5, 4, 10, QLatin1Char('0')), arg, QStringLiteral("Bob"),
                           QStringLiteral("01012000"), 1, QStringLiteral("75000"), 0);
            else if (e == QLatin1String("relire"))
                l.relire();
        }
        QStringList obtenus = ids(l);
        if (!ordonne) {
            obtenus.sort();
            attendus.sort();
        }
        QCOMPARE(obtenus, cles(attendus));
    }

    // Within one year the months, then the days, decide.
    void triDateN()
    {
        for (const auto& [id, date] : {std::pair{"C1", "31011980"},
                                       {"C2", "01021980"},
                                       {"C3", "15011980"},
                                       {"C4", "02121979"},
                                       {"C5", "01011981"}})
            f->patient(QString::fromLatin1(id), QStringLiteral("NOM"), QString(), QString::fromLatin1(date), 1,
                       QString(), 0);
        ListePatients l(f->chaine());
        l.filtrerInitiale(QStringLiteral("NOM"));
        l.trier(ListePatients::DateN);
        QCOMPARE(ids(l), cles({"C4", "C3", "C1", "C2", "C5"}));
    }

    // The current and the archived patients, in the order of any column, are read from an index in that order,
    // never by sorting every row.
    void triParIndex_data()
    {
        QTest::addColumn<int>("archiver");
        QTest::addColumn<int>("tri");
        for (const int archiver : {0, 1}) {
            for (int tri = 0; tri < ListePatients::NombreColonnes; ++tri)
                QTest::addRow("%s_%s", archiver ? "archives" : "courants", kColonnes[tri]) << archiver << tri;
        }
    }
    void triParIndex()
    {
        QFETCH(int, archiver);
        QFETCH(int, tri);
        const ListePatients::Requete r =
            ListePatients::construire({ListePatients::Condition::Genre::Archiver, QString::number(archiver)}, tri);
        QSqlQuery q = f->cx->executer(QStringLiteral("EXPLAIN QUERY PLAN ") + r.sql, r.valeurs);
        QString plan;
        while (q.next())
            plan += q.value(QStringLiteral("detail")).toString() + u'\n';
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX PATIENT_Archiver")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    }

    void dateAffichee_data()
    {
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("affiche");
        QTest::newRow("date_jjmmaaaa") << "A0001"
                                       << "15/03/1950";
        QTest::newRow("date_vide_00000000") << "A0002"
                                            << "00/00/0000";
    }
    void dateAffichee()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, affiche);
        ListePatients l(f->chaine());
        QVERIFY(l.rechercher(idPat));
        QCOMPARE(l.rowCount(), 1);
        QCOMPARE(l.data(l.index(0, ListePatients::DateN)).toString(), affiche);
        QCOMPARE(l.headerData(ListePatients::DateN, Qt::Horizontal).toString(), QStringLiteral("DateN"));
    }

    // A failed query reports and leaves the previous list, its condition and its order in place.
    void echecGardeLaListe()
    {
        ListePatients l(f->chaine());
        l.filtrerInitiale(QStringLiteral("D"));
        const QStringList avant = ids(l);
        {
            Base::Connexion c(f->base);
            c.executer(QStringLiteral("ALTER TABLE PATIENT RENAME TO PATIENT_X"));
        }
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)l.rechercher(QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(Erreur, l.trier(ListePatients::Prenom));
        QCOMPARE(ids(l), avant);
        QVERIFY(l.condition().genre == ListePatients::Condition::Genre::Initiale);
        {
            Base::Connexion c(f->base);
            c.executer(QStringLiteral("ALTER TABLE PATIENT_X RENAME TO PATIENT"));
        }
        l.trier(ListePatients::Prenom);
        QCOMPARE(ids(l), cles({"A0004", "A0001", "A0002"}));
    }

    // The lists read through the indexes hold the rows of the plain statements, in their order, first and last
    // rows included: accents and case folded as the LIKE of the connection folds them (the Kelvin sign as "k",
    // the long s as "s"), the typed "%", "_" and "\" literal, texts that the search index reads as its own syntax,
    // texts of one or two characters, and no row at all. The same without the search index (a file not yet
    // upgraded).
    void memesLignes_data()
    {
        colonnesCondition();
        const QString kelvin = QStringLiteral("\u212A");
        for (const char* v : {"e",   "E", "é",  "É",   "éM", "emi", "k", "\u212A", "S",      "\u017F", "du",
                              "DUP", "%", "5_", "50%", "@",  "σ",   "ς", "z",      "\uFFFD", ""})
            QTest::addRow("lettre_%s", v) << kLettre << QString::fromUtf8(v) << -1;
        for (const char* v : {"e",    "é",       "èn",    "HÉL", "k",    "\u212A", "s",      "\u017F",   "ΣΊΣ", "ς",
                              "50%",  "%",       "_",     "\\",  "a\\b", "li",     "O",      "i",        "7",   "\"",
                              "\"gu", "or near", "NEAR(", "*",   "a*b^", "0000",   "V1 ",    "2000",     "750", "mile",
                              "ricE", "nT j",    "zzz",   "q",   "w",    "\u0001", "\uFFFD", "\uFFFDno", ""})
            QTest::addRow("recherche_%s", v) << kRecherche << QString::fromUtf8(v) << -1;
        // A first character that the engine would read as a byte order mark (which fromUtf8 drops).
        QTest::newRow("lettre_bom") << kLettre << QString(QChar(0xFEFF)) + u'o' << -1;
        QTest::newRow("recherche_bom") << kRecherche << QString(QChar(0xFEFF)) + u'o' << -1;
        QTest::newRow("recherche_surrogat_seul") << kRecherche << QString(QChar(0xD800)) + QStringLiteral("se") << -1;
        QTest::newRow("recherche_bom_trigramme") << kRecherche << QString(QChar(0xFEFF)) + QStringLiteral("yz") << -1;
        // Characters that the search index holds as U+FFFD, as the engine reads them.
        QTest::newRow("recherche_fffe") << kRecherche << QString(QChar(0xFFFE)) << -1;
        QTest::newRow("recherche_ffff_deux") << kRecherche << QString(QChar(0xFFFF)) + u'z' << -1;
        QTest::newRow("recherche_fffe_trigramme") << kRecherche << u'x' + QString(QChar(0xFFFE)) + u'y' << -1;
        QTest::newRow("recherche_triee_prenom") << kRecherche << QStringLiteral("e") << int(ListePatients::Prenom);
        QTest::newRow("recherche_triee_date") << kRecherche << QStringLiteral("mil") << int(ListePatients::DateN);
        QTest::newRow("lettre_triee_date") << kLettre << QStringLiteral("s") << int(ListePatients::DateN);
        QTest::newRow("lettre_triee_nom") << kLettre << kelvin << int(ListePatients::Nom);
        QTest::newRow("lettre_triee_idpat") << kLettre << QStringLiteral("é") << int(ListePatients::IdPat);
        QTest::newRow("courants_tries_date") << kArchives << QStringLiteral("0") << int(ListePatients::DateN);
        QTest::newRow("archives") << kArchives << QStringLiteral("1") << -1;
    }
    void memesLignes()
    {
        QFETCH(int, genre);
        QFETCH(QString, valeur);
        QFETCH(int, tri);
        const auto g = static_cast<ListePatients::Condition::Genre>(genre);
        struct Patient
        {
            const char* id;
            const char* nom;
            const char* prenom;
            const char* date;
            const char* geo;
            int archiver;
        };
        const Patient patients[] = {
            {"V01", "Émile", "éric", "01012000", "75001", 0},
            {"V02", "émile", "Éric", "02011999", "75002", 1},
            {"V03", "EMILE", "Eve", "03012000", "13100", 0},
            {"V04", "emma", "HÉLÈNE", "04012000", "69000", 0},
            {"V05", "Hélène", "hélène", "05012001", "33000", 0},
            {"V06", "\u212Aim", "Ève", "06012000", "75003", 0},
            {"V07", "kim", "kelvin", "07012000", "75004", 1},
            {"V08", "\u017Falomon", "Ève", "08011998", "75005", 0},
            {"V09", "salomon", "\u017Fophie", "09012000", "75006", 0},
            {"V10", "50%_NOM", "a\\b", "10012000", "75007", 0},
            {"V11", "5_0", "x%y", "11012000", "75008", 0},
            {"V12", "Li", "O", "12012000", "7", 0},
            {"V13", nullptr, "Nul", "00000000", "", 0},
            {"V14", "ΣΊΣΥΦΟΣ", "σίσυφος", "14012000", "75009", 0},
            {"V15", "dupont", "jean", "15012000", "75010", 0},
            {"V16", "DUPONT", "Jean", "16012000", "75011", 0},
            {"V17", "@home", "x", "17012000", "75012", 0},
            {"V18", "Zoé", "\"guillemet\"", "18012000", "75013", 0},
            {"V19", "OR NEAR", "a*b^c", "19012000", "75014", 0},
            {"V20", "\uFFFDnom", "Ève", "20012000", "75015", 0},
        };
        for (const Patient& p : patients)
            f->patient(QLatin1String(p.id), p.nom ? QString::fromUtf8(p.nom) : QString(), QString::fromUtf8(p.prenom),
                       QLatin1String(p.date), 1, QLatin1String(p.geo), p.archiver);
        f->patient(QStringLiteral("V21"), QStringLiteral("BOM"), u'x' + QString(QChar(0xFEFF)) + QStringLiteral("yz"),
                   QStringLiteral("21012000"), 1, QStringLiteral("75016"), 0);
        f->patient(QStringLiteral("V22"), QString(QChar(0xD800)) + QStringLiteral("seul"), QStringLiteral("Ève"),
                   QStringLiteral("22012000"), 1, QStringLiteral("75017"), 0);
        f->patient(QStringLiteral("V23"), u'x' + QString(QChar(0xFFFE)) + u'y', u'w' + QString(QChar(0xFFFF)) + u'z',
                   QStringLiteral("23012000"), 1, QStringLiteral("75018"), 0);
        const QStringList attendue = attendus(*f->cx, g, valeur, tri);
        for (const bool index : {true, false}) {
            if (!index) {
                for (const char* d :
                     {"PATIENT_Recherche_Ajout", "PATIENT_Recherche_Suppression", "PATIENT_Recherche_Modification"})
                    f->cx->executer(QStringLiteral("DROP TRIGGER ") + QLatin1String(d));
                f->cx->executer(QStringLiteral("DROP TABLE ") + QLatin1String(Schema::kTableRecherche));
            }
            ListePatients l(f->chaine());
            appliquer(l, g, valeur, tri);
            l.atteindreFin();
            QCOMPARE(ids(l), attendue);
        }
    }

    // However a long list is reached (scrolling down, Ctrl+End then going up, jumps), each row is the one the
    // plain statement gives at its place, and the rows held stay few: the current and the archived patients in
    // the order of every column, with many rows of equal value and empty values (which come first). Patients
    // without archive flag or with another one than 0 and 1 are in neither list, whose lengths are counted.
    void fenetre_data()
    {
        colonnesCondition();
        QTest::newRow("courants") << kArchives << QStringLiteral("0") << -1;
        QTest::newRow("archives") << kArchives << QStringLiteral("1") << -1;
        for (const int archiver : {0, 1}) {
            for (int tri = 0; tri < ListePatients::NombreColonnes; ++tri)
                QTest::addRow("%s_tries_%s", archiver ? "archives" : "courants", kColonnes[tri])
                    << kArchives << QString::number(archiver) << tri;
        }
        QTest::newRow("lettre") << kLettre << QStringLiteral("m") << -1;
        QTest::newRow("lettre_s_long") << kLettre << QStringLiteral("s") << int(ListePatients::Prenom);
        QTest::newRow("lettre_triee_date") << kLettre << QStringLiteral("m") << int(ListePatients::DateN);
        QTest::newRow("recherche") << kRecherche << QStringLiteral("aR") << -1;
        QTest::newRow("recherche_courte_triee") << kRecherche << QStringLiteral("7") << int(ListePatients::Sexe);
    }
    void fenetre()
    {
        QFETCH(int, genre);
        QFETCH(QString, valeur);
        QFETCH(int, tri);
        const auto g = static_cast<ListePatients::Condition::Genre>(genre);
        const char* const noms[] = {"MARTIN", "Martinez", "moreau", "SIMON", "\u017Fimon", "BERNARD", "Durand"};
        QRandomGenerator r(7);
        // One value in eleven empty (none at all), the others drawn among few, so that many rows share them.
        const auto ou = [&](const QVariant& v) { return r.bounded(11) == 0 ? QVariant() : v; };
        {
            Base::Transaction t(*f->cx);
            Base::Requete insertion(*f->cx, QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < 16000; ++i) {
                const QVariant archiver = i % 13 == 0 ? QVariant() : i % 17 == 0 ? QVariant(2) : QVariant(i % 5 == 0);
                insertion.executer({Fixture::idPat(QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'))),
                                    QString::fromUtf8(noms[r.bounded(7)]), ou(QStringLiteral("P%1").arg(r.bounded(40))),
                                    ou(QStringLiteral("%1%2%3")
                                           .arg(1 + r.bounded(28), 2, 10, QLatin1Char('0'))
                                           .arg(1 + r.bounded(12), 2, 10, QLatin1Char('0'))
                                           .arg(1920 + r.bounded(20))),
                                    ou(1 + r.bounded(2)), ou(QString::number(r.bounded(60))), archiver});
            }
            t.valider();
        }
        const QStringList attendue = attendus(*f->cx, g, valeur, tri);
        const int n = static_cast<int>(attendue.size());
        QVERIFY(n > 2 * ListePatients::kBloc);
        const int garde = ListePatients::kBloc * ListePatients::kBlocsGardes;
        const auto verifier = [&](const ListePatients& l, int i) {
            QCOMPARE(l.idPat(i), attendue.at(i));
            QVERIFY(l.lignesGardees() <= garde);
        };

        ListePatients bas(f->chaine());
        QAbstractItemModelTester testeur(&bas);
        appliquer(bas, g, valeur, tri);
        for (int i = 0; i < n; ++i) {
            while (i >= bas.rowCount() && bas.canFetchMore())
                bas.fetchMore();
            verifier(bas, i);
        }
        QVERIFY(!bas.canFetchMore());
        QCOMPARE(bas.rowCount(), n);

        ListePatients haut(f->chaine());
        appliquer(haut, g, valeur, tri);
        haut.atteindreFin();
        QCOMPARE(haut.rowCount(), n);
        QVERIFY(!haut.canFetchMore());
        for (int i = n - 1; i >= 0; --i)
            verifier(haut, i);

        ListePatients sauts(f->chaine());
        appliquer(sauts, g, valeur, tri);
        sauts.atteindreFin();
        for (int k = 0; k < 300; ++k) {
            const int i = static_cast<int>(r.bounded(static_cast<quint32>(n)));
            verifier(sauts, i);
            verifier(sauts, std::max(0, i - 1));
        }

        // Before its end is counted, the list reaches a row far from those it holds from its start or from the
        // rows met on the way.
        ListePatients ouverte(f->chaine());
        appliquer(ouverte, g, valeur, tri);
        while (ouverte.rowCount() < n * 3 / 4 && ouverte.canFetchMore())
            ouverte.fetchMore();
        for (int k = 0; k < 100; ++k)
            verifier(ouverte, static_cast<int>(r.bounded(static_cast<quint32>(ouverte.rowCount()))));
    }

    // A character typed goes to the first row, in the list's order, whose sort column begins with it in any of its
    // spellings, wherever the row is (the first one, or far past the rows read); the rows before it are counted,
    // not read. No row, or an order that does not hold those rows together, gives nothing.
    void ligneInitiale_data()
    {
        colonnesCondition();
        QTest::addColumn<QString>("caractere");
        // Whether the list's order can tell (some row begins with the character in every row where it cannot).
        QTest::addColumn<bool>("repond");
        // 0: the row is the list's first; 1: it lies past the rows an opened list reads; -1: anywhere.
        QTest::addColumn<int>("place");
        QTest::newRow("premiere_ligne") << kArchives << "0" << -1 << "b" << true << 0;
        QTest::newRow("loin") << kArchives << "0" << -1 << "Z" << true << 1;
        QTest::newRow("capitale_et_s_long") << kArchives << "0" << int(ListePatients::Nom) << "S" << true << -1;
        QTest::newRow("accent") << kArchives << "0" << -1 << "é" << true << -1;
        QTest::newRow("aucune") << kArchives << "0" << -1 << "q" << true << -1;
        QTest::newRow("prenom") << kArchives << "0" << int(ListePatients::Prenom) << "p" << true << -1;
        QTest::newRow("archives") << kArchives << "1" << -1 << "m" << true << -1;
        QTest::newRow("premiere_lettre") << kLettre << "m" << -1 << "m" << true << -1;
        QTest::newRow("recherche_triee") << kRecherche << "ar" << int(ListePatients::CodeGeo) << "4" << true << -1;
        QTest::newRow("tri_date") << kArchives << "0" << int(ListePatients::DateN) << "0" << false << -1;
        QTest::newRow("tri_sexe") << kArchives << "0" << int(ListePatients::Sexe) << "1" << false << -1;
        QTest::newRow("recherche_sans_ordre") << kRecherche << "ar" << -1 << "m" << false << -1;
    }
    void ligneInitiale()
    {
        QFETCH(int, genre);
        QFETCH(QString, valeur);
        QFETCH(int, tri);
        QFETCH(QString, caractere);
        QFETCH(bool, repond);
        QFETCH(int, place);
        const auto g = static_cast<ListePatients::Condition::Genre>(genre);
        const char* const noms[] = {"MARTIN", "moreau", "SIMON", "\u017Fimon", "BERNARD", "Émile", "élodie", "Zola"};
        QRandomGenerator r(11);
        {
            Base::Transaction t(*f->cx);
            Base::Requete insertion(*f->cx,
                                    QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, '00000000', 1, ?, ?)"));
            for (int i = 0; i < 3000; ++i)
                insertion.executer({Fixture::idPat(QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'))),
                                    QString::fromUtf8(noms[r.bounded(8)]), QStringLiteral("P%1").arg(r.bounded(40)),
                                    QString::number(r.bounded(100000)), int(i % 5 == 0)});
            t.valider();
        }
        const QStringList attendue = attendus(*f->cx, g, valeur, tri);
        // The row expected: the first whose sort column begins with the character as the list folds it.
        const int colonne = tri < 0 ? int(ListePatients::Nom) : tri;
        int premiere = -1;
        for (int i = 0; i < attendue.size() && premiere < 0; ++i) {
            const QString v =
                f->cx
                    ->valeur(
                        QStringLiteral("SELECT %1 FROM PATIENT WHERE IdPat = ?").arg(QLatin1String(kColonnes[colonne])),
                        {attendue.at(i)})
                    .toString();
            if (!v.isEmpty() && Casse::plier(v.toUcs4().front()) == Casse::plier(caractere.toUcs4().front()))
                premiere = i;
        }
        QVERIFY(premiere >= 0 || repond);
        QVERIFY(place < 0 || (place == 0 ? premiere == 0 : premiere > 2 * ListePatients::kBloc));

        ListePatients l(f->chaine());
        QAbstractItemModelTester testeur(&l);
        appliquer(l, g, valeur, tri);
        const std::optional<int> ligne = l.ligneInitiale(caractere);
        if (!repond || premiere < 0) {
            QVERIFY(!ligne);
            return;
        }
        QVERIFY(ligne);
        QCOMPARE(*ligne, premiere);
        QVERIFY(l.rowCount() > *ligne);
        QCOMPARE(l.idPat(*ligne), attendue.at(*ligne));
        QCOMPARE(l.idPat(*ligne - (*ligne > 0)), attendue.at(*ligne - (*ligne > 0)));
        QVERIFY(l.lignesGardees() <= 3 * ListePatients::kBloc);
        // From there the list reads on as the view goes down, and reaches the rows it skipped.
        for (int i = *ligne; i < attendue.size(); ++i) {
            while (i >= l.rowCount() && l.canFetchMore())
                l.fetchMore();
            QCOMPARE(l.idPat(i), attendue.at(i));
        }
        QVERIFY(!l.canFetchMore());
        QCOMPARE(l.rowCount(), attendue.size());
        QCOMPARE(l.idPat(*ligne / 2), attendue.at(*ligne / 2));
    }

    // Rows come as the view asks; a new list sees rows written meanwhile by another connection even
    // while the previous list still has rows to fetch.
    void lectureParties()
    {
        {
            Base::Connexion c(f->base);
            Base::Transaction t(c);
            for (int i = 0; i < 2000; ++i)
                c.executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, 'X', '00000000', 1, '', 0)"),
                           {QStringLiteral("B%1").arg(i), QStringLiteral("NOM%1").arg(i, 4, 10, QLatin1Char('0'))});
            t.valider();
        }
        ListePatients l(f->chaine());
        l.ChargerPatients();
        QVERIFY(l.rowCount() < 2004);
        QVERIFY(l.canFetchMore());
        f->patient(QStringLiteral("A0000"), QStringLiteral("AAA"), QStringLiteral("Nouveau"),
                   QStringLiteral("00000000"), 1, QString(), 0);
        l.ChargerPatients();
        QCOMPARE(l.idPat(0), Fixture::idPat(QStringLiteral("A0000")));
    }

    // A list on screen holds no read between two screens, wherever the user left it: the journal of the database
    // is written back and cut right after a large import, and a compaction makes the file smaller at once.
    void journalBorne_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("import") << QStringLiteral("import");
        QTest::newRow("compactage") << QStringLiteral("compactage");
    }
    void journalBorne()
    {
        QFETCH(QString, operation);
        QVERIFY(QDir().mkpath(f->temp()));
        f->reglage("Temp", f->temp());
        const auto valeurs = [](int i, const QString& prefixe) {
            return FichierPatients::Valeurs{QStringLiteral("NOM%1").arg(i % 997),
                                            QStringLiteral("Prénom%1").arg(i % 89),
                                            prefixe + QString::number(i),
                                            QStringLiteral("01021970"),
                                            QStringLiteral("1"),
                                            QStringLiteral("75001"),
                                            QString::number(i % 7 == 0)};
        };
        {
            Base::Transaction t(*f->cx);
            Base::Requete insertion(*f->cx, QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, ?, 1, ?, ?)"));
            for (int i = 0; i < 20000; ++i) {
                const FichierPatients::Valeurs v = valeurs(i, QStringLiteral("B"));
                insertion.executer({Fixture::idPat(v[FichierPatients::IdPat]), v[FichierPatients::Nom],
                                    v[FichierPatients::Prenom], v[FichierPatients::DateN], v[FichierPatients::CodeGeo],
                                    v[FichierPatients::Archiver].toInt()});
            }
            t.valider();
        }
        const qint64 taillePage = f->cx->valeur(QStringLiteral("PRAGMA page_size")).toLongLong();
        const QString journal = f->base + QStringLiteral("-wal");

        ListePatients l(f->chaine());
        l.trier(ListePatients::Prenom);
        l.atteindreFin();
        (void)l.idPat(l.rowCount() - 1);
        (void)l.idPat(l.rowCount() / 2);
        QVERIFY(l.lignesGardees() > 0);

        if (operation == QLatin1String("import")) {
            QStringList lignes;
            for (int i = 0; i < 20000; ++i)
                lignes << FichierPatients::ecrire(valeurs(i, QStringLiteral("N")));
            const QString fichier = f->chemin(QStringLiteral("Patients.txt"));
            QVERIFY(Ansi::ecrireLignes(fichier, lignes));
            int echecs = -1;
            TransfertPatients(f->chaine()).Importer(fichier, echecs);
            QCOMPARE(echecs, 0);
        } else {
            f->cx->executer(QStringLiteral("DELETE FROM PATIENT WHERE IdPat LIKE 'B1%'"));
            const qint64 avant = QFileInfo(f->base).size();
            QVERIFY(Module6::CompacterBase(f->base, QString()));
            QVERIFY2(QFileInfo(f->base).size() < avant * 3 / 4,
                     qPrintable(QStringLiteral("%1 -> %2").arg(avant).arg(QFileInfo(f->base).size())));
        }
        QVERIFY2(QFileInfo(journal).size() <= 1000 * taillePage,
                 qPrintable(QString::number(QFileInfo(journal).size())));
        l.relire();
        QCOMPARE(l.idPat(0),
                 attendus(*f->cx, ListePatients::Condition::Genre::Archiver, "0", ListePatients::Prenom).value(0));
    }
};

QTEST_GUILESS_MAIN(TestListePatients)
#include "tst_ListePatients.moc"
