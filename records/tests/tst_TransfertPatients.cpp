#include "Class4.h"
#include "Erreur.h"
#include "FauxGroupeur.h"
#include "Fixture.h"
#include "LignesBase.h"
#include "OutilsTest.h"
#include "TransfertPatients.h"

#include <QDir>
#include <QTest>

namespace {

// A patient line: each field padded to its width, in the file's bytes.
QByteArray ligne(const QByteArray& nom, const QByteArray& prenom, const QByteArray& id, const QByteArray& dateN,
                 const QByteArray& sexe, const QByteArray& codeGeo, const QByteArray& archiver)
{
    const auto cadre = [](const QByteArray& v, int largeur) { return v + QByteArray(largeur - v.size(), ' '); };
    return cadre(nom, 80) + cadre(prenom, 40) + cadre(id, 20) + dateN + sexe + cadre(codeGeo, 5) + archiver;
}

const QByteArray kCrLf = "\r\n";

QStringList lignesDe(const Base::Connexion& c, const QString& sql)
{
    return OutilsTest::lignes(c, sql);
}

} // namespace

class TestTransfertPatients : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    QString m_rapport;

    [[nodiscard]] QString chemin(const QString& nom) const { return f->chemin(nom); }

    // Three patients in a database whose patients were stored by the card (identifiers padded to 20).
    void troisPatients() const
    {
        f->patient("A0001               ", "DUPONT", "Jean", "15031950", 1, "75001", 0);
        f->cx->executer("INSERT INTO PATIENT VALUES ('B2                  ', 'Lefèvre', 'Œdipe', '  ', 2, '69002', "
                        "NULL)");
        f->patient("C3                  ", "\"DE\" LA TOUR", "Anne", "01022001", 2, "13100", 1);
    }

    [[nodiscard]] int importer(const QString& fichier) const
    {
        int iRet = -5;
        TransfertPatients(f->chaine()).Importer(fichier, iRet);
        return iRet;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        QVERIFY(QDir().mkpath(f->temp()));
        f->reglage("Temp", f->temp());
        m_rapport = f->temp() + "/Import_Pat.err";
    }
    void cleanup() { f.reset(); }

    // In the order of the names, each field in its place, the blanks of the stored dates and flags written back,
    // "è" and "Œ" as one byte each, a name beginning with a quote kept whole; an older file replaced.
    void exporter()
    {
        troisPatients();
        f->cx->executer("CREATE TABLE Table1 (Ligne TEXT)");
        QVERIFY(OutilsTest::ecrireOctets(chemin("Patients.txt"), "ancien\r\n"));
        int iRet = -1;
        TransfertPatients(f->chaine()).Exporter("Patients.txt", f->racine(), iRet);
        QCOMPARE(iRet, 3);
        const QByteArray attendu = ligne("\"DE\" LA TOUR", "Anne", "C3", "01022001", "2", "13100", "1") + kCrLf +
                                   ligne("DUPONT", "Jean", "A0001", "15031950", "1", "75001", "0") + kCrLf +
                                   ligne("Lef\xe8vre",
                                         "\x8c"
                                         "dipe",
                                         "B2", "00000000", "2", "69002", "0") +
                                   kCrLf;
        QCOMPARE(OutilsTest::lireOctets(chemin("Patients.txt")), attendu);
        QCOMPARE(lignesDe(*f->cx, "SELECT DateN, Archiver FROM PATIENT WHERE IdPat LIKE 'B2 %'"),
                 QStringList{"00000000|0"});
        QCOMPARE(TransfertPatients(f->chaine()).TestTblExist("Table1"), -1);
        QCOMPARE(TransfertPatients(f->chaine()).TestTblExist("PATIENT"), 0);
        QVERIFY(!QFile::exists(chemin("Patients.txt$")));
    }

    void exporterBaseVide()
    {
        int iRet = -1;
        TransfertPatients(f->chaine()).Exporter("Patients.txt", f->racine(), iRet);
        QCOMPARE(iRet, 0);
        QCOMPARE(OutilsTest::lireOctets(chemin("Patients.txt")), QByteArray());
    }

    // The file, byte for byte, as the export has always written it (data/export_patients.txt): quotes around and
    // inside names, names and first names empty or null, dates and flags null, blank or not given, archived
    // patients, ties on the name and first name kept in the order the patients were stored, names of the full
    // width, letters outside ASCII. A difference in order, padding or code page shows here.
    void exporterInchange()
    {
        const QString nom80 = QString(79, u'L') + QStringLiteral("Z");
        struct Patient
        {
            const char* id;
            QVariant nom, prenom, dateN;
            int sexe;
            QVariant codeGeo, archiver;
        };
        const QVariant nul;
        const Patient patients[] = {
            {"P10                 ", "\"DE\" LA TOUR", "Anne", "01022001", 2, "13100", 1},
            {"P02", "\"MARTIN\"", "\"Paul\"", "29022000", 1, "75001", 0},
            {"P03", "O\"\"NEIL", "Sean\"", "31121999", 1, "", 0},
            {"P04", "dupont", "jean", nul, 1, nul, nul},
            {"P05", "DUPONT", "Jean", "", 1, "75001", ""},
            {"P01", "Dupont", "Jean", "  ", 2, "75002", 1},
            {"P06", "DUPONT", "", "00000000", 2, " 6900", 0},
            {"P07", "DUPONT", nul, "15031950", 1, "69002", 1},
            {"P08", "", "Sans nom", "15031950", 1, "69002", 0},
            {"P09", nul, "Nom nul", "15031950", 2, "69002", 1},
            {"P11", "  ESPACES DEVANT", "  x  ", "01011900", 1, "2A004", 0},
            {"P12", nom80, QString(40, u'p'), "10102010", 2, "99999", 1},
            {"P13", "Lef\u00e8vre", "\u0152dipe", "05061977", 1, "75010", 0},
            {"P14", "\u00c9LISE", "\u00ff", "05061977", 2, "75010", 1},
            {"00000000000000000015", "zzz", "dernier", nul, 1, "", nul},
        };
        for (const Patient& p : patients)
            f->cx->executer(
                "INSERT INTO PATIENT (IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver) VALUES (?, ?, ?, ?, "
                "?, ?, ?)",
                {QString::fromLatin1(p.id), p.nom, p.prenom, p.dateN, p.sexe, p.codeGeo, p.archiver});
        int iRet = -1;
        TransfertPatients(f->chaine()).Exporter("Patients.txt", f->racine(), iRet);
        QCOMPARE(iRet, static_cast<int>(std::size(patients)));
        const QByteArray attendu = OutilsTest::lireOctets(QStringLiteral(VANTOR_TEST_DATA "/export_patients.txt"));
        QVERIFY(!attendu.isEmpty());
        QCOMPARE(OutilsTest::lireOctets(chemin("Patients.txt")), attendu);
    }

    // A patient the file cannot hold stops the export before anything is written: the message names the patient
    // and the cause, the older file stays whole.
    void exporterRefuse_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QVariantMap>("autres");
        QTest::addColumn<QString>("cause");
        QTest::newRow("nom_de_81") << QString(81, u'N') << "Paul" << QVariantMap()
                                   << "le champ Nom tient en 80 caractères";
        QTest::newRow("hors_windows_1252")
            << "PETROV" << QString::fromUtf8("Жan") << QVariantMap() << "« Ж » du champ Prenom";
        QTest::newRow("saut_de_ligne") << "MARTIN\nX"
                                       << "Paul" << QVariantMap() << "le champ Nom contient un caractère de contrôle";
        // What the import would refuse is not written either.
        QTest::newRow("sexe_absent") << "MARTIN"
                                     << "Paul" << QVariantMap{{"Sexe", QVariant()}} << "le sexe «  » n'est ni 1 ni 2.";
        QTest::newRow("sexe_3") << "MARTIN"
                                << "Paul" << QVariantMap{{"Sexe", 3}} << "le sexe « 3 » n'est ni 1 ni 2.";
        QTest::newRow("date_31_fevrier") << "MARTIN"
                                         << "Paul" << QVariantMap{{"DateN", "31022001"}}
                                         << "la date de naissance « 31022001 » n'est pas une date";
        QTest::newRow("date_courte") << "MARTIN"
                                     << "Paul" << QVariantMap{{"DateN", "1012001"}}
                                     << "la date de naissance « 1012001 » n'est pas une date";
        QTest::newRow("archive_2") << "MARTIN"
                                   << "Paul" << QVariantMap{{"Archiver", 2}}
                                   << "l'indicateur d'archivage « 2 » n'est ni 0 ni 1.";
    }

    void exporterRefuse()
    {
        QFETCH(QString, nom);
        QFETCH(QString, prenom);
        QFETCH(QVariantMap, autres);
        QFETCH(QString, cause);
        troisPatients();
        f->patient("Z9", nom, prenom, "01012000", 1, "75001", 0);
        for (auto a = autres.cbegin(); a != autres.cend(); ++a)
            f->cx->executer(QStringLiteral("UPDATE PATIENT SET %1 = ? WHERE rtrim(IdPat) = 'Z9'").arg(a.key()),
                            {a.value()});
        QVERIFY(OutilsTest::ecrireOctets(chemin("Patients.txt"), "ancien\r\n"));
        int iRet = -1;
        try {
            TransfertPatients(f->chaine()).Exporter("Patients.txt", f->racine(), iRet);
            QFAIL("no error");
        } catch (const Erreur& e) {
            QVERIFY2(e.description().contains("Patient « Z9 »"), qPrintable(e.description()));
            QVERIFY2(e.description().contains(cause), qPrintable(e.description()));
        }
        QCOMPARE(iRet, 0);
        QCOMPARE(OutilsTest::lireOctets(chemin("Patients.txt")), QByteArray("ancien\r\n"));
        QCOMPARE(QDir(f->racine()).entryList({"Patients*"}, QDir::Files), QStringList{"Patients.txt"});
    }

    // Each refused line with its reason (the first test that fails), the totals, then the inserts; a line
    // ended by a CR alone is a line; "00000000" is the date not given; a flag that is not 0 or 1 is refused by
    // the column.
    void controle()
    {
        const QByteArray bon = ligne("MARTIN   ", "  Paul", "P1", "29022000", "1", "75001", "0");
        const QByteArray l154 = bon.left(154);
        const QByteArray l156 = bon + "X";
        const QByteArray trenteEtUnFevrier = ligne("A", "B", "P2", "31022001", "1", "", "0");
        const QByteArray lettres = ligne("A", "B", "P3", "0102AB00", "1", "", "0");
        const QByteArray sansDate = ligne("SANS DATE", "", "P4", "00000000", "2", "", " ");
        const QByteArray sexeBlanc = ligne("A", "B", "P5", "01012001", " ", "", "0");
        const QByteArray sexe3 = ligne("A", "B", "P6", "01012001", "3", "", "0");
        const QByteArray sexeA = ligne("A", "B", "P7", "01012001", "A", "", "0");
        const QByteArray dateEtSexe = ligne("A", "B", "P8", "32012001", "9", "", "0");
        const QByteArray archiver2 = ligne("DEUX", "Zo\xe9", "P9", "01012001", "2", "", "2");
        // The key compares identifiers without regard to case; a row refused earlier does not hold its identifier.
        const QByteArray memeCle = ligne("AUTRE", "Luc", "p1", "01012001", "1", "", "0");
        const QByteArray apresRefus = ligne("NEUF", "Eve", "P9", "01012001", "2", "", "1");
        QVERIFY(OutilsTest::ecrireOctets(
            chemin("in.txt"), l154 + "\r\n" + bon + "\r" + l156 + "\n" + trenteEtUnFevrier + "\r\n" + lettres + "\r\n" +
                                  sansDate + "\r\n" + sexeBlanc + "\r\n" + sexe3 + "\r\n" + sexeA + "\r\n" +
                                  dateEtSexe + "\r\n" + archiver2 + "\r\n" + memeCle + "\r\n" + apresRefus + "\r\n"));
        QCOMPARE(importer(chemin("in.txt")), 2);

        const QByteArray longueur = " --> Longueur de ligne incorrecte\r\n";
        const QByteArray date = " --> Format Date Naissance incorrecte\r\n";
        const QByteArray sexe = " --> Sexe incorrecte\r\n";
        const QByteArray attendu = "--------------------\r\n Format des donn\xe9"
                                   "es\r\n--------------------\r\n"
                                   "[Control_1]\r\n" +
                                   l154 + longueur + l156 + longueur + trenteEtUnFevrier + date + lettres + date +
                                   sexeBlanc + sexe + sexe3 + sexe + sexeA + sexe + dateEtSexe + date +
                                   "Total_Erreur=8\r\nTotal_Ecrite=5\r\n"
                                   "\r\n------------------------\r\n Importation dans Table\r\n"
                                   "------------------------\r\n[Doublon_trouve]\r\n"
                                   ">Nom: DEUX; Pr\xe9nom: Zo\xe9\r\n"
                                   ">Nom: AUTRE; Pr\xe9nom: Luc\r\n"
                                   "------------------------\r\nPatient_Ajouter=3\r\nPatient_Existant= 2\r\n";
        QCOMPARE(OutilsTest::lireOctets(m_rapport), attendu);
        QCOMPARE(OutilsTest::lireOctets(f->temp() + "/$P1.txt"),
                 bon + kCrLf + sansDate + kCrLf + archiver2 + kCrLf + memeCle + kCrLf + apresRefus + kCrLf);
        // Names trimmed, the identifier and the postal code with their blanks, a blank flag as 0.
        QCOMPARE(lignesDe(*f->cx, "SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver, typeof(Sexe), "
                                  "typeof(Archiver) FROM PATIENT ORDER BY IdPat"),
                 (QStringList{"MARTIN|Paul|P1                  |29022000|1|75001|0|integer|integer",
                              "SANS DATE||P4                  |00000000|2|     |0|integer|integer",
                              "NEUF|Eve|P9                  |01012001|2|     |1|integer|integer"}));
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM Table1"), QStringList{"5"});
        QCOMPARE(lignesDe(*f->cx, "SELECT Nom, IdPat, Archiver FROM Table2 WHERE IdPat LIKE 'P4%'"),
                 QStringList{"SANS DATE|P4                  |0"});
    }

    // A control character in any field refuses the line: stored, it would stop every export of the patients.
    void controleCaracteres_data()
    {
        QTest::addColumn<QByteArray>("ligne");
        QTest::addColumn<QString>("champ");
        QTest::newRow("nul_dans_le_nom") << ligne(QByteArray("MAR\0TIN", 7), "Paul", "P1", "01012001", "1", "", "0")
                                         << "Nom";
        QTest::newRow("tabulation_dans_le_prenom")
            << ligne("MARTIN", "Pa\tul", "P1", "01012001", "1", "", "0") << "Prenom";
        QTest::newRow("suppression_dans_l_identifiant")
            << ligne("MARTIN", "Paul", "P\x7f", "01012001", "1", "", "0") << "IdPat";
    }
    void controleCaracteres()
    {
        QFETCH(QByteArray, ligne);
        QFETCH(QString, champ);
        const QByteArray bonne = ::ligne("DURAND", "Eve", "P2", "01012001", "2", "", "0");
        QVERIFY(OutilsTest::ecrireOctets(chemin("in.txt"), ligne + "\r\n" + bonne + "\r\n"));
        QCOMPARE(importer(chemin("in.txt")), 0);
        QVERIFY(OutilsTest::lireOctets(m_rapport).contains(ligne + " --> Caract\xe8re de contr\xf4le dans le champ " +
                                                           champ.toLatin1() + "\r\nTotal_Erreur=1\r\n"));
        QCOMPARE(lignesDe(*f->cx, "SELECT Nom FROM PATIENT"), QStringList{"DURAND"});
    }

    // Every line refused: only the control part, no insert, the work tables of an earlier import left as they were.
    void controleToutRefuse()
    {
        f->cx->executer("CREATE TABLE Table2 (Nom TEXT)");
        f->cx->executer("INSERT INTO Table2 VALUES ('avant')");
        QVERIFY(OutilsTest::ecrireOctets(chemin("in.txt"), "court\r\n"));
        QCOMPARE(importer(chemin("in.txt")), 0);
        QCOMPARE(OutilsTest::lireOctets(m_rapport),
                 QByteArray("--------------------\r\n Format des donn\xe9"
                            "es\r\n--------------------\r\n[Control_1]\r\n"
                            "court --> Longueur de ligne incorrecte\r\nTotal_Erreur=1\r\nTotal_Ecrite=0\r\n"));
        QCOMPARE(lignesDe(*f->cx, "SELECT Nom FROM Table2"), QStringList{"avant"});
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM PATIENT"), QStringList{"0"});
    }

    void fichierVide()
    {
        QVERIFY(OutilsTest::ecrireOctets(m_rapport, "ancien rapport"));
        QVERIFY(OutilsTest::ecrireOctets(chemin("in.txt"), ""));
        QCOMPARE(importer(chemin("in.txt")), 0);
        QVERIFY(QFile::exists(m_rapport));
        QCOMPARE(OutilsTest::lireOctets(m_rapport), QByteArray());
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM PATIENT"), QStringList{"0"});
    }

    // The file exported and read back into the same database through the patient service: every patient is
    // already there.
    void allerRetourMemeBase()
    {
        troisPatients();
        InterlocuteurTest interlocuteur;
        Class4 service(interlocuteur);
        service.Connexion(f->chaine());
        int iRet = 0;
        service.Exporter("Patients.txt", f->racine(), iRet);
        QCOMPARE(iRet, 3);
        const QStringList avant = lignesDe(*f->cx, "SELECT * FROM PATIENT ORDER BY IdPat");
        service.Importer(chemin("Patients.txt"), iRet);
        QCOMPARE(iRet, 3);
        QCOMPARE(service.TestTblExist("Table2"), 0);
        QCOMPARE(service.TestTblExist("Table3"), -1);
        QVERIFY(interlocuteur.messages.empty());
        QCOMPARE(OutilsTest::lireOctets(m_rapport),
                 QByteArray("\r\n------------------------\r\n Importation dans Table\r\n------------------------\r\n"
                            "[Doublon_trouve]\r\n"
                            ">Nom: \"DE\" LA TOUR; Pr\xe9nom: Anne\r\n"
                            ">Nom: DUPONT; Pr\xe9nom: Jean\r\n"
                            ">Nom: Lef\xe8vre; Pr\xe9nom: \x8c"
                            "dipe\r\n"
                            "------------------------\r\nPatient_Ajouter=0\r\nPatient_Existant= 3\r\n"));
        QCOMPARE(lignesDe(*f->cx, "SELECT * FROM PATIENT ORDER BY IdPat"), avant);
    }

    // Read back into an empty database: every patient as the card would have stored it.
    void allerRetourBaseVide()
    {
        troisPatients();
        int iRet = 0;
        TransfertPatients(f->chaine()).Exporter("Patients.txt", f->racine(), iRet);
        const QString autre = chemin("Autre.mdb");
        Schema::creerBaseCourante(autre);
        int echecs = -1;
        TransfertPatients(Base::chaineConnexion(autre)).Importer(chemin("Patients.txt"), echecs);
        QCOMPARE(echecs, 0);
        QCOMPARE(lignesDe(Base::Connexion(autre), "SELECT * FROM PATIENT ORDER BY IdPat"),
                 lignesDe(*f->cx, "SELECT * FROM PATIENT ORDER BY IdPat"));
        // The search index took them in the import's own transaction: the first search has nothing left to write.
        const Base::Connexion c(autre);
        QVERIFY(!Schema::rechercheEnAttente(c));
        QCOMPARE(lignesDe(c, "SELECT P.IdPat FROM PATIENT_Recherche JOIN PATIENT AS P ON P.rowid = "
                             "PATIENT_Recherche.rowid WHERE PATIENT_Recherche MATCH '\"TOU\"'"),
                 QStringList{"C3                  "});
        QVERIFY(OutilsTest::lireOctets(m_rapport).endsWith("Patient_Ajouter=3\r\nPatient_Existant= 0\r\n"));
    }

    // What cannot be done reaches the caller, and the database is left as it was.
    void importerImpossible()
    {
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)importer(chemin("absent.txt")));
        QVERIFY(OutilsTest::ecrireOctets(chemin("in.txt"), ligne("A", "B", "P1", "01012001", "1", "", "0") + kCrLf));
        f->reglage("Temp", chemin("pas_de_dossier"));
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)importer(chemin("in.txt")));
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM PATIENT"), QStringList{"0"});
    }
};

QTEST_GUILESS_MAIN(TestTransfertPatients)
#include "tst_TransfertPatients.moc"
