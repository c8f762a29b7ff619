#include "DossierProgramme.h"
#include "FauxGroupeur.h"
#include "Fusion.h"

#include "Ansi.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What a fake loader does on its run.
enum class Conduite {
    Ecrit,
    NEcritRien,
    Bloque,
    // Writes its output, then stays until it is stopped: it had committed.
    EcritPuisBloque,
    // Writes an output that reports its error, and ends with 1.
    Echoue,
    // Writes its output, then the merge that started it is killed.
    TueLaFusion,
    // Kills the merge that started it, then goes on loading a while and only then writes its output.
    TueLaFusionPuisAttend,
};

// Set in the merge run as a process of its own, which a loader kills.
const char* const kEnfant = "VANTOR_TEST_FUSION_ENFANT";

} // namespace

class TestFusion : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    QString journal() const { return m_p->chemin(QStringLiteral("appels.txt")); }
    QString temp(const QString& nom) const { return QDir(m_p->temp()).filePath(nom); }

    // Installs a fake loader: it logs its arguments, one per line, then a blank line, and writes an output
    // naming itself and its number (CR LF, no final line end: the merge adds none).
    void installer(const QString& nom, Conduite conduite) const
    {
        QByteArray s =
            "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo; } >> '" + journal().toUtf8() + "'\n";
        const QByteArray sortie = "printf '" + nom.toUtf8() + " %s\\r\\nTotal_Erreur=0' \"$3\" > \"$2\"\n";
        if (conduite == Conduite::Ecrit)
            s += sortie;
        else if (conduite == Conduite::Bloque)
            s += "exec sleep 30\n";
        else if (conduite == Conduite::EcritPuisBloque)
            s += sortie + "exec sleep 30\n";
        else if (conduite == Conduite::Echoue)
            s += "printf 'Fichier %s\\r\\nErreur : base indisponible\\r\\nTotal_Erreur=1\\r\\n' \"$3\" > \"$2\"\nexit "
                 "1\n";
        else if (conduite == Conduite::TueLaFusion)
            s += sortie + "kill -9 $PPID\n";
        else if (conduite == Conduite::TueLaFusionPuisAttend)
            s +=
                "kill -9 $PPID\nsleep 2\nprintf '" + nom.toUtf8() + " tardif %s\\r\\nTotal_Erreur=0' \"$3\" > \"$2\"\n";
        // Written beside and renamed: a loader still running keeps reading its own script.
        QFile f(m_p->chemin(nom) + QStringLiteral(".nouveau"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s);
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        QVERIFY(::rename(QFile::encodeName(f.fileName()).constData(),
                         QFile::encodeName(m_p->chemin(nom)).constData()) == 0);
    }

    // A merge of the file run by a child process of this test, which its loader kills.
    void fusionDansUnProgrammeQuiMeurt(const QString& fichier) const
    {
        QProcess enfant;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kEnfant), m_p->racine());
        enfant.setProcessEnvironment(env);
        enfant.start(QCoreApplication::applicationFilePath(), {fichier});
        QVERIFY(enfant.waitForFinished(30000));
        QCOMPARE(enfant.exitStatus(), QProcess::CrashExit);
    }

    // Waits for the end of a loader that outlived its merge: it holds the merges' lock until it ends.
    void attendreChargeur() const
    {
        const int fd = ::open(QFile::encodeName(temp(Fusion::kVerrou)).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        ::close(fd);
    }

    static QByteArray contenu(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    static void poser(const QString& chemin, const QByteArray& octets)
    {
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    }

private Q_SLOTS:
    void init()
    {
        Fusion::definirPause(std::chrono::milliseconds(0));
        m_p = std::make_unique<DossierProgramme>();
        QVERIFY(QDir().mkpath(m_p->temp()));
        m_p->reglage("Temp", m_p->temp());
    }
    void cleanup() { m_p.reset(); }

    void chargeurs_dans_l_ordre_et_sorties_ajoutees()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        installer(Fusion::kChargeurSejours, Conduite::Ecrit);
        // A name holding spaces and a quote reaches the loader as one argument.
        const QString p1 = m_p->chemin(QStringLiteral("Patients d'\"ailleurs\" 1.txt"));
        const QString p2 = m_p->chemin(QStringLiteral("p2.txt"));
        const QString s1 = m_p->chemin(QStringLiteral("séjours.txt"));
        poser(temp(Fusion::kFusionPatients), "avant\r\n");
        InterlocuteurTest i;
        Fusion f(i);
        QVERIFY(f.fusionner({p1, p2}, {s1}));
        QVERIFY(i.messages.empty());

        const QString sortie = temp(Fusion::kSortie);
        const QString attendu = QStringList{p1, sortie, QStringLiteral("1"), {}, p2, sortie, QStringLiteral("2"), {},
                                            s1, sortie, QStringLiteral("1"), {}, {}}
                                    .join(QLatin1Char('\n'));
        QCOMPARE(QString::fromUtf8(contenu(journal())), attendu);
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)),
                 QByteArray("avant\r\nmorpel.exe 1\r\nTotal_Erreur=0morpel.exe 2\r\nTotal_Erreur=0"));
        QCOMPARE(contenu(temp(Fusion::kFusionSejours)), QByteArray("morsev.exe 1\r\nTotal_Erreur=0"));
        // The last output stays in place.
        QCOMPARE(contenu(sortie), QByteArray("morsev.exe 1\r\nTotal_Erreur=0"));

        // A second merge adds to the first.
        QVERIFY(f.fusionner({}, {s1}));
        QCOMPARE(contenu(temp(Fusion::kFusionSejours)), QByteArray("morsev.exe 1\r\nTotal_Erreur=0morsev.exe 1\r\n"
                                                                   "Total_Erreur=0"));
    }

    void listes_vides_rien_ne_part()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        InterlocuteurTest i;
        QVERIFY(Fusion(i).fusionner({}, {}));
        QVERIFY(!QFile::exists(journal()));
        QVERIFY(!QFile::exists(temp(Fusion::kFusionPatients)));
        QVERIFY(i.messages.empty());
    }

    // A run that fails stops the merge. The outputs of the runs before it stay appended: their rows are in the
    // database. The message says whether the failed loader had started, so may have loaded rows.
    void echec_arrete_la_fusion_data()
    {
        QTest::addColumn<int>("conduite");
        QTest::addColumn<bool>("installe");
        QTest::addColumn<QByteArray>("sejours");
        QTest::addColumn<bool>("lance");
        QTest::newRow("n_ecrit_rien") << int(Conduite::NEcritRien) << true << QByteArray("<absent>") << true;
        QTest::newRow("delai_depasse") << int(Conduite::Bloque) << true << QByteArray("<absent>") << true;
        QTest::newRow("arrete_apres_avoir_charge")
            << int(Conduite::EcritPuisBloque) << true << QByteArray("morsev.exe 1\r\nTotal_Erreur=0") << true;
        QTest::newRow("chargeur_absent") << int(Conduite::Ecrit) << false << QByteArray("<absent>") << false;
    }
    void echec_arrete_la_fusion()
    {
        QFETCH(int, conduite);
        QFETCH(bool, installe);
        QFETCH(QByteArray, sejours);
        QFETCH(bool, lance);
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        if (installe)
            installer(Fusion::kChargeurSejours, static_cast<Conduite>(conduite));
        poser(temp(Fusion::kFusionPatients), "fusion d'hier\r\n");
        const QString s1 = m_p->chemin(QStringLiteral("s1.txt"));
        const QString s2 = m_p->chemin(QStringLiteral("s2.txt"));
        InterlocuteurTest i;
        i.attente = std::chrono::milliseconds(500);
        // The patients run leaves its output in place: it must not be appended for the failed stays run.
        QVERIFY(!Fusion(i).fusionner({m_p->chemin(QStringLiteral("p.txt"))}, {s1, s2}));

        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), QByteArray("fusion d'hier\r\nmorpel.exe 1\r\nTotal_Erreur=0"));
        QCOMPARE(contenu(temp(Fusion::kFusionSejours)), sejours);
        QVERIFY(!QFile::exists(temp(Fusion::kJournal)));
        // The second stays file is never handed over.
        QVERIFY(!contenu(journal()).contains("s2.txt"));
        QCOMPARE(i.messages.size(), size_t(1));
        const QString texte = i.messages[0].texte;
        QVERIFY2(
            texte.startsWith(QStringLiteral("La fusion a été interrompue : morsev.exe, fichier 1 (%1)\r\n").arg(s1)),
            qPrintable(texte));
        QCOMPARE(texte.endsWith(
                     QStringLiteral("\r\nCe que morsev.exe a chargé de ce fichier peut déjà se trouver dans la base.")),
                 lance);
        QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
        QCOMPARE(i.debuts, i.fins);
    }

    // A loader that ends with a code other than 0 stops the merge, its output appended, and the message names it,
    // its file and the first error its output reports.
    void code_de_sortie_arrete_la_fusion()
    {
        installer(Fusion::kChargeurPatients, Conduite::Echoue);
        installer(Fusion::kChargeurSejours, Conduite::Ecrit);
        const QString p1 = m_p->chemin(QStringLiteral("p1.txt"));
        InterlocuteurTest i;
        QVERIFY(
            !Fusion(i).fusionner({p1, m_p->chemin(QStringLiteral("p2.txt"))}, {m_p->chemin(QStringLiteral("s1.txt"))}));

        const QByteArray compte = Ansi::encoder(QStringLiteral("Fichier 1\r\nErreur : base indisponible\r\n"
                                                               "Total_Erreur=1\r\n"))
                                      .value();
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), compte);
        QVERIFY(!QFile::exists(temp(Fusion::kFusionSejours)));
        QVERIFY(!contenu(journal()).contains("p2.txt"));
        QCOMPARE(i.textes(),
                 QStringList{QStringLiteral("La fusion a été arrêtée : morpel.exe, fichier 1 (%1) a échoué (code de "
                                            "sortie 1).\r\nErreur : base indisponible\r\nSon compte rendu a été "
                                            "ajouté à %2.")
                                 .arg(p1, QDir::toNativeSeparators(temp(Fusion::kFusionPatients)))});
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
    }

    // The merge killed once a loader had written its output (and committed): the next merge appends that output
    // first, marked as recovered, and only once.
    void fusion_tuee_reprise()
    {
        installer(Fusion::kChargeurPatients, Conduite::TueLaFusion);
        poser(temp(Fusion::kFusionPatients), "fusion d'hier\r\n");
        const QString p1 = m_p->chemin(QStringLiteral("p1.txt"));
        fusionDansUnProgrammeQuiMeurt(p1);
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), QByteArray("fusion d'hier\r\n"));
        attendreChargeur();

        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        InterlocuteurTest i;
        QVERIFY(Fusion(i).fusionner({m_p->chemin(QStringLiteral("p2.txt"))}, {}));
        QVERIFY(i.messages.empty());
        const QByteArray marque =
            Ansi::encoder(Fusion::kRecupere + QStringLiteral("morpel.exe, fichier 1 (%1)\r\n").arg(p1)).value();
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)),
                 "fusion d'hier\r\n" + marque + "morpel.exe 1\r\nTotal_Erreur=0morpel.exe 1\r\nTotal_Erreur=0");
        QVERIFY(!QFile::exists(temp(Fusion::kJournal)));
        QVERIFY(Fusion(i).fusionner({m_p->chemin(QStringLiteral("p2.txt"))}, {}));
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)).count(marque), 1);
    }

    // The program stopped during a merge while its loader runs on: a merge started meanwhile does not run, and says
    // why; once that loader has ended, the next merge appends its account, whole and marked as recovered, then its
    // own. Each run's account is its own.
    void chargeur_d_une_fusion_arretee_encore_en_cours()
    {
        installer(Fusion::kChargeurPatients, Conduite::TueLaFusionPuisAttend);
        poser(temp(Fusion::kFusionPatients), "fusion d'hier\r\n");
        const QString p1 = m_p->chemin(QStringLiteral("p1.txt"));
        fusionDansUnProgrammeQuiMeurt(p1);

        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        const QString p2 = m_p->chemin(QStringLiteral("p2.txt"));
        InterlocuteurTest i;
        QVERIFY(!Fusion(i).fusionner({p2}, {}));
        QCOMPARE(i.textes(),
                 QStringList{QStringLiteral("La fusion n'a pas été lancée : un chargeur d'une fusion précédente, qui a "
                                            "été interrompue, est encore en cours. Attendez qu'il ait fini, puis "
                                            "relancez la fusion : son compte rendu sera d'abord ajouté aux fichiers "
                                            "de fusion.")});
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
        QVERIFY(!contenu(journal()).contains("p2.txt"));
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), QByteArray("fusion d'hier\r\n"));
        QVERIFY(QFile::exists(temp(Fusion::kJournal)));

        // The first loader ends within seconds; until then every merge is refused the same way.
        QElapsedTimer attente;
        attente.start();
        bool fait = false;
        while (!fait && attente.elapsed() < 20000) {
            InterlocuteurTest j;
            fait = Fusion(j).fusionner({p2}, {});
            QVERIFY(fait || j.textes() == i.textes());
            if (!fait)
                QThread::msleep(100);
        }
        QVERIFY(fait);
        const QByteArray marque =
            Ansi::encoder(Fusion::kRecupere + QStringLiteral("morpel.exe, fichier 1 (%1)\r\n").arg(p1)).value();
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)),
                 "fusion d'hier\r\n" + marque + "morpel.exe tardif 1\r\nTotal_Erreur=0morpel.exe 1\r\nTotal_Erreur=0");
        QCOMPARE(contenu(journal()).count("p2.txt"), 1);
    }

    // A merge killed while it appended an output: what it had appended goes before the output is appended again,
    // whole.
    void fusion_tuee_pendant_l_ajout()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        const QString p1 = m_p->chemin(QStringLiteral("p1.txt"));
        // What the killed merge left: the journal of its run (the merge file held 6 bytes), the output, and part
        // of it appended.
        poser(temp(Fusion::kJournal), QStringList{Fusion::kChargeurPatients, Fusion::kFusionPatients,
                                                  QStringLiteral("1"), QStringLiteral("6"), p1}
                                          .join(u'\n')
                                          .toUtf8());
        poser(temp(Fusion::kSortie), "compte entier\r\n");
        poser(temp(Fusion::kFusionPatients), "hier\r\ncompte en");
        InterlocuteurTest i;
        QVERIFY(Fusion(i).fusionner({m_p->chemin(QStringLiteral("p2.txt"))}, {}));
        const QByteArray marque =
            Ansi::encoder(Fusion::kRecupere + QStringLiteral("morpel.exe, fichier 1 (%1)\r\n").arg(p1)).value();
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)),
                 "hier\r\n" + marque + "compte entier\r\nmorpel.exe 1\r\nTotal_Erreur=0");
    }

    // A journal that does not say which run it names: nothing is guessed and nothing runs.
    void journal_illisible()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        poser(temp(Fusion::kFusionPatients), "hier\r\n");
        poser(temp(Fusion::kJournal), "morpel.exe\n../../Vantor.psw\n1\n0\np1.txt");
        InterlocuteurTest i;
        QVERIFY(!Fusion(i).fusionner({m_p->chemin(QStringLiteral("p1.txt"))}, {}));
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY2(i.messages[0].texte.startsWith(QStringLiteral("La fusion n'a pas été lancée.\r\nLe fichier %1")
                                                    .arg(QDir::toNativeSeparators(temp(Fusion::kJournal)))),
                 qPrintable(i.messages[0].texte));
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), QByteArray("hier\r\n"));
    }

    void ajout_cree_la_destination_et_garde_la_source()
    {
        const QString source = temp(QStringLiteral("source"));
        const QString dest = temp(QStringLiteral("dest"));
        const QByteArray octets("\x00\xe9\r\nsans fin\r", 12);
        poser(source, octets);
        Fusion::AjouterAuFichier(source, dest);
        Fusion::AjouterAuFichier(source, dest);
        QCOMPARE(contenu(dest), octets + octets);
        QCOMPARE(contenu(source), octets);
        QVERIFY_THROWS_EXCEPTION(Erreur, Fusion::AjouterAuFichier(temp(QStringLiteral("absente")), dest));
        QCOMPARE(contenu(dest), octets + octets);
    }
};

// The merge as the program runs it, in a process of its own, on the patients files given, in the program folder
// of kEnfant.
int fusionEnfant(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Environnement::definirDossierProgramme(qEnvironmentVariable(kEnfant));
    Fusion::definirPause(std::chrono::milliseconds(0));
    InterlocuteurTest i;
    return Fusion(i).fusionner(QCoreApplication::arguments().mid(1), {}) ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kEnfant))
        return fusionEnfant(argc, argv);
    QCoreApplication app(argc, argv);
    TestFusion t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_Fusion.moc"
