/*
 * Tests the database maintenance routines of Administrer: the name proposed for a copy,
 * duplicating a database, padding short codes in summaries, repairing a database and its indexes,
 * and the three deletions that ask before acting. Each test builds a fresh BaseRemplie, a program
 * folder whose main database holds one row in each table of kTables. It acts on that database
 * through its path or its connection string, then checks the files in the Bd folder, the rows
 * counted per table, and what the test interlocutor was asked and told. Tests that damage the file
 * first release the fixture's own connection, cx, so the damage is written to a closed database.
 */
#include "BaseEndommagee.h"
#include "DossierProgramme.h"
#include "FauxGroupeur.h"
#include "MaintenanceBase.h"
#include "OutilsTest.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

using Reponse = Groupage::Interlocuteur::Reponse;

// A main database holding a patient, a stay, a movement, a summary, a unit and the establishment.
struct BaseRemplie : DossierProgramme
{
    // Creates and opens the database, then fills one row per table in an order where each row
    // names the one before: the patient P1, a stay of P1, a movement of that stay, a summary of
    // that movement, then the unit and the establishment inserted directly in SQL.
    BaseRemplie()
    {
        creerBase();
        ouvrirBase();
        patient(QStringLiteral("P1"), QStringLiteral("ZORGLUB"), QStringLiteral("Anne"), QStringLiteral("01021950"), 2,
                QStringLiteral("75001"), 0);
        sejourDe(QStringLiteral("P1"), 1, 1, QStringLiteral("ADM1"));
        mvt = mouvement(1, QStringLiteral("U01 "), QStringLiteral("02012006"), QStringLiteral("8"), QStringLiteral("1"),
                        QStringLiteral("15012006"), QStringLiteral("8"), QStringLiteral("1"));
        resume(mvt, QStringLiteral("012006"), QStringLiteral("1111111"), QStringLiteral("01"), QStringLiteral("123"),
               QStringLiteral("00"));
        cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01', 'Rééducation')"));
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
    }

    // Counts the rows of a table through the fixture's connection; the table name goes through
    // Base::identifiant before it is joined into the SQL text.
    [[nodiscard]] qint64 lignes(const QString& table) const
    {
        return cx->valeur(QStringLiteral("SELECT count(*) FROM ") + Base::identifiant(table)).toLongLong();
    }

    // The fixture movement's id, so a test can find the fixture's own summary apart from the rows
    // it adds itself.
    QString mvt;
};

// The tables whose row counts dupliquer compares between database and copy, and whose emptiness
// supprimer checks after each deletion.
const QStringList kTables = {"PATIENT", "SEJOUR", "MVT", "RHS", "UM", "ETABLISSEMENT"};

} // namespace

class TstMaintenanceBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nomPropose_data();
    void nomPropose();
    void dupliquer();
    void dupliquer_refusee_data();
    void dupliquer_refusee();
    void dupliquer_base_illisible();
    void longueurCodes_data();
    void longueurCodes();
    void longueurCodes_tout_ou_rien();
    void reparer_base_saine();
    void reparer_index_endommage();
    void reparer_base_absente();
    void sans_journal_apres_fermeture();
    void supprimer_data();
    void supprimer();
    void supprimer_sans_reponse();
};

// The proposed name is the file name without its last extension, with 1 appended; points earlier
// in the name stay, so base.2006.mdb gives base.20061.
void TstMaintenanceBase::nomPropose_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("propose");
    QTest::newRow("bdio") << "/prog/Bd/Bdio.mdb"
                          << "Bdio1";
    QTest::newRow("points_dans_le_nom") << "/prog/Bd/base.2006.mdb"
                                        << "base.20061";
    QTest::newRow("sans_extension") << "/prog/Bd/base"
                                    << "base1";
}

void TstMaintenanceBase::nomPropose()
{
    QFETCH(QString, chemin);
    QFETCH(QString, propose);
    QCOMPARE(Administrer::NomPropose(chemin), propose);
}

