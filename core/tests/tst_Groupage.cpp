/*
 * Tests Groupage, which writes the grouper's Quorl.ini and then starts an external program in its
 * folder and waits for it. ProgrammeTest provides a fake program and folders, and
 * InterlocuteurTest records waits shown and ended and messages raised. The tests check the INI
 * exactly as the program sees it at start and how RepSor is derived from the input path. They
 * check the refusal of a path holding line breaks and failures to start, hang or be waited for,
 * each reported with a numbered message. They also check that earlier outputs are removed, that
 * arguments reach the program without a shell, and how an extension is replaced.
 */
#include "FauxGroupeur.h"

#include "Erreur.h"
#include "Groupage.h"

#include <QElapsedTimer>

class TestGroupage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quorlEcritAvantLeLancement();
    void repSor_data();
    void repSor();
    void cheminAvecFinDeLigneRefuse();
    void echecDuLancement_data();
    void echecDuLancement();
    void sortiesPrecedentesEffacees();
    void argumentsSansInterpreteur();
    void remplacerExtension_data();
    void remplacerExtension();
};

void TestGroupage::quorlEcritAvantLeLancement()
{
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    p.installer(f, {});
    const QString entree = p.temp() + QStringLiteral("/$rhs.txt");
    InterlocuteurTest i;
    QVERIFY(Groupage::LancerGroupeur(entree, f, i));

    // The expected bytes are ANSI-encoded with CRLF line ends. RepTab is the program folder and
    // RepSor the input's folder, each with a trailing slash, and all result counters are reset to
    // 0.
    const QByteArray attendu =
        *Ansi::encoder(QStringLiteral("[Général]\r\nRepTab=") + f + QStringLiteral("/\r\nFicEnt=") + entree +
                       QStringLiteral("\r\nRepSor=") + p.temp() +
                       QStringLiteral("/\r\n[Résultats]\r\nNbLus=0\r\nNbErrBloq=0\r\n"
                                      "NbErrNonBloq=0\r\nNbErrForm=0\r\n"));
    QFile vu(f + QStringLiteral("/quorl-vu.ini"));
    QVERIFY(vu.open(QIODevice::ReadOnly));
    QCOMPARE(vu.readAll(), attendu);
    // Started in its folder, without arguments, and the wait was shown and ended.
    QCOMPARE(*Ansi::lireLignes(f + QStringLiteral("/appel.txt")), (QStringList{f, QStringLiteral("0")}));
    // The wait must have been shown once and ended once, with no message on success.
    QCOMPARE(i.debuts, 1);
    QCOMPARE(i.fins, 1);
    QVERIFY(i.messages.empty());
}

// RepSor is the input's folder with its trailing separator; a bare file name gives an empty value.
void TestGroupage::repSor_data()
{
    QTest::addColumn<QString>("entree");
    QTest::addColumn<QString>("repSor");
    QTest::newRow("chemin_absolu") << "/var/rhs/fichier.rhs"
                                   << "/var/rhs/";
    QTest::newRow("sans_separateur") << "fichier.rhs"
                                     << "";
}

void TestGroupage::repSor()
{
    QFETCH(QString, entree);
    QFETCH(QString, repSor);
    ProgrammeTest p;
    const QString f = p.fonction("Kz24");
    QVERIFY(Groupage::EcrireIniGroupeur(entree, f));
    const QString ini = f + QStringLiteral("/Quorl.ini");
    QCOMPARE(Module6::LireIni(ini, QStringLiteral("Général"), QStringLiteral("RepSor")), repSor);
    QCOMPARE(Module6::LireIni(ini, QStringLiteral("Général"), QStringLiteral("FicEnt")), entree);
    QFile brut(ini);
    QVERIFY(brut.open(QIODevice::ReadOnly));
    // The raw bytes confirm the value is written between CRLFs exactly as given.
    QVERIFY(brut.readAll().contains("\r\nRepSor=" + repSor.toLatin1() + "\r\n"));
}

void TestGroupage::cheminAvecFinDeLigneRefuse()
{
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    p.installer(f, {});
    // Counters of an earlier successful run.
    const QString ini = f + QStringLiteral("/Quorl.ini");
    // Counters left by an earlier run, to check that the refused call still resets them.
    QVERIFY(Module6::EcrireIni(ini, QStringLiteral("Résultats"), QStringLiteral("NbLus"), QStringLiteral("1")));
    InterlocuteurTest i;
    // The line break in the path would add a "NbLus=5" line to the INI. The call must fail with
    // one "Groupage" message and never start the program, since no appel.txt exists. NbLus must
    // end at 0, neither the earlier 1 nor 5.
    QVERIFY(!Groupage::LancerGroupeur(p.temp() + QStringLiteral("/a\r\nNbLus=5.txt"), f, i));
    QCOMPARE(i.messages.size(), size_t(1));
    QCOMPARE(i.messages[0].titre, QStringLiteral("Groupage"));
    QVERIFY(!QFile::exists(f + QStringLiteral("/appel.txt")));
    QCOMPARE(Module6::LireIni(ini, QStringLiteral("Résultats"), QStringLiteral("NbLus")), QStringLiteral("0"));
}

