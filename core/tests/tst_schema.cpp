/*
 * Tests the schema work run on a database file: creating old and current layouts, the upgrade done
 * at start, the ordinary indexes, the patients' search index kept by triggers, the probes of
 * tables and columns, and copying the establishment into the settings. Before each test, init
 * gives a fresh program folder and a path for Bdio.mdb inside it that no file occupies yet. The
 * helpers in the anonymous namespace each open their own Base::Connexion and read SQLite's
 * catalogue or every row. demarrer repeats the order of a start, AjouterChampsOpt then
 * MettreANiveauBase, and fails the test if the upgrade reports any message. Several tests take a
 * snapshot with contenu, start again and compare, to show that a second run changes nothing.
 */
#include "FauxGroupeur.h"

#include "Avis.h"
#include "Base.h"
#include "Erreur.h"
#include "Fichiers.h"
#include "Ini.h"
#include "OutilsTest.h"
#include "Schema.h"

#include "DossierProgramme.h"
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QtTest>

#include <tuple>

namespace {

// Column names of one table in declaration order, so comparisons with Schema::colonnes also check
// the order; a table that does not exist gives no rows and so an empty list.
QStringList colonnesDe(const QString& chemin, const QString& table)
{
    Base::Connexion c(chemin);
    QSqlQuery q = c.executer("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
    QStringList noms;
    while (q.next())
        noms << q.value(0).toString();
    return noms;
}

// Every row of every table, as text, to tell whether a run changed anything.
QString contenu(const QString& chemin)
{
    Base::Connexion c(chemin);
    QString t;
    // Only these six tables make up the snapshot; the search index and any other table are left
    // out of it.
    for (const char* table : {"PATIENT", "SEJOUR", "MVT", "RHS", "ETABLISSEMENT", "UM"}) {
        t += QStringLiteral("[%1]").arg(table);
        // Ordering by rowid makes the same rows in the same order give the same text, so a plain
        // string comparison shows any change.
        QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                t += q.value(i).isNull() ? QStringLiteral("<nul>|") : q.value(i).toString() + QLatin1Char('|');
            t += QLatin1Char('\n');
        }
    }
    return t;
}

// The schema work of one start, in its order; none of it has anything to say.
void demarrer(const QString& chemin)
{
    // This step takes a connection string, while the upgrade below takes the path and an
    // interlocutor that collects what it would tell the user.
    Module1::AjouterChampsOpt(Base::chaineConnexion(chemin));
    InterlocuteurTest i;
    Module1::MettreANiveauBase(chemin, i);
    QStringList textes;
    for (const auto& m : i.messages)
        textes << m.texte;
    // Comparing the texts against an empty list, rather than testing emptiness, prints the
    // unexpected messages when the test fails.
    QCOMPARE(textes, QStringList());
}

QStringList index(const QString& chemin)
{
    Base::Connexion c(chemin);
    // Indexes that SQLite builds itself for UNIQUE or PRIMARY KEY constraints have no SQL text, so
    // only the indexes created explicitly are listed, sorted by name for comparison.
    QSqlQuery q = c.executer("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    QStringList noms;
    while (q.next())
        noms << q.value(0).toString();
    return noms;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before each test, which destroys the previous folder object and starts the
    // next test on a new one.
    std::unique_ptr<DossierProgramme> m_programme;
    QString m_base;

    // Old-layout file with one patient, two stays of types 1 and 6, one movement on each and four
    // summaries: two on the first movement, one on the second and one whose movement does not
    // exist.
    void ancienneBaseRemplie()
    {
        Schema::creerAncienneBase(m_base);
        Base::Connexion c(m_base);
        c.executer("INSERT INTO PATIENT VALUES ('P1                  ', 'DURAND', 'Léa', '01021950', 2, '75001', 0)");
        c.executer("INSERT INTO SEJOUR VALUES ('   1234', 'P1                  ', 1)");
        c.executer("INSERT INTO SEJOUR VALUES ('      7', 'P1                  ', 6)");
        // Each movement key is the row's own values put end to end: the stay number, the unit, the
        // entry date and mode, a blank, then the exit date and mode and a blank.
        const QString mvt1 = "   12341001010320058 010420058 ";
        const QString mvt2 = "      71001010320078 010420078 ";
        c.executer("INSERT INTO MVT VALUES (?, '   1234', '1001', '01032005', '8', ' ', '01042005', '8', ' ')", {mvt1});
        c.executer("INSERT INTO MVT VALUES (?, '      7', '1001', '01032007', '8', ' ', '01042007', '8', ' ')", {mvt2});
        // The fourth summary's movement key starts with stay 9999, which has no row, so the
        // upgrade finds no type for it.
        for (const auto& [idMvt, sem] :
             {std::pair{mvt1, "092005"}, {mvt1, "102005"}, {mvt2, "092007"}, {QString("   9999xxxx"), "012006"}})
            c.executer("INSERT INTO RHS (IdMvt, NumSem, Diag1) VALUES (?, ?, 'M170')", {idMvt, sem});
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, including each data row of a data-driven
    // test.
    void init()
    {
        m_programme = std::make_unique<DossierProgramme>();
        // No file is created here; the tests that need one build it, and baseAbsenteJamaisCreee
        // relies on its absence.
        m_base = m_programme->chemin("Bdio.mdb");
    }

    // An old file with data is brought to the current layout, its new columns are filled, and a
    // second start leaves it as it is.
    void miseANiveau()
    {
        ancienneBaseRemplie();
        // 33 summary columns before the start and 50 after it, checked at the end, so the upgrade
        // adds 17.
        QCOMPARE(Module1::NombreChamps("RHS", m_base), 33);
        demarrer(m_base);

        QCOMPARE(colonnesDe(m_base, "RHS"), Schema::colonnes("RHS"));
        QCOMPARE(colonnesDe(m_base, "MVT"), Schema::colonnes("MVT"));
        // Opt1 comes from AjouterChampsOpt and NumAdminSejour from the upgrade; both are appended
        // after the old columns.
        QCOMPARE(colonnesDe(m_base, "SEJOUR"),
                 (QStringList{"IdSejour", "NumAdmin", "TypeActiv", "Opt1", "NumAdminSejour"}));
        // The column the upgrade adds is indexed as in a new file.
        Schema::creerBaseCourante(m_programme->chemin("Neuve.mdb"));
        QVERIFY(index(m_base).contains("SEJOUR_NumAdminSejour"));
        // The whole set of explicit indexes matches that of a file created new, not only the added
        // one.
        QCOMPARE(index(m_base), index(m_programme->chemin("Neuve.mdb")));

        Base::Connexion c(m_base);
        QSqlQuery q = c.executer("SELECT * FROM RHS ORDER BY IdRhs");
        // Expected type of each summary in IdRhs order: the two on stay 1234 take type 1, the one
        // on stay 7 takes 6, the orphan keeps NULL.
        const QStringList typesAttendus = {"1", "1", "6", QString()};
        for (const QString& type : typesAttendus) {
            QVERIFY(q.next());
            // Diag6 to Diag20 are among the added columns and are filled with eight spaces each.
            for (int i = 6; i <= 20; ++i)
                QCOMPARE(q.value(QStringLiteral("Diag%1").arg(i)).toString(), QString(8, ' '));
            QCOMPARE(q.value("ZoneReservee").toString(), QString(3, ' '));
            // Checked apart because a null QString and an empty one compare equal, so the next
            // comparison alone cannot tell NULL from an empty value.
            QCOMPARE(q.value("TypeActiv").isNull(), type.isNull());
            QCOMPARE(q.value("TypeActiv").toString(), type);
        }
        // The number is the stay key without its spaces, right-justified to 20 characters: "1234"
        // gets 16 spaces, "7" gets 19 below.
        QCOMPARE(c.valeur("SELECT NumAdminSejour FROM SEJOUR WHERE IdSejour = '   1234'").toString(),
                 QString(16, ' ') + "1234");
        QCOMPARE(c.valeur("SELECT NumAdminSejour FROM SEJOUR WHERE IdSejour = '      7'").toString(),
                 QString(19, ' ') + "7");
        // Drops the result set still held on c before contenu and the second start open their own
        // connections.
        q = QSqlQuery();

        // The next start finds nothing left to do.
        const QString avant = contenu(m_base);
        demarrer(m_base);
        QCOMPARE(contenu(m_base), avant);
        // Still 50 after the second start: no column was added twice.
        QCOMPARE(colonnesDe(m_base, "RHS").size(), 50);
    }

    // A current-layout file has every column in the expected order, and a start leaves its layout
    // unchanged.
    void baseCouranteInchangee()
    {
        Schema::creerBaseCourante(m_base);
        for (const char* table : {"PATIENT", "SEJOUR", "MVT", "RHS", "ETABLISSEMENT", "UM"})
            QCOMPARE(colonnesDe(m_base, table), Schema::colonnes(table));
        QCOMPARE(Module1::NombreChamps("RHS", m_base), 50);
        demarrer(m_base);
        QCOMPARE(colonnesDe(m_base, "SEJOUR"), Schema::colonnes("SEJOUR"));
        QCOMPARE(colonnesDe(m_base, "RHS"), Schema::colonnes("RHS"));
        const QFileDevice::Permissions autres =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // After the start, the file gives neither read nor write permission to its group or to
        // other users.
        QVERIFY(!(QFile::permissions(m_base) & autres));
    }

    // A file made before an index existed gets it at the next start; when one cannot be built (two summaries
    // of one movement and week), none is added and the rows stay as they were.
    void indexManquants()
    {
        Schema::creerBaseCourante(m_base);
        const QStringList tous = index(m_base);
        QVERIFY(tous.contains("PATIENT_DateN"));
        {
            Base::Connexion c(m_base);
            // Two indexes are dropped and a patient is added, so the rebuilt indexes must be built
            // over existing rows.
            c.executer("DROP INDEX PATIENT_DateN");
            c.executer("DROP INDEX PATIENT_Nom");
            c.executer("INSERT INTO PATIENT VALUES ('P1', 'DURAND', 'Léa', '01021950', 2, '75001', 0)");
        }
        const QString avant = contenu(m_base);
        Schema::creerIndex(Base::chaineConnexion(m_base));
        QCOMPARE(index(m_base), tous);
        // A second call finds nothing missing: same indexes, no error.
        Schema::creerIndex(Base::chaineConnexion(m_base));
        QCOMPARE(index(m_base), tous);
        QCOMPARE(contenu(m_base), avant);

        {
            Base::Connexion c(m_base);
            c.executer("DROP INDEX PATIENT_DateN");
            // RHS_Mvt_Sem is unique, so the two identical summaries added after dropping it make
            // it impossible to build again.
            c.executer("DROP INDEX RHS_Mvt_Sem");
            c.executer("INSERT INTO RHS (IdMvt, NumSem) VALUES ('M', '012006'), ('M', '012006')");
        }
        const QStringList sans = index(m_base);
        const QString doublons = contenu(m_base);
        try {
            Schema::creerIndex(Base::chaineConnexion(m_base));
            // Reached only if creerIndex returned without throwing despite the duplicates.
            QFAIL("index unique créé sur des doublons");
        } catch (const Erreur& e) {
            QVERIFY2(e.description().startsWith("Création des index de la base impossible : "),
                     qPrintable(e.description()));
        }
        // PATIENT_DateN, which could have been built, is missing too: a failure leaves the set of
        // indexes as it was before the call.
        QCOMPARE(index(m_base), sans);
        QCOMPARE(contenu(m_base), doublons);
    }

    // A file made before the patients' search index gets it at the next start, holding the patients already
    // there; the triggers note each patient added, changed and deleted, which the index takes in the order they
    // were made. A later start reads from the schema alone that it is there and builds nothing (a row put in the
    // index by hand stays); one that lacks a trigger gets the whole index built again. A compaction leaves each of
    // its rows on its patient.
    void indexRecherche()
    {
        // The search table and its three triggers are removed and two patients added, as a file
        // made before the search index would be.
        Schema::creerBaseCourante(m_base);
        {
            Base::Connexion c(m_base);
            for (const char* d :
                 {"PATIENT_Recherche_Ajout", "PATIENT_Recherche_Suppression", "PATIENT_Recherche_Modification"})
                c.executer(QStringLiteral("DROP TRIGGER ") + QLatin1String(d));
            c.executer(QStringLiteral("DROP TABLE ") + QLatin1String(Schema::kTableRecherche));
            c.executer("INSERT INTO PATIENT VALUES ('P1', 'DURAND', 'Léa', '01021950', 2, '75001', 0)");
            c.executer("INSERT INTO PATIENT VALUES ('P2', 'MARTIN', 'Jean', '02031960', 1, '13100', 0)");
            QVERIFY(!Schema::rechercheIndexee(c));
        }
        demarrer(m_base);
        // Held through a pointer so the connection can be closed before the compaction at the end.
        auto cx = std::make_unique<Base::Connexion>(m_base);
        const Base::Connexion& c = *cx;
        QVERIFY(Schema::rechercheIndexee(c));
        // Search rows share the patient's rowid, so the join turns the matches of a query into
        // trimmed patient keys, sorted.
        const auto trouves = [&](const char* expression) {
            QSqlQuery q = c.executer(QStringLiteral("SELECT rtrim(P.IdPat) FROM %1 JOIN PATIENT AS P ON P.rowid = "
                                                    "%1.rowid WHERE %1 MATCH ? ORDER BY 1")
                                         .arg(QLatin1String(Schema::kTableRecherche)),
                                     {QString::fromUtf8(expression)});
            QStringList r;
            while (q.next())
                r << q.value(0).toString();
            return r;
        };
        // Pieces of three characters taken from inside a value find it: "URA" from DURAND, "131"
        // from the postcode 13100.
        QCOMPARE(trouves("\"URA\""), QStringList{"P1"});
        QCOMPARE(trouves("\"Léa\""), QStringList{"P1"});
        QCOMPARE(trouves("\"131\""), QStringList{"P2"});

        c.executer("INSERT INTO PATIENT VALUES ('P3', 'DUPUIS', 'Marc', '03041970', 1, '69000', 0)");
        c.executer("UPDATE PATIENT SET Nom = 'LEGRAND' WHERE IdPat = 'P1'");
        c.executer("UPDATE PATIENT SET Nom = 'LEROY' WHERE IdPat = 'P1'");
        c.executer("DELETE FROM PATIENT WHERE IdPat = 'P2'");
        c.executer("INSERT INTO PATIENT VALUES ('P4', 'PETIT', 'Paul', '04051980', 1, '33000', 0)");
        c.executer("DELETE FROM PATIENT WHERE IdPat = 'P4'");
        // Six changes are noted but not yet applied: the old name DURAND is still found.
        QVERIFY(Schema::rechercheEnAttente(c));
        QCOMPARE(trouves("\"URA\""), QStringList{"P1"});
        Schema::mettreAJourRecherche(c);
        QVERIFY(!Schema::rechercheEnAttente(c));
        // The index's own integrity check; executer throws on any error, so reaching the next line
        // means the index agrees with its content.
        c.executer(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')")
                       .arg(QLatin1String(Schema::kTableRecherche)));
        // None of the successive names LEGRAND, DURAND or PETIT remains: the two updates are
        // applied in order and P4, added then deleted, leaves nothing.
        QCOMPARE(trouves("\"URA\" OR \"GRA\" OR \"ETI\""), QStringList());
        QCOMPARE(trouves("\"ERO\" AND \"Léa\""), QStringList{"P1"});
        QCOMPARE(trouves("\"UPU\""), QStringList{"P3"});
        // The deleted patient P2 is found neither by its name nor by its postcode.
        QCOMPARE(trouves("\"ART\" OR \"131\""), QStringList());

        // A row with no patient, put in by hand, serves as a marker: it disappears only if the
        // whole index is built again.
        c.executer(QStringLiteral("INSERT INTO %1 (rowid, Texte) VALUES (999, 'MARQUEUR')")
                       .arg(QLatin1String(Schema::kTableRecherche)));
        const auto marqueur = [&] {
            return c
                .valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH '\"QUE\"'")
                            .arg(QLatin1String(Schema::kTableRecherche)))
                .toInt();
        };
        QCOMPARE(marqueur(), 1);
        // With table and triggers all present, the start builds nothing and the marker stays.
        demarrer(m_base);
        QCOMPARE(marqueur(), 1);
        c.executer("DROP TRIGGER PATIENT_Recherche_Modification");
        demarrer(m_base);
        // One missing trigger is enough for the start to rebuild the index, which removes the
        // marker and recreates the dropped trigger.
        QCOMPARE(marqueur(), 0);
        c.executer("UPDATE PATIENT SET Prenom = 'Luc' WHERE IdPat = 'P3'");
        // The recreated update trigger noted the new first name: Luc is found and Marc no longer
        // is.
        Schema::mettreAJourRecherche(c);
        QCOMPARE(trouves("\"Luc\""), QStringList{"P3"});
        QCOMPARE(trouves("\"Mar\""), QStringList());

        // Rowids of a table with an index on its key survive the compaction.
        c.executer("DELETE FROM PATIENT WHERE IdPat = 'P1'");
        // The connection is closed before the file is compacted.
        cx.reset();
        QVERIFY(Module6::CompacterBase(m_base, QString()));
        Base::Connexion apres(m_base);
        QCOMPARE(apres
                     .valeur(QStringLiteral("SELECT rtrim(P.IdPat) FROM %1 JOIN PATIENT AS P ON P.rowid = %1.rowid "
                                            "WHERE %1 MATCH '\"UPU\"'")
                                 .arg(QLatin1String(Schema::kTableRecherche)))
                     .toString(),
                 QStringLiteral("P3"));
    }

    // More changes waiting than patients (most of them deleted): the index is made again from those left.
    void indexRechercheRefait()
    {
        // 10005 patients are added in one transaction and indexed, then all but two are deleted,
        // leaving 10003 changes waiting for 2 patients.
        Schema::creerBaseCourante(m_base);
        Base::Connexion c(m_base);
        {
            Base::Transaction t(c);
            for (int i = 0; i < 10005; ++i)
                c.executer("INSERT INTO PATIENT VALUES (?, ?, 'Jean', '01021950', 1, '75001', 0)",
                           {QStringLiteral("P%1").arg(i), i == 7 ? QStringLiteral("GARDE") : QStringLiteral("NOM")});
            t.valider();
        }
        Schema::mettreAJourRecherche(c);
        c.executer("DELETE FROM PATIENT WHERE IdPat NOT IN ('P7', 'P8')");
        Schema::mettreAJourRecherche(c);
        QVERIFY(!Schema::rechercheEnAttente(c));
        const QString table = QLatin1String(Schema::kTableRecherche);
        // Passing the integrity check shows the rebuilt index matches its content.
        c.executer(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(table));
        QCOMPARE(c.valeur(QStringLiteral("SELECT group_concat(P.IdPat) FROM %1 JOIN PATIENT AS P ON P.rowid = %1.rowid "
                                         "WHERE %1 MATCH '\"Jea\"'")
                              .arg(table))
                     .toString(),
                 QStringLiteral("P7,P8"));
        // GARDE is the name of P7 alone; one match shows no row of a deleted patient is left.
        QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH '\"ARD\"'").arg(table)).toInt(), 1);
    }

    // Adding the summary columns fails partway, and the columns added before the failure are
    // removed with it.
    void echecAuMilieuDesAjoutsRhs()
    {
        Schema::creerAncienneBase(m_base);
        {
            Base::Connexion c(m_base);
            // Adding Diag12 ahead of time makes the addition of that column collide.
            c.executer("ALTER TABLE RHS ADD COLUMN Diag12 TEXT");
        }
        const QStringList avant = colonnesDe(m_base, "RHS");
        try {
            Module1::AjouterChampsRHS("RHS", Base::chaineConnexion(m_base));
            QFAIL("pas d'erreur");
        } catch (const Erreur& e) {
            QVERIFY(e.description().startsWith("Impossible d'ajouter de nouveaux champs à la table de RHS. "));
        }
        QCOMPARE(colonnesDe(m_base, "RHS"), avant);
    }

    // At start a failing upgrade is told as it is, without icon, and the later ones still run: an RHS of 34
    // columns gets no column added, its completion with the type copy (one pass) fails, the stays still get their
    // number, and the completion is not recorded as done.
    void miseANiveauEchecPuisSuite()
    {
        Schema::creerAncienneBase(m_base);
        {
            Base::Connexion c(m_base);
            c.executer("ALTER TABLE RHS ADD COLUMN Diag12 TEXT");
            c.executer("INSERT INTO SEJOUR VALUES ('     12', 'P1', 1)");
        }
        InterlocuteurTest i;
        Module1::MettreANiveauBase(m_base, i);
        QStringList debuts;
        for (const auto& m : i.messages) {
            // Only the text up to the first period is kept, since the details after it vary.
            debuts << m.texte.section(QLatin1Char('.'), 0, 0);
            QCOMPARE(m.titre, QString("Vantor"));
            QCOMPARE(m.icone, Icone::Aucune);
        }
        QCOMPARE(debuts, QStringList{"Impossible de mettre à jour la table de RHS"});
        const Base::Connexion c(m_base);
        // The stay key "12" with 18 spaces, 20 characters in all, as in miseANiveau.
        QCOMPARE(c.valeur("SELECT NumAdminSejour FROM SEJOUR").toString(), QString(18, ' ') + "12");
        // Zero means the completion was never recorded as done.
        QCOMPARE(Schema::versionMiseANiveau(c, Schema::kCompletion), 0);
    }

    // A step that fails by its own message alone (a table that is missing) stops no other: the stays still get
    // their administrative number. A database that cannot be opened stops them all, told once.
    void miseANiveauArretSurLaBaseSeule_data()
    {
        QTest::addColumn<bool>("ouvrable");
        QTest::newRow("table_absente") << true;
        // The same file, once only missing its RHS table, once overwritten so that it is no longer
        // a database.
        QTest::newRow("base_inutilisable") << false;
    }
    void miseANiveauArretSurLaBaseSeule()
    {
        QFETCH(bool, ouvrable);
        Schema::creerAncienneBase(m_base);
        {
            Base::Connexion c(m_base);
            c.executer("DROP TABLE RHS");
            c.executer("INSERT INTO SEJOUR VALUES ('     12', 'P1', 1)");
        }
        // 4096 bytes of 'x' replace the file's content, so it can no longer be read as a database.
        if (!ouvrable)
            QVERIFY(OutilsTest::ecrireOctets(m_base, QByteArray(4096, 'x')));
        InterlocuteurTest i;
        Module1::MettreANiveauBase(m_base, i);
        QVERIFY(!i.messages.empty());
        // In both cases the first message starts with the same prefix followed by the path.
        QVERIFY2(i.messages[0].texte.startsWith("Erreur d'initialisation de la base : " + m_base),
                 qPrintable(i.messages[0].texte));
        if (!ouvrable) {
            // A file that cannot be opened yields exactly one message and no further step runs.
            QCOMPARE(i.messages.size(), size_t(1));
            return;
        }
        QVERIFY(colonnesDe(m_base, "SEJOUR").contains("NumAdminSejour"));
        const Base::Connexion c(m_base);
        QCOMPARE(c.valeur("SELECT NumAdminSejour FROM SEJOUR").toString(), QString(18, ' ') + "12");
    }

    // The completion reads every summary: recorded in the database with its last step, it is not run again at a
    // later start, unless that start adds a column, which it then fills whatever the record says.
    void completionNotee()
    {
        ancienneBaseRemplie();
        demarrer(m_base);
        {
            const Base::Connexion c(m_base);
            // Version 1 shows the completion recorded as done after the first start.
            QCOMPARE(Schema::versionMiseANiveau(c, Schema::kCompletion), 1);
            // What only a writer outside the program could leave: the next start does not look for it.
            c.executer("INSERT INTO RHS (IdMvt, NumSem) VALUES ('   1234x', '112005')");
        }
        demarrer(m_base);
        // The summary added after the completion keeps a NULL Diag6, showing the second start did
        // not run the completion again.
        QVERIFY(Base::Connexion(m_base).valeur("SELECT Diag6 IS NULL FROM RHS WHERE NumSem = '112005'").toBool());

        const QString autre = m_programme->chemin("Autre.mdb");
        // Moving the upgraded file away lets ancienneBaseRemplie create a new old-layout file at
        // the same path.
        QFile::rename(m_base, autre);
        ancienneBaseRemplie();
        {
            const Base::Connexion c(m_base);
            Base::Transaction t(c);
            // The completion is recorded as done on a file that still lacks its columns, to show
            // that a start which adds columns fills them anyway.
            Schema::noterMiseANiveau(c, Schema::kCompletion, 1);
            t.valider();
        }
        demarrer(m_base);
        const Base::Connexion c(m_base);
        // All four summaries have the filled Diag20 and ZoneReservee.
        QCOMPARE(c.valeur("SELECT count(*) FROM RHS WHERE Diag20 = '        ' AND ZoneReservee = '   '").toInt(), 4);
        QCOMPARE(c.valeur("SELECT TypeActiv FROM RHS ORDER BY IdRhs").toString(), QString("1"));
    }

    // Once, at start: the weeks of type 1 or 5 of a stay whose type carries no dates take that type, from 2007 in
    // their own domain, before 2007 the form 1 to 4; the weeks of full-time stays are left as they are, those of a
    // movement without an entry date too. Recorded in the database: a later start does not look again.
    void semainesDesSejoursSansDates()
    {
        // Stays whose type carries no dates: the types of some of their weeks are rewritten once,
        // and the rewrite is recorded.
        Schema::creerBaseCourante(m_base);
        const auto semaines = [this] {
            QStringList r;
            Base::Connexion c(m_base);
            QSqlQuery q = c.executer("SELECT trim(substr(IdMvt, 1, 7)), NumSem, TypeActiv FROM RHS ORDER BY IdRhs");
            while (q.next())
                r << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
            return r;
        };
        {
            Base::Connexion c(m_base);
            // Stay 4 is full time, stay 3 too but its movement has no entry date.
            const std::tuple<const char*, int, const char*, QStringList> sejours[] = {
                {"1", 2, "", {"502006:1", "012007:5", "022007:1", "032007:2"}},
                {"2", 7, "", {"012008:5", "022008:1"}},
                {"3", 5, "", {"012008:5"}},
                {"4", 1, "01012008", {"022008:2"}}};
            for (const auto& [sejour, type, entree, resumes] : sejours) {
                // Stay keys are seven characters, right-justified with spaces, like those of
                // ancienneBaseRemplie.
                const QString id = QString::fromLatin1(sejour).rightJustified(7, ' ');
                c.executer("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv) VALUES (?, 'P1', ?)", {id, type});
                c.executer("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt) VALUES (?, ?, 'U1  ', ?)",
                           {id + "U1  ", id, QString::fromLatin1(entree)});
                for (const QString& r : resumes)
                    c.executer("INSERT INTO RHS (IdMvt, NumSem, TypeActiv) VALUES (?, ?, ?)",
                               {id + "U1  ", r.left(6), r.mid(7)});
            }
        }
        demarrer(m_base);
        // Stay 1 of type 2: 1 becomes 2 and 5 becomes 6, type 2 unchanged; stay 2 of type 7: 5
        // becomes 7 and 1 becomes 3; stays 3 and 4 unchanged.
        QCOMPARE(semaines(), (QStringList{"1|502006|2", "1|012007|6", "1|022007|2", "1|032007|2", "2|012008|7",
                                          "2|022008|3", "3|012008|5", "4|022008|2"}));
        {
            const Base::Connexion c(m_base);
            QCOMPARE(Schema::versionMiseANiveau(c, Schema::kTypesSemaines), 1);
            c.executer("INSERT INTO RHS (IdMvt, NumSem, TypeActiv) VALUES ('      1U1  ', '042007', '1')");
        }
        demarrer(m_base);
        // A type 1 week added after the step was recorded keeps type 1 at the next start.
        QCOMPARE(semaines().last(), QStringLiteral("1|042007|1"));
    }

    void ajouterChampsOpt_data()
    {
        QTest::addColumn<QString>("deja");
        QTest::newRow("aucune_note") << QString();
        QTest::newRow("opt1_seule") << "ALTER TABLE SEJOUR ADD COLUMN Opt1 TEXT";
        // The rows cover neither column, SEJOUR.Opt1 only and MVT.Opt2 only already present before
        // the call.
        QTest::newRow("opt2_seule") << "ALTER TABLE MVT ADD COLUMN Opt2 TEXT";
    }

    void ajouterChampsOpt()
    {
        QFETCH(QString, deja);
        Schema::creerAncienneBase(m_base);
        if (!deja.isEmpty())
            Base::Connexion(m_base).executer(deja);
        // Each missing column is added without failing on the one already there.
        Module1::AjouterChampsOpt(Base::chaineConnexion(m_base));
        QVERIFY(colonnesDe(m_base, "SEJOUR").contains("Opt1"));
        QVERIFY(colonnesDe(m_base, "MVT").contains("Opt2"));
    }

    // Probes and changes against a path with no file: the probes answer -1, the changes throw, and
    // none of them creates the file.
    void baseAbsenteJamaisCreee()
    {
        const QString chaine = Base::chaineConnexion(m_base);
        QCOMPARE(Module1::TableManquante("RHS", chaine), -1);
        QString message;
        QCOMPARE(Module1::NombreChamps("RHS", m_base, &message), -1);
        // The message holds two lines, split by a carriage return and newline, both ending with
        // the path.
        QCOMPARE(message,
                 "Erreur d'initialisation de la base : " + m_base + "\r\nBase de données introuvable : " + m_base);
        QVERIFY_THROWS_EXCEPTION(Erreur, Module1::AjouterChampsOpt(chaine));
        QVERIFY_THROWS_EXCEPTION(Erreur, Module1::CompleterChampsRHS(chaine));
        QVERIFY(!QFile::exists(m_base));
    }

    void sondes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("manquante");
        QTest::addColumn<int>("champs");
        // An empty table counts as present: 0 for the probe of a missing table and 50 columns.
        QTest::newRow("table_vide") << "RHS" << 0 << 50;
        // The table is found although its name is given in another case.
        QTest::newRow("casse_differente") << "sejour" << 0 << 5;
        QTest::newRow("table_absente") << "Recod" << -1 << -1;
    }

    void sondes()
    {
        QFETCH(QString, table);
        QFETCH(int, manquante);
        QFETCH(int, champs);
        Schema::creerBaseCourante(m_base);
        QCOMPARE(Module1::TableManquante(table, Base::chaineConnexion(m_base)), manquante);
        QCOMPARE(Module1::NombreChamps(table, m_base), champs);
    }

    void clesEtTextesCadres()
    {
        Schema::creerBaseCourante(m_base);
        Base::Connexion c(m_base);
        c.executer("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv) VALUES (?, ?, ?)",
                   {"   1234", "abc                 ", 1});
        // The admission number inserted as "abc" is found with "ABC": that column compares without
        // regard to case.
        QCOMPARE(c.valeur("SELECT IdSejour FROM SEJOUR WHERE NumAdmin = ?", {"ABC                 "}).toString(),
                 QString("   1234"));
        // The stay key keeps its text type, so an integer 1234 does not match "   1234".
        QCOMPARE(c.valeur("SELECT typeof(IdSejour) FROM SEJOUR").toString(), QString("text"));
        QVERIFY(!c.valeur("SELECT 1 FROM SEJOUR WHERE IdSejour = ?", {1234}).isValid());
        // Keys the failure paths rely on.
        QVERIFY_THROWS_EXCEPTION(Erreur, c.executer("INSERT INTO SEJOUR (IdSejour) VALUES ('   1234')"));
        c.executer("INSERT INTO RHS (IdMvt, NumSem) VALUES ('m', '012007')");
        // "m" and "M" collide on the summary key of movement and week, which is compared without
        // regard to case.
        QVERIFY_THROWS_EXCEPTION(Erreur, c.executer("INSERT INTO RHS (IdMvt, NumSem) VALUES ('M', '012007')"));
    }

    void lireEtablissement_data()
    {
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("finess");
        // Rows give the SQL to run, or empty for an empty table, or "-" for no file at all, with
        // the name and number expected in the settings.
        QTest::newRow("premiere_ligne") << "INSERT INTO ETABLISSEMENT VALUES ('Clinique des Pins', '123456789'), "
                                           "('Autre', '999999999')"
                                        << "Clinique des Pins"
                                        << "123456789";
        QTest::newRow("table_vide") << ""
                                    << ""
                                    << "";
        QTest::newRow("base_absente") << "-"
                                      << ""
                                      << "";
    }

    void lireEtablissement()
    {
        QFETCH(QString, ligne);
        QFETCH(QString, nom);
        QFETCH(QString, finess);
        // The settings file lives at the root of the program folder.
        const QString ini = m_programme->racine() + "/Vantor.ini";
        // Both values are set beforehand, so the test shows they are overwritten, emptied when the
        // table has no row.
        QVERIFY(Module6::EcrireIni(ini, "Etablissement", "Etab_Nom", "Ancien nom"));
        QVERIFY(Module6::EcrireIni(ini, "Etablissement", "Finess", "000000000"));
        if (ligne != "-") {
            Schema::creerBaseCourante(m_base);
            if (!ligne.isEmpty())
                Base::Connexion(m_base).executer(ligne);
        }
        Module1::LireEtablissement(Base::chaineConnexion(m_base));
        QCOMPARE(Module6::LireIni(ini, "Etablissement", "Etab_Nom"), nom);
        QCOMPARE(Module6::LireIni(ini, "Etablissement", "Finess"), finess);
        // Reading the establishment never creates a database file at a missing path.
        QCOMPARE(QFile::exists(m_base), ligne != "-");
    }

    // Settings that cannot be written keep whatever they held, maybe another database's establishment: said.
    void lireEtablissementNonEcrit()
    {
        Schema::creerBaseCourante(m_base);
        // A directory at the settings file's path makes writing it fail.
        QVERIFY(QDir(m_programme->racine()).mkdir("Vantor.ini"));
        // Clears the recorded notices so only the one raised by this call is counted.
        Avis::effacer();
        Module1::LireEtablissement(Base::chaineConnexion(m_base));
        QCOMPARE(Avis::vus().size(), size_t(1));
        QVERIFY(Avis::vus()[0].texte.startsWith("Le nom et le numéro FINESS de l'établissement n'ont pas pu être"));
        QCOMPARE(Avis::vus()[0].icone, Icone::Exclamation);
    }
};

// Runs the tests without a graphical application; the moc include that follows is needed because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