// The copy sits beside the database, owner-only, with every committed row: those still in the journal of
// another open connection too.
void TstMaintenanceBase::dupliquer()
{
    // P2 is committed after the fixture is built, so the copy must also carry the most recent row.
    BaseRemplie p;
    p.patient(QStringLiteral("P2"), QStringLiteral("RECENT"), QStringLiteral("Luc"), QStringLiteral("00000000"), 1,
              QString(), 0);
    const QString copie = p.chemin(QStringLiteral("Bd/Copie.mdb"));

    // The second argument is a bare name: the copy is expected as Bd/Copie.mdb, beside the
    // database.
    Administrer::DupliquerBase(p.base, QStringLiteral("Copie"));

    QVERIFY(QFileInfo(copie).isFile());
    // Masks the group and other read and write bits; the result must be empty, so only the owner
    // can read or write the copy.
    QCOMPARE(QFileInfo(copie).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    {
        const Base::Connexion c(copie);
        for (const QString& t : kTables) {
            QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM ") + Base::identifiant(t)).toLongLong(),
                     p.lignes(t));
        }
        QCOMPARE(c.valeur(QStringLiteral("SELECT Nom FROM PATIENT WHERE IdPat = ?"),
                          {DossierProgramme::idPat(QStringLiteral("P2"))})
                     .toString(),
                 QStringLiteral("RECENT"));
        // The copy must also pass the engine's own integrity check, not only hold the right
        // counts.
        QCOMPARE(c.valeur(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The same name again: refused, the first copy as it was.
    const QByteArray avant = OutilsTest::lireOctets(copie);
    // A copy under a name already taken must throw an Erreur numbered 58, and the bytes read
    // before the call prove the existing copy was not rewritten.
    try {
        Administrer::DupliquerBase(p.base, QStringLiteral("Copie"));
        QFAIL("copie remplacée");
    } catch (const Erreur& e) {
        QCOMPARE(e.numero(), 58);
    }
    QCOMPARE(OutilsTest::lireOctets(copie), avant);

    // The name is taken as typed: spaces are part of it.
    Administrer::DupliquerBase(p.base, QStringLiteral(" Copie"));
    // The leading space stays in the file name: no trimming is applied to what was typed.
    QVERIFY(QFileInfo::exists(p.chemin(QStringLiteral("Bd/ Copie.mdb"))));
}

void TstMaintenanceBase::dupliquer_refusee_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("horsDossier");
    // Each row is a name that would reach outside Bd; horsDossier is a file, relative to the
    // program folder, that the test checks was not created.
    QTest::newRow("dossier_parent") << "../x"
                                    << "x.mdb";
    QTest::newRow("barre_inverse") << "..\\x"
                                   << "x.mdb";
    QTest::newRow("chemin_absolu") << "/tmp/x"
                                   << "x.mdb";
}

// A name holding a folder is refused before anything is written.
void TstMaintenanceBase::dupliquer_refusee()
{
    QFETCH(QString, nom);
    QFETCH(QString, horsDossier);
    BaseRemplie p;
    // The list of files in Bd before the call must equal the list after it, so a refused name
    // leaves nothing behind.
    const QStringList avant = QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files);
    try {
        Administrer::DupliquerBase(p.base, nom);
        QFAIL("nom accepté");
    } catch (const Erreur& e) {
        QCOMPARE(e.description(), QStringLiteral("Indiquer uniquement un nom de fichier, sans dossier."));
    }
    QCOMPARE(QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files), avant);
    QVERIFY(!QFileInfo::exists(p.chemin(horsDossier)));
}