// The columns are whether the program is installed, an extra shell command given to it, whether
// the user abandons the wait, and the expected error number.
void TestGroupage::echecDuLancement_data()
{
    QTest::addColumn<bool>("installe");
    QTest::addColumn<QByteArray>("autre");
    QTest::addColumn<bool>("abandon");
    QTest::addColumn<int>("numero");
    QTest::newRow("programme_absent") << false << QByteArray() << false << int(Groupage::kProgrammeIntrouvable);
    QTest::newRow("programme_bloque") << true << QByteArray("exec sleep 30") << false << int(Groupage::kDelaiDepasse);
    QTest::newRow("attente_abandonnee") << true << QByteArray("exec sleep 30") << true
                                        << int(Groupage::kAttenteAbandonnee);
}

void TestGroupage::echecDuLancement()
{
    QFETCH(bool, installe);
    QFETCH(QByteArray, autre);
    QFETCH(bool, abandon);
    QFETCH(int, numero);
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    if (installe)
        p.installer(f, Comportement{{}, {}, {}, autre});
    InterlocuteurTest i;
    // The 400 ms limit makes the sleeping program time out. On the abandon row the 10 s limit
    // leaves abandonment as the only way out.
    i.attente = std::chrono::milliseconds(abandon ? 10000 : 400);
    i.abandon = abandon;
    QElapsedTimer chrono;
    chrono.start();
    QVERIFY(!Groupage::LancerGroupeur(p.temp() + QStringLiteral("/$rhs.txt"), f, i));
    // The 30-second sleep must not be waited out, in any of the three cases.
    QVERIFY(chrono.elapsed() < 8000);
    QCOMPARE(i.messages.size(), size_t(1));
    // The message text starts with "Erreur <number>" and a CRLF.
    QVERIFY2(i.messages[0].texte.startsWith(QStringLiteral("Erreur %1\r\n").arg(numero)),
             qPrintable(i.messages[0].texte));
    QCOMPARE(i.messages[0].titre, QStringLiteral("Groupage"));
    QCOMPARE(i.messages[0].icone, Groupage::Interlocuteur::Icone::Exclamation);
    // Every wait shown is ended, also on failure.
    QCOMPARE(i.debuts, i.fins);
}

void TestGroupage::sortiesPrecedentesEffacees()
{
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    p.installer(f, {});
    const QString entree = p.temp() + QStringLiteral("/$rhs.txt");
    // Outputs of an earlier run, in upper and lower case, are placed next to the input.
    for (const char* ext : {"/$rhs.grp", "/$RHS.ERR"})
        QVERIFY(Ansi::ecrireLignes(p.temp() + QLatin1String(ext), {QStringLiteral("030101205M14")}));
    InterlocuteurTest i;
    QVERIFY(Groupage::LancerGroupeur(entree, f, i));
    // No files remain in the folder, so both earlier outputs were removed by the run.
    QCOMPARE(QDir(p.temp()).entryList(QDir::Files), QStringList());
}

void TestGroupage::argumentsSansInterpreteur()
{
    ProgrammeTest p;
    const QString prog = p.racine() + QStringLiteral("/echo.sh");
    QFile f(prog);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line to args.txt in its working folder, then
    // exits with 3.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\nexit 3\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // Arguments holding shell syntax: if a shell interpreted them, files named pirate or pirate2
    // would appear.
    const QStringList args{QStringLiteral("a b; touch pirate"), QStringLiteral("$(touch pirate2)")};
    InterlocuteurTest i;
    // The exit code comes back as is, and args.txt landing in p.temp() shows that folder was the
    // working folder.
    QCOMPARE(Groupage::ExecuterEtAttendre(prog, args, p.temp(), i), 3);
    QCOMPARE(*Ansi::lireLignes(p.temp() + QStringLiteral("/args.txt")), args);
    QCOMPARE(QDir(p.temp()).entryList(QDir::Files), QStringList{QStringLiteral("args.txt")});

    // A program ended by a signal has no exit code of its own.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nkill -9 $$\n");
    f.close();
    // A program killed by a signal makes ExecuterEtAttendre return -1.
    QCOMPARE(Groupage::ExecuterEtAttendre(prog, {}, p.temp(), i), -1);
}

void TestGroupage::remplacerExtension_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("extension_txt") << "/t/$rhs.txt"
                                   << "/t/$rhs.grp";
    // Only the last extension is replaced.
    QTest::newRow("double_extension") << "/t/fichier.rhs.ngp"
                                      << "/t/fichier.rhs.grp";
    // The dot in the folder name is not taken as an extension, so the suffix is appended instead.
    QTest::newRow("sans_extension_dossier_pointe") << "/t.d/$Rhs_NGrp"
                                                   << "/t.d/$Rhs_NGrp.grp";
}

void TestGroupage::remplacerExtension()
{
    QFETCH(QString, chemin);
    QFETCH(QString, attendu);
    QCOMPARE(Groupage::remplacerExtension(chemin, QStringLiteral(".grp")), attendu);
}

QTEST_MAIN(TestGroupage)
#include "tst_Groupage.moc"
