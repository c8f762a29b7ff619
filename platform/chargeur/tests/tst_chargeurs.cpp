/*
 * Runs the two loader executables as child processes against a fresh program folder and database
 * made for each test, then checks both the exit code and the exact account file they leave behind:
 * morpel.exe loads patients and morsev.exe loads stays. Helpers build data lines through the same
 * file writers the program uses, write them as Latin-1 to a data file, and read back rows of
 * PATIENT and SEJOUR through the folder's open connection. Each test seeds what it needs, runs a
 * loader once or twice, and compares the tables before and after. This shows that a refused line
 * or a failed run stores nothing, and that a second run inserts nothing twice.
 */
#include "DossierProgramme.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "LignesBase.h"

#include <QProcess>
#include <QtTest>

namespace {

// Builds one patient line with a fixed first name, postal code and archive flag, so that lines
// differ only in the fields a test passes; the É of the first name becomes one Latin-1 byte in the
// data file.
QString patient(const QString& nom, const QString& id, const QString& dateN, const QString& sexe)
{
    FichierPatients::Valeurs v;
    v[FichierPatients::Nom] = nom;
    v[FichierPatients::Prenom] = QStringLiteral("Éloi");
    v[FichierPatients::IdPat] = id;
    v[FichierPatients::DateN] = dateN;
    v[FichierPatients::Sexe] = sexe;
    v[FichierPatients::CodeGeo] = QStringLiteral("75001");
    v[FichierPatients::Archiver] = QStringLiteral("0");
    return FichierPatients::ecrire(v);
}

// One stay line: stay number, patient identifier and administrative stay number, passed in that
// order to FichierCorrespondance::ecrire.
QString sejour(const QString& numero, const QString& id, const QString& numAdmin)
{
    return FichierCorrespondance::ecrire({numero, id, numAdmin});
}

} // namespace

// The stand-in loaders as the merge runs them: copied into a program folder beside its Vantor.ini, standard
// input closed.
class TestChargeurs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    // What one loader run left: its exit code and the account file as text, or "<absent>" when no
    // account file could be opened.
    struct Run
    {
        int code;
        QString sortie;
    };
    // Copies the loader from the build's program folder on first use, so that it runs beside the
    // folder's Vantor.ini. It then runs the loader with the data file, the account file Fusion.$$$
    // and file number 3, and waits up to 30 seconds. Each QVERIFY sits in a lambda because it
    // returns from a void function while lancer returns a Run; a failure is recorded and lancer
    // goes on to read what exists.
    Run lancer(const QString& chargeur, const QString& donnees) const
    {
        const QString exe = m_p->chemin(chargeur);
        if (!QFile::exists(exe))
            [&] { QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/") + chargeur, exe)); }();
        const QString sortie = m_p->chemin(QStringLiteral("Fusion.$$$"));
        QProcess p;
        // As in the merge, the loader's standard input is the null device, so any read of input
        // meets end of file at once.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exe, {donnees, sortie, QStringLiteral("3")});
        [&] { QVERIFY(p.waitForFinished(30000)); }();
        QFile f(sortie);
        if (!f.open(QIODevice::ReadOnly))
            return {p.exitCode(), QStringLiteral("<absent>")};
        const QByteArray octets = f.readAll();
        // The account must end with CR LF as the loaders promise; on failure the raw bytes are
        // printed.
        [&] { QVERIFY2(octets.endsWith("\r\n"), octets.constData()); }();
        // Latin-1 maps each byte to one character, and the accented letters of the expected
        // reasons (é, è) have the same byte in Windows-1252, so comparing with these literals
        // holds.
        return {p.exitCode(), QString::fromLatin1(octets)};
    }
    // Truncates before writing, so a second call within one test replaces the data instead of
    // appending to it; each line is Latin-1 followed by fin.
    QString donnees(const QStringList& lignes, const char* fin = "\r\n") const
    {
        const QString chemin = m_p->chemin(QStringLiteral("données.txt"));
        QFile f(chemin);
        [&] { QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); }();
        for (const QString& l : lignes)
            f.write(l.toLatin1() + fin);
        return chemin;
    }
    QStringList lignes(const QString& requete) const { return OutilsTest::lignes(*m_p->cx, requete); }