// A database the engine cannot read leaves no copy behind; a missing one makes none.
void TstMaintenanceBase::dupliquer_base_illisible()
{
    BaseRemplie p;
    // The fixture's connection is released so the header is damaged on a closed file; the helper's
    // own failed checks only return from the helper, so the test stops here if any of them failed.
    p.cx.reset();
    endommagerEntete(p.base);
    QVERIFY(!QTest::currentTestFailed());
    try {
        Administrer::DupliquerBase(p.base, QStringLiteral("Copie"));
        QFAIL("copie d'une base endommagée");
    } catch (const Erreur& e) {
        // Refused by the engine as the database is opened, before the copy's file is made.
        QCOMPARE(e.numero(), 14);
    }
    QVERIFY(!QFileInfo::exists(p.chemin(QStringLiteral("Bd/Copie.mdb"))));

    // A path to no file throws an Erreur numbered 53 and still makes no copy.
    try {
        Administrer::DupliquerBase(p.chemin(QStringLiteral("Bd/Absente.mdb")), QStringLiteral("Copie"));
        QFAIL("copie d'une base absente");
    } catch (const Erreur& e) {
        QCOMPARE(e.numero(), 53);
    }
    QVERIFY(!QFileInfo::exists(p.chemin(QStringLiteral("Bd/Copie.mdb"))));
}

void TstMaintenanceBase::longueurCodes_data()
{
    QTest::addColumn<QVariant>("valeur");
    QTest::addColumn<QString>("semaine");
    QTest::addColumn<QVariant>("attendu");
    // A null QString variant, so the null row checks that NULL stays NULL instead of becoming an
    // empty string.
    const QVariant nul = QVariant(QMetaType::fromType<QString>());
    // In a week of 2001, codes shorter than six characters are trimmed then padded to six, so "
    // A01 " becomes "A01   " and an empty string six spaces; seven-character codes stay as stored,
    // spaces included; a 2002 week, an unreadable week or a five-character week leaves the code
    // unchanged.
    QTest::newRow("court_2001") << QVariant("A01") << "522001" << QVariant("A01   ");
    QTest::newRow("entoure_d_espaces") << QVariant(" A01 ") << "012001" << QVariant("A01   ");
    QTest::newRow("six_caracteres") << QVariant("A01BCD") << "011999" << QVariant("A01BCD");
    QTest::newRow("sept_gardes") << QVariant("A01BCDE") << "522001" << QVariant("A01BCDE");
    QTest::newRow("sept_entoures_gardes") << QVariant(" A01BCDE ") << "522001" << QVariant(" A01BCDE ");
    QTest::newRow("vide") << QVariant("") << "522001" << QVariant("      ");
    QTest::newRow("nul_garde") << nul << "522001" << nul;
    QTest::newRow("2002_intact") << QVariant("A01") << "012002" << QVariant("A01");
    QTest::newRow("semaine_illisible") << QVariant("A01") << "5x2001" << QVariant("A01");
    QTest::newRow("semaine_courte") << QVariant("A01") << "52001" << QVariant("A01");
}

// The eight code columns of one summary take the same value; the ninth diagnosis is not one of them.
void TstMaintenanceBase::longueurCodes()
{
    QFETCH(QVariant, valeur);
    QFETCH(QString, semaine);
    QFETCH(QVariant, attendu);
    BaseRemplie p;
    const QStringList colonnes = {"CodeP", "CodeM", "CodeE", "Diag1", "Diag2", "Diag3", "Diag4", "Diag5", "Diag6"};
    // One summary row whose NumSem is the week under test and whose nine code columns all hold the
    // same value; IdMvt 'X' keeps it apart from the fixture's summary.
    p.cx->executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, CodeP, CodeM, CodeE, Diag1, Diag2, Diag3, Diag4, "
                                  "Diag5, Diag6) VALUES ('X', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {semaine, valeur, valeur, valeur, valeur, valeur, valeur, valeur, valeur, valeur});

    Administrer::ReparerLongueurCodes(p.chaine());

    QSqlQuery r = p.cx->executer(QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM RHS WHERE IdMvt = 'X'"));
    QVERIFY(r.next());
    // Indexes 0 to 7 are CodeP to Diag5 and must match the expected value and nullness; index 8 is
    // Diag6, which must keep the value as inserted.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(r.value(i).isNull(), attendu.isNull());
        QCOMPARE(r.value(i).toString(), attendu.toString());
    }
    QCOMPARE(r.value(8).toString(), valeur.toString());
    // The summary of 2006, without codes, is not touched.
    QVERIFY(p.cx->valeur(QStringLiteral("SELECT CodeP FROM RHS WHERE IdMvt = ?"), {p.mvt}).isNull());
}