private Q_SLOTS:
    // A new folder with a newly created and opened database for every test function and data row,
    // so rows stored by one never reach the next.
    void init()
    {
        m_p = std::make_unique<DossierProgramme>();
        m_p->creerBase();
        m_p->ouvrirBase();
    }
    void cleanup() { m_p.reset(); }

    // Four lines ended by lone CR: two good patients, one too short, and one born on 31 February.
    // The account lists the head line, then each refused line with its reason in file order. The
    // stored rows show the name's leading blanks dropped, IdPat padded to 20 characters, and the
    // all-zero birth date accepted. A rerun of the same file writes nothing, counts all four lines
    // as errors and leaves the table as it was.
    void patients_inseres_une_fois()
    {
        const QString bon1 =
            patient(QStringLiteral("  DURAND"), QStringLiteral("P1"), QStringLiteral("01021950"), QStringLiteral("1"));
        const QString bon2 =
            patient(QStringLiteral("MARTIN"), QStringLiteral("P2"), QStringLiteral("00000000"), QStringLiteral("2"));
        const QString date =
            patient(QStringLiteral("X"), QStringLiteral("P3"), QStringLiteral("31021950"), QStringLiteral("1"));
        // A lone CR ends a line as well.
        const QString f = donnees({bon1, QStringLiteral("court"), bon2, date}, "\r");
        const Run r = lancer(QStringLiteral("morpel.exe"), f);
        QCOMPARE(r.code, 0);
        // %1 is the data file's path in the head line, %2 the refused date line quoted whole.
        QCOMPARE(r.sortie, QStringLiteral("Fichier 3 : %1\r\ncourt --> Longueur de ligne incorrecte\r\n%2 --> Format "
                                          "Date Naissance incorrecte\r\nTotal_Ecrite=2\r\nTotal_Erreur=2\r\n")
                               .arg(f, date));
        const QString requete = QStringLiteral("SELECT Nom || '|' || IdPat || '|' || Sexe FROM PATIENT ORDER BY Nom");
        const QStringList attendu{QStringLiteral("DURAND|P1                  |1"),
                                  QStringLiteral("MARTIN|P2                  |2")};
        QCOMPARE(lignes(requete), attendu);
        // The search index took them with the load: the program's first search has nothing left to write.
        QVERIFY(!Schema::rechercheEnAttente(*m_p->cx));
        // "RTI" lies inside MARTIN and not inside DURAND, so the index answers on a piece within a
        // name and returns only P2's padded identifier.
        QCOMPARE(lignes(QStringLiteral("SELECT P.IdPat FROM PATIENT_Recherche JOIN PATIENT AS P ON P.rowid = "
                                       "PATIENT_Recherche.rowid WHERE PATIENT_Recherche MATCH '\"RTI\"'")),
                 QStringList{QStringLiteral("P2                  ")});

        const Run second = lancer(QStringLiteral("morpel.exe"), f);
        QCOMPARE(second.code, 0);
        QVERIFY(second.sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\nTotal_Erreur=4\r\n")));
        QCOMPARE(lignes(requete), attendu);
    }

    // P1 and P2 are stored directly, then stay 12 is kept while stays 13 and 14, which give two
    // patients the same administrative number, are both refused. IdSejour is stored right-aligned
    // in 7 characters, NumAdmin padded on the right to 20, and NumAdminSejour right-aligned in 20.
    // The rerun refuses all three lines, stay 12 included, and leaves the one row.
    void sejours_inseres_une_fois()
    {
        m_p->patient(QStringLiteral("P1"), QStringLiteral("DURAND"), {}, QStringLiteral("00000000"), 1, {}, 0);
        m_p->patient(QStringLiteral("P2"), QStringLiteral("MARTIN"), {}, QStringLiteral("00000000"), 2, {}, 0);
        const QString f = donnees({sejour(QStringLiteral("12"), QStringLiteral("P1"), QStringLiteral("A1")),
                                   sejour(QStringLiteral("13"), QStringLiteral("P1"), QStringLiteral("DOUBLE")),
                                   sejour(QStringLiteral("14"), QStringLiteral("P2"), QStringLiteral("DOUBLE"))});
        const Run r = lancer(QStringLiteral("morsev.exe"), f);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.sortie.endsWith(QStringLiteral("Total_Ecrite=1\r\nTotal_Erreur=2\r\n")), qPrintable(r.sortie));
        const QString requete =
            QStringLiteral("SELECT IdSejour || '|' || NumAdmin || '|' || NumAdminSejour FROM SEJOUR ORDER BY IdSejour");
        const QStringList attendu{QStringLiteral("     12|P1                  |                  A1")};
        QCOMPARE(lignes(requete), attendu);
        QVERIFY(lancer(QStringLiteral("morsev.exe"), f)
                    .sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\n"
                                                    "Total_Erreur=3\r\n")));
        QCOMPARE(lignes(requete), attendu);
    }

    // Each line the program would refuse elsewhere is refused with its own reason, and nothing of it is stored.
    // In the lines, "_" stands for the character the row names.
    void refus_data()
    {
        QTest::addColumn<QString>("chargeur");
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QString>("caractere");
        QTest::addColumn<QString>("motif");
        const QString pel = QStringLiteral("morpel.exe");
        const QString sev = QStringLiteral("morsev.exe");
        // A one-line patient file with a fixed birth date, sex and codes; sej returns a bare line
        // that each row wraps in its own list.
        const auto pat = [](const char* nom, const char* id, const char* prenom = "Eloi") {
            FichierPatients::Valeurs v;
            v[FichierPatients::Nom] = QLatin1String(nom);
            v[FichierPatients::Prenom] = QLatin1String(prenom);
            v[FichierPatients::IdPat] = QLatin1String(id);
            v[FichierPatients::DateN] = QStringLiteral("01021950");
            v[FichierPatients::Sexe] = QStringLiteral("1");
            v[FichierPatients::CodeGeo] = QStringLiteral("75001");
            v[FichierPatients::Archiver] = QStringLiteral("0");
            return QStringList{FichierPatients::ecrire(v)};
        };
        const auto sej = [](const char* numero, const char* id, const char* numAdmin) {
            return sejour(QLatin1String(numero), QLatin1String(id), QLatin1String(numAdmin));
        };
        const QString controleNom = QStringLiteral("Caractère de contrôle dans le champ Nom");
        QTest::newRow("patient_identifiant_blanc") << pel << pat("DURAND", "") << ""
                                                   << "Identifiant patient absent";
        QTest::newRow("patient_nom_vide") << pel << pat("", "P9") << ""
                                          << "Nom absent";
        QTest::newRow("patient_nom_de_blancs") << pel << pat("   ", "P9") << ""
                                               << "Nom absent";
        // NUL, tab, 0x81 (a byte Windows-1252 leaves undefined), 0x1F and 0x7F are each refused as
        // a control character in the named field.
        QTest::newRow("patient_nul_dans_le_nom") << pel << pat("DUR_AND", "P9") << QString(QChar(0)) << controleNom;
        QTest::newRow("patient_tabulation_dans_le_nom") << pel << pat("DUR_AND", "P9") << "\t" << controleNom;
        QTest::newRow("patient_octet_non_defini_dans_le_nom")
            << pel << pat("DUR_AND", "P9") << QString(QChar(0x81)) << controleNom;
        QTest::newRow("patient_controle_dans_le_prenom")
            << pel << pat("DURAND", "P9", "E_loi") << QString(QChar(0x1F))
            << QStringLiteral("Caractère de contrôle dans le champ Prenom");
        QTest::newRow("sejour_patient_blanc") << sev << QStringList{sej("12", "", "A1")} << ""
                                              << "Identifiant patient absent";
        QTest::newRow("sejour_patient_inconnu") << sev << QStringList{sej("12", "P9", "A1")} << ""
                                                << "Patient inconnu";
        // "0" and "0000000" both stand for stay number zero and get the same reason.
        QTest::newRow("sejour_numero_zero")
            << sev << QStringList{sej("0", "P1", "A1")} << "" << QStringLiteral("Numéro de séjour incorrect");
        QTest::newRow("sejour_numero_zeros")
            << sev << QStringList{sej("0000000", "P1", "A1")} << "" << QStringLiteral("Numéro de séjour incorrect");
        QTest::newRow("sejour_controle_dans_le_numero_administratif")
            << sev << QStringList{sej("12", "P1", "A_1")} << QString(QChar(0x7F))
            << QStringLiteral("Caractère de contrôle dans le champ NumAdminSejour");
        // "p1" and "a1" in lower case still clash with "P1" and "A1", so both are compared without
        // regard to case; both lines of a clash are refused, not only the second.
        QTest::newRow("deux_sejours_du_patient_un_numero_administratif")
            << sev << QStringList{sej("12", "P1", "A1"), sej("13", "p1", "a1")} << ""
            << QStringLiteral("Numéro administratif de séjour de plusieurs séjours du patient");
        QTest::newRow("deux_patients_un_numero_administratif")
            << sev << QStringList{sej("12", "P1", "A1"), sej("13", "P2", "A1")} << ""
            << QStringLiteral("Numéro administratif de séjour de plusieurs patients");
    }
    // Seeds P1 and P2 so that only the fault under test can refuse a stay line, and snapshots
    // every IdPat and IdSejour to compare afterwards. A refusal is not a failure: the exit code
    // stays 0. Each line appears between line breaks, followed by " --> " and its reason, and the
    // error total equals the number of lines.
    void refus()
    {
        QFETCH(QString, chargeur);
        QFETCH(QStringList, lignes);
        QFETCH(QString, caractere);
        QFETCH(QString, motif);
        m_p->patient(QStringLiteral("P1"), QStringLiteral("DURAND"), {}, QStringLiteral("00000000"), 1, {}, 0);
        m_p->patient(QStringLiteral("P2"), QStringLiteral("MARTIN"), {}, QStringLiteral("00000000"), 2, {}, 0);
        for (QString& l : lignes)
            l.replace(u'_', caractere);
        const QString requete = QStringLiteral("SELECT IdPat FROM PATIENT UNION ALL SELECT IdSejour FROM SEJOUR");
        const QStringList avant = this->lignes(requete);

        const Run r = lancer(chargeur, donnees(lignes));

        QCOMPARE(r.code, 0);
        for (const QString& l : lignes)
            QVERIFY2(r.sortie.contains(QStringLiteral("\r\n%1 --> %2\r\n").arg(l, motif)), qPrintable(r.sortie));
        QVERIFY(r.sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\nTotal_Erreur=%1\r\n").arg(lignes.size())));
        QCOMPARE(this->lignes(requete), avant);
    }

    void echec_ecrit_son_compte_rendu_data()
    {
        QTest::addColumn<QString>("chargeur");
        QTest::addColumn<bool>("baseAbsente");
        QTest::newRow("patients_fichier_illisible") << QStringLiteral("morpel.exe") << false;
        QTest::newRow("sejours_fichier_illisible") << QStringLiteral("morsev.exe") << false;
        QTest::newRow("patients_base_absente") << QStringLiteral("morpel.exe") << true;
        QTest::newRow("sejours_base_absente") << QStringLiteral("morsev.exe") << true;
    }
    // Two ways to fail: a data file that does not exist, or the settings naming a database that
    // does not exist while the data holds a valid patient line. Either way the loader exits with 1
    // and still writes its account, with an "Erreur : " line and totals of 0 and 1. It creates no
    // database at the missing path and stores nothing in the folder's own base.
    void echec_ecrit_son_compte_rendu()
    {
        QFETCH(QString, chargeur);
        QFETCH(bool, baseAbsente);
        const QString absente = m_p->chemin(QStringLiteral("Bd/Absente.mdb"));
        QString f = m_p->chemin(QStringLiteral("absent.txt"));
        if (baseAbsente) {
            // Points the program's Base setting at a path under Bd that the test never creates.
            m_p->reglage("Base", absente);
            f = donnees(
                {patient(QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("01021950"), QStringLiteral("1"))});
        }
        const Run r = lancer(chargeur, f);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.sortie.contains(QStringLiteral("\r\nErreur : ")), qPrintable(r.sortie));
        QVERIFY(r.sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\nTotal_Erreur=1\r\n")));
        QVERIFY(!QFile::exists(absente));
        QVERIFY(lignes(QStringLiteral("SELECT IdPat FROM PATIENT")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChargeurs)
#include "tst_chargeurs.moc"