// A column refused part way leaves every column as it was.
void TstMaintenanceBase::longueurCodes_tout_ou_rien()
{
    BaseRemplie p;
    // CodeP 'A01' in week 522001 qualifies for padding, and the trigger aborts any update of
    // Diag1, so the repair fails part way through its columns.
    p.cx->executer(
        QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, CodeP, Diag1) VALUES ('X', '522001', 'A01', 'B02')"));
    p.cx->executer(QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE OF Diag1 ON RHS BEGIN "
                                  "SELECT RAISE(ABORT, 'Diag1 refusé'); END"));
    try {
        Administrer::ReparerLongueurCodes(p.chaine());
        QFAIL("échec non signalé");
    } catch (const Erreur& e) {
        QVERIFY(e.description().contains(QStringLiteral("Diag1 refusé")));
    }
    // CodeP still reads 'A01' unpadded, so no column kept a change once Diag1 was refused.
    QCOMPARE(p.cx->valeur(QStringLiteral("SELECT CodeP FROM RHS WHERE IdMvt = 'X'")).toString(), QStringLiteral("A01"));
}

void TstMaintenanceBase::reparer_base_saine()
{
    BaseRemplie p;
    // A sound database yields an empty list of problems and keeps its patient.
    const std::vector<Erreur> problemes = Administrer::ReparerBase(p.base);
    QVERIFY(problemes.empty());
    QCOMPARE(p.lignes(QStringLiteral("PATIENT")), qint64(1));
}

// Each problem of the check is told; the rebuild of the indexes then mends an index that disagrees with
// its table.
void TstMaintenanceBase::reparer_index_endommage()
{
    BaseRemplie p;
    p.cx.reset();
    // The index entry of PATIENT_Nom is altered to ZORGLUA while the table row keeps ZORGLUB, on a
    // closed file, and the helper's failures are checked as for the header.
    endommagerIndex(p.base, QStringLiteral("PATIENT_Nom"), "ZORGLUB", "ZORGLUA");
    QVERIFY(!QTest::currentTestFailed());

    const std::vector<Erreur> problemes = Administrer::ReparerBase(p.base);

    QVERIFY(!problemes.empty());
    // Every problem reported carries number 11 and names the damaged index.
    for (const Erreur& e : problemes) {
        QCOMPARE(e.numero(), 11);
        QVERIFY2(e.description().contains(QStringLiteral("PATIENT_Nom")), qPrintable(e.description()));
    }
    const Base::Connexion c(p.base);
    QCOMPARE(c.valeur(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // After the rebuild the table's name is found again, and a second repair finds nothing to
    // report.
    QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM PATIENT WHERE Nom = 'ZORGLUB'")).toInt(), 1);
    QVERIFY(Administrer::ReparerBase(p.base).empty());
}

// The repair and the duplication run while the windows hold their own connections; once every connection is
// closed, as at the end of the program, no journal file is left beside the database or its copy.
void TstMaintenanceBase::sans_journal_apres_fermeture()
{
    BaseRemplie p;
    {
        // A read-only connection held open throughout, as a window would hold it; it must still
        // read the patient after all three routines have run.
        const Base::Connexion fenetre(p.base, Base::Acces::Lecture);
        QVERIFY(Administrer::ReparerBase(p.base).empty());
        Administrer::ReparerLongueurCodes(p.chaine());
        Administrer::DupliquerBase(p.base, QStringLiteral("Copie"));
        QCOMPARE(fenetre.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toInt(), 1);
        // The fixture's connection closes inside the block, so when fenetre closes too no
        // connection is left open before the files are listed.
        p.cx.reset();
    }
    // Only the two database files may remain in Bd; any journal file left beside either would
    // lengthen the list.
    QCOMPARE(QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files),
             (QStringList{QStringLiteral("Bdio.mdb"), QStringLiteral("Copie.mdb")}));
}

void TstMaintenanceBase::reparer_base_absente()
{
    const DossierProgramme p;
    // A missing database gives one problem numbered 53, and the repair must not create the file.
    const QString absente = p.chemin(QStringLiteral("Absente.mdb"));
    const std::vector<Erreur> problemes = Administrer::ReparerBase(absente);
    QCOMPARE(problemes.size(), size_t(1));
    QCOMPARE(problemes.front().numero(), 53);
    QVERIFY(!QFileInfo::exists(absente));
}

void TstMaintenanceBase::supprimer_data()
{
    // routine picks an entry of the routines array (0 whole database, 1 patients, 2 stays);
    // reponse is the answer queued for the single question; videes names the tables that must be
    // empty afterwards.
    QTest::addColumn<int>("routine");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("resultat");
    QTest::addColumn<QStringList>("videes");
    const QString base = QStringLiteral("Supprimer entièrement la base de données?");
    const QString patients = QStringLiteral("Supprimer uniquement les données référant aux patients?");
    const QString sejours = QStringLiteral("Supprimer uniquement les données référant aux séjours?");
    const int ok = int(Reponse::Ok);
    const int annuler = int(Reponse::Annuler);
    // Deleting the stays empties SEJOUR, MVT and RHS but keeps PATIENT; UM and ETABLISSEMENT keep
    // their rows in every row of data.
    QTest::newRow("base") << 0 << ok << base << 1 << QStringList{"PATIENT", "SEJOUR", "MVT", "RHS"};
    QTest::newRow("patients") << 1 << ok << patients << 1 << QStringList{"PATIENT"};
    QTest::newRow("sejours") << 2 << ok << sejours << 1 << QStringList{"SEJOUR", "MVT", "RHS"};
    // A cancelled question returns 0, deletes nothing and shows no message.
    QTest::newRow("base_annulee") << 0 << annuler << base << 0 << QStringList();
    QTest::newRow("sejours_annulee") << 2 << annuler << sejours << 0 << QStringList();
}

void TstMaintenanceBase::supprimer()
{
    QFETCH(int, routine);
    QFETCH(int, reponse);
    QFETCH(QString, question);
    QFETCH(int, resultat);
    QFETCH(QStringList, videes);
    BaseRemplie p;
    InterlocuteurTest i;
    i.reponses.push_back(Reponse(reponse));
    using Routine = int (*)(const QString&, Groupage::Interlocuteur&);
    // All three routines share one signature, taking the connection string and the interlocutor,
    // and return 1 when the deletion ran or 0 when it was cancelled.
    const Routine routines[] = {&Administrer::SupprimerBase, &Administrer::SupprimerPatients,
                                &Administrer::SupprimerSejours};

    QCOMPARE(routines[routine](p.chaine(), i), resultat);

    QCOMPARE(i.questions.size(), size_t(1));
    QCOMPARE(i.questions.front().texte, question);
    QCOMPARE(i.questions.front().titre, QStringLiteral("Information"));
    QCOMPARE(i.questions.front().boutons, Groupage::Interlocuteur::Boutons::OkAnnuler);
    // A table must be empty exactly when it is listed in videes.
    for (const QString& t : kTables)
        QCOMPARE(p.lignes(t) == 0, videes.contains(t));
    if (resultat == 1) {
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages.front().texte, QStringLiteral("Suppression terminée."));
        QCOMPARE(i.messages.front().titre, QStringLiteral("Information"));
        QCOMPARE(i.messages.front().icone, Icone::Information);
        // A completed deletion records one debut and one fin on the interlocutor, alongside its
        // single message.
        QCOMPARE(i.debuts, 1);
        QCOMPARE(i.fins, 1);
    } else {
        QVERIFY(i.messages.empty());
    }
}

// Nobody to answer (a run without windows): nothing is deleted.
void TstMaintenanceBase::supprimer_sans_reponse()
{
    BaseRemplie p;
    // A plain Groupage::Interlocuteur, with no queued answer; SupprimerBase must return 0 and
    // every table keep its rows.
    Groupage::Interlocuteur personne;
    QCOMPARE(Administrer::SupprimerBase(p.chaine(), personne), 0);
    for (const QString& t : kTables)
        QVERIFY(p.lignes(t) > 0);
}

// Runs every private slot of the test class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstMaintenanceBase)
#include "tst_MaintenanceBase.moc"
