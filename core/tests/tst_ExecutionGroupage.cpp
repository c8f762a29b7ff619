/*
 * Tests the grouping run in Module6: ExecuterGroupage in line mode (one line written to $rhs.txt
 * in the working folder) and in file mode (a whole file, first stripped of grouped heads). It also
 * tests the counters read back from Quorl.ini, the choice of program folder by year,
 * FichierNonGroupe, refusals when the line cannot be written, and the result message.
 * ProgrammeTest builds a folder tree and installs a program that answers with the given counters,
 * grouped output and error listing. InterlocuteurTest records the files it is asked to open and
 * the messages it is asked to show. A run succeeds with 0 and fails with 1; the category, group
 * and return code are written only when it succeeds.
 */
#include "CatalogueTest.h"
#include "FauxGroupeur.h"

#include "Erreur.h"
#include "ExecutionGroupage.h"

namespace {

// A line not yet grouped; kGroupee is the same line behind a 12-character head.
const QString kLigne = QStringLiteral("123456789M04   12");
// Head: version 03, category 01, group 012, return code 05, format M14.
const QString kGroupee = QStringLiteral("030101205M14") + kLigne;

} // namespace

class TestExecutionGroupage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modeLigne_data();
    void modeLigne();
    void lireCompteurs_data();
    void lireCompteurs();
    void dossierSelonAnnee_data();
    void dossierSelonAnnee();
    void fichierNonGroupe_data();
    void fichierNonGroupe();
    void fichierNonGroupeAbsent();
    void modeFichier();
    void modeFichierErreurs_data();
    void modeFichierErreurs();
    void ligneNonEcrite_data();
    void ligneNonEcrite();
    void afficherResultat();
};

void TestExecutionGroupage::modeLigne_data()
{
    QTest::addColumn<QStringList>("compteurs");
    QTest::addColumn<QString>("grp");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("resultat");
    QTest::addColumn<QString>("cmc");
    QTest::addColumn<bool>("listingOuvert");
    QTest::addColumn<int>("messages");

    const QString sans; // null: not written
    const QString listing = QStringLiteral("RHS 1 : avertissement\r\n");
    // Two blocking errors, both format errors: line mode treats the run as a success and reads the
    // codes from the head.
    QTest::newRow("erreurs_de_format_seules")
        << QStringList{"NbLus=1", "NbErrBloq=2", "NbErrForm=2"} << kGroupee << sans << 0 << "01" << false << 0;
    // A blocking error fails the run, and the listing is opened because the program wrote one.
    QTest::newRow("erreur_bloquante") << QStringList{"NbLus=1", "NbErrBloq=1"} << sans << listing << 1 << "" << true
                                      << 0;
    // With no listing written, nothing is opened.
    QTest::newRow("echec_sans_listing") << QStringList{"NbLus=1", "NbErrBloq=1"} << sans << sans << 1 << "" << false
                                        << 0;
    // No line read means failure even though grouped output exists.
    QTest::newRow("aucune_ligne_lue") << QStringList{"NbLus=0"} << kGroupee << sans << 1 << "" << false << 0;
    // Warnings alone keep the run a success but still open the listing.
    QTest::newRow("non_bloquantes") << QStringList{"NbLus=1", "NbErrNonBloq=3"} << kGroupee << listing << 0 << "01"
                                    << true << 0;
    // Counters given as "-" or as words are not taken as success.
    QTest::newRow("compteurs_absents") << QStringList{"NbLus=-", "NbErrBloq=-"} << kGroupee << sans << 1 << "" << false
                                       << 0;
    QTest::newRow("compteurs_non_numeriques")
        << QStringList{"NbLus=un", "NbErrBloq=x"} << kGroupee << sans << 1 << "" << false << 0;
    // The earlier run's NbErrForm=1 must not excuse this run's blocking error.
    QTest::newRow("nberrform_precedent_remis_a_zero")
        << QStringList{"NbLus=1", "NbErrBloq=1"} << kGroupee << sans << 1 << "" << false << 0;
    // The earlier run's $rhs.grp is still there: it must not be read as this run's result.
    QTest::newRow("sortie_absente") << QStringList{"NbLus=1"} << sans << sans << 1 << "" << false << 1;
    // Output shorter than the 12-character head is refused, with one message.
    QTest::newRow("sortie_courte") << QStringList{"NbLus=1"} << QStringLiteral("03010120") << sans << 1 << "" << false
                                   << 1;
}

void TestExecutionGroupage::modeLigne()
{
    QFETCH(QStringList, compteurs);
    QFETCH(QString, grp);
    QFETCH(QString, err);
    QFETCH(int, resultat);
    QFETCH(QString, cmc);
    QFETCH(bool, listingOuvert);
    QFETCH(int, messages);

    // Each row starts a new folder tree with the program installed in the Kz24 folder.
    ProgrammeTest p;
    const QString f = p.fonction("Kz24");
    p.installer(f, Comportement{compteurs, grp, err, {}});
    // Leftovers of an earlier successful run.
    QVERIFY(Ansi::ecrireLignes(p.temp() + QStringLiteral("/$rhs.grp"), {QStringLiteral("039999999M14") + kLigne}));
    QVERIFY(Ansi::ecrireLignes(p.temp() + QStringLiteral("/$rhs.err"), {QStringLiteral("ancien")}));
    for (const char* kv : {"NbLus=1", "NbErrBloq=1", "NbErrForm=1"})
        QVERIFY(Module6::EcrireIni(f + QStringLiteral("/Quorl.ini"), QStringLiteral("Résultats"),
                                   QString::fromLatin1(kv).section('=', 0, 0),
                                   QString::fromLatin1(kv).section('=', 1)));

    InterlocuteurTest i;
    QString resultatFichier, fichier, c = QStringLiteral("?"), g = QStringLiteral("?"), r = QStringLiteral("?");
    // The 1, 0 pair selects line mode here, while modeFichier passes 0, 1 with an empty line.
    const int res =
        Module6::ExecuterGroupage(QStringLiteral("2006"), kLigne, resultatFichier, i, fichier, 1, 0, c, g, r);

    QCOMPARE(res, resultat);
    // The line given is written alone to $rhs.txt, replacing whatever was there.
    QCOMPARE(*Ansi::lireLignes(p.temp() + QStringLiteral("/$rhs.txt")), QStringList{kLigne});
    // The result file is named even when the run fails.
    QCOMPARE(resultatFichier, p.temp() + QStringLiteral("/$rhs.grp"));
    // On failure c keeps its "?"; on success c, g and r come from the head of kGroupee: category
    // 01, group 012, return code 05.
    if (cmc.isEmpty()) {
        QCOMPARE(c, QStringLiteral("?"));
    } else {
        QCOMPARE(c, cmc);
        QCOMPARE(g, QStringLiteral("012"));
        QCOMPARE(r, QStringLiteral("05"));
    }
    // The listing opened is $rhs.err.txt, which must hold the lines of the program's err text.
    QCOMPARE(i.ouvertures, listingOuvert ? QStringList{p.temp() + QStringLiteral("/$rhs.err.txt")} : QStringList());
    if (listingOuvert)
        QCOMPARE(*Ansi::lireLignes(p.temp() + QStringLiteral("/$rhs.err.txt")), Ansi::decouperLignes(err));
    // Every message shown during a run carries the title "Groupage".
    QCOMPARE(int(i.messages.size()), messages);
    for (const auto& m : i.messages)
        QCOMPARE(m.titre, QStringLiteral("Groupage"));
}

void TestExecutionGroupage::lireCompteurs_data()
{
    QTest::addColumn<QString>("section");
    // Every counter starts at 7, so a 7 means that counter was left untouched.
    QTest::addColumn<QList<int>>("attendus"); // NbErrBloq, NbErrNonBloq, NbErrForm, NbLus
    // Negative values are read as they are (-2).
    QTest::newRow("tous_lus") << "[Résultats]\r\nNbLus=12\r\nNbErrBloq=3\r\nNbErrNonBloq=4\r\nNbErrForm=-2\r\n"
                              << QList<int>{3, 4, -2, 12};
    // Missing keys leave their counters untouched.
    QTest::newRow("absents_inchanges") << "[Résultats]\r\nNbLus=5\r\n" << QList<int>{7, 7, 7, 5};
    // A decimal, a word or an empty value leaves its counter unchanged; only NbLus gets a value
    // when present.
    QTest::newRow("non_numeriques_inchanges") << "[Résultats]\r\nNbLus=cinq\r\nNbErrBloq=1.5\r\nNbErrForm=\r\n"
                                              << QList<int>{7, 7, 7, 7};
    // 4294967297 is 2^32 + 1, outside 32 bits, so NbLus keeps its 7.
    QTest::newRow("hors_32_bits_inchange") << "[Résultats]\r\nNbLus=4294967297\r\n" << QList<int>{7, 7, 7, 7};
    // The section name must match exactly, accent included.
    QTest::newRow("autre_section") << "[Resultats]\r\nNbLus=5\r\n" << QList<int>{7, 7, 7, 7};
}

void TestExecutionGroupage::lireCompteurs()
{
    QFETCH(QString, section);
    QFETCH(QList<int>, attendus);
    ProgrammeTest p;
    const QString ini = p.racine() + QStringLiteral("/Quorl.ini");
    // The ini file is written through Ansi::encoder, in the same code page the reader expects.
    QVERIFY(Ansi::ecrireOctets(ini, *Ansi::encoder(section)));
    qint32 b = 7, nb = 7, fo = 7, lus = 7;
    Module6::LireCompteursGroupage(ini, b, nb, fo, lus);
    QCOMPARE((QList<int>{b, nb, fo, lus}), attendus);
}

void TestExecutionGroupage::dossierSelonAnnee_data()
{
    QTest::addColumn<QString>("annee");
    QTest::addColumn<bool>("tables2007Vide");
    QTest::addColumn<QString>("dossier");
    // 2007 selects Kz34; 2008 and 2005 select Kz24.
    QTest::newRow("annee_2007") << "2007" << false << "Kz34";
    QTest::newRow("annee_2008") << "2008" << false << "Kz24";
    QTest::newRow("annee_2005") << "2005" << false << "Kz24";
    // An empty Tables2007 setting, with Tables pointing at Kz12, still leads to Kz34.
    QTest::newRow("tables2007_vide") << "2007" << true << "Kz34";
}

void TestExecutionGroupage::dossierSelonAnnee()
{
    QFETCH(QString, annee);
    QFETCH(bool, tables2007Vide);
    QFETCH(QString, dossier);
    ProgrammeTest p;
    if (tables2007Vide) {
        p.reglage("Tables2007", QString());
        p.reglage("Tables", p.fonction("Kz12"));
    }
    // All three folders hold a program, so only the appel.txt left by a run shows which one was
    // started.
    for (const char* nom : {"Kz12", "Kz24", "Kz34"})
        p.installer(p.fonction(QLatin1String(nom)), Comportement{{"NbLus=1"}, kGroupee, {}, {}});
    InterlocuteurTest i;
    QString resultatFichier, fichier, c, g, r;
    QCOMPARE(Module6::ExecuterGroupage(annee, kLigne, resultatFichier, i, fichier, 1, 0, c, g, r), 0);
    for (const char* nom : {"Kz12", "Kz24", "Kz34"})
        QCOMPARE(QFile::exists(p.fonction(QLatin1String(nom)) + QStringLiteral("/appel.txt")),
                 dossier == QLatin1String(nom));
}

void TestExecutionGroupage::fichierNonGroupe_data()
{
    QTest::addColumn<QStringList>("entree");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("sortie");
    QTest::addColumn<QString>("nom");
    const QString entete = QStringLiteral("030101205M14");
    QTest::newRow("groupees_et_non_groupee")
        << QStringList{kGroupee, kLigne, kGroupee} << 1 << QStringList{kLigne, kLigne, kLigne} << "entree.rhs.ngp";
    // Codes MB and MA count like M1 and M0; mode 2 writes Temp/$Rhs_NGrp.txt.
    QTest::newRow("entete_mb_ma") << QStringList{QStringLiteral("030101205MB4123456789MA4   12")} << 2
                                  << QStringList{QStringLiteral("123456789MA4   12")} << "Temp/$Rhs_NGrp.txt";
    // The codes are read at their place: "M1" elsewhere in the head does not matter.
    QTest::newRow("m1_ailleurs_dans_l_entete")
        << QStringList{QStringLiteral("0M1101205M14") + kLigne} << 0 << QStringList{kLigne} << "Temp/$Rhs_NGrp";
    // Here "M0" starts at character 23, not 22, so the line is kept whole.
    QTest::newRow("m0_ailleurs_qu_en_22")
        << QStringList{QStringLiteral("030101205M141234567890M04")} << 0
        << QStringList{QStringLiteral("030101205M141234567890M04")} << "Temp/$Rhs_NGrp";
    // An empty input gives an empty output file.
    QTest::newRow("fichier_vide") << QStringList{} << 1 << QStringList{} << "entree.rhs.ngp";
}

void TestExecutionGroupage::fichierNonGroupe()
{
    QFETCH(QStringList, entree);
    QFETCH(int, mode);
    QFETCH(QStringList, sortie);
    QFETCH(QString, nom);
    ProgrammeTest p;
    QString fichier = p.racine() + QStringLiteral("/entree.rhs");
    QVERIFY(Ansi::ecrireLignes(fichier, entree));
    const QString rendu = Module6::FichierNonGroupe(fichier, mode);
    QCOMPARE(rendu, p.racine() + QLatin1Char('/') + nom);
    // FichierNonGroupe also replaces the path it was given with the path it returns.
    QCOMPARE(fichier, rendu);
    QFile f(rendu);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), *Ansi::encoderLignes(sortie));
}

void TestExecutionGroupage::fichierNonGroupeAbsent()
{
    ProgrammeTest p;
    QString fichier = p.racine() + QStringLiteral("/absent.rhs");
    // A missing input throws Erreur and leaves the given path as it was.
    QVERIFY_THROWS_EXCEPTION(Erreur, Module6::FichierNonGroupe(fichier, 1));
    QCOMPARE(fichier, p.racine() + QStringLiteral("/absent.rhs"));
}

void TestExecutionGroupage::modeFichier()
{
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    // The program reports one blocking error among three lines read.
    p.installer(f, Comportement{{"NbLus=3", "NbErrBloq=1"}, kGroupee, QStringLiteral("ligne 2 : erreur\r\n"), {}});
    QString fichier = p.racine() + QStringLiteral("/envoi.rhs");
    QVERIFY(Ansi::ecrireLignes(fichier, {kGroupee, kLigne, kGroupee}));
    InterlocuteurTest i;
    QString resultatFichier, c = QStringLiteral("?"), g, r;
    // Year 2007 runs Kz34 in file mode, with no line given.
    QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2007"), QString(), resultatFichier, i, fichier, 0, 1, c, g, r),
             1);
    // The path now points at the stripped .ngp copy, which holds three plain lines.
    QCOMPARE(fichier, p.racine() + QStringLiteral("/envoi.rhs.ngp"));
    QCOMPARE(*Ansi::lireLignes(fichier), (QStringList{kLigne, kLigne, kLigne}));
    // The program was given the .ngp path, as its quorl-vu.ini records under FicEnt.
    QCOMPARE(Module6::LireIni(f + QStringLiteral("/quorl-vu.ini"), QStringLiteral("Général"), QStringLiteral("FicEnt")),
             fichier);
    // In file mode the result and the listing sit next to the input, not in the working folder.
    QCOMPARE(resultatFichier, p.racine() + QStringLiteral("/envoi.rhs.grp"));
    QCOMPARE(i.ouvertures, QStringList{p.racine() + QStringLiteral("/envoi.rhs.err.txt")});
    // The run failed, so c keeps its "?".
    QCOMPARE(c, QStringLiteral("?"));
}

// In file mode any blocking or format error fails the run and opens the listing, however the program
// counts them; the file given is left as it was.
void TestExecutionGroupage::modeFichierErreurs_data()
{
    QTest::addColumn<QStringList>("compteurs");
    QTest::addColumn<int>("resultat");
    QTest::addColumn<bool>("listingOuvert");
    // One blocking error and one format error, counted separately.
    QTest::newRow("format_et_bloquante_comptees_a_part")
        << QStringList{"NbLus=2", "NbErrBloq=1", "NbErrForm=1"} << 1 << true;
    // The format error is one of the two blocking ones.
    QTest::newRow("format_et_bloquante_format_parmi_les_bloquantes")
        << QStringList{"NbLus=2", "NbErrBloq=2", "NbErrForm=1"} << 1 << true;
    // A format error alone fails the run here, whereas line mode accepts it.
    QTest::newRow("format_seule") << QStringList{"NbLus=2", "NbErrForm=1"} << 1 << true;
    QTest::newRow("bloquante_seule") << QStringList{"NbLus=2", "NbErrBloq=1"} << 1 << true;
    // Warnings alone succeed but still open the listing.
    QTest::newRow("avertissements_seuls") << QStringList{"NbLus=2", "NbErrNonBloq=2"} << 0 << true;
    // A clean run opens nothing.
    QTest::newRow("propre") << QStringList{"NbLus=2"} << 0 << false;
}

void TestExecutionGroupage::modeFichierErreurs()
{
    QFETCH(QStringList, compteurs);
    QFETCH(int, resultat);
    QFETCH(bool, listingOuvert);
    ProgrammeTest p;
    const QString f = p.fonction("Kz34");
    p.installer(f, Comportement{compteurs, kGroupee, QStringLiteral("ligne 1 : erreur\r\n"), {}});
    const QString envoi = p.racine() + QStringLiteral("/envoi.rhs");
    QVERIFY(Ansi::ecrireLignes(envoi, {kGroupee, kLigne}));
    // The bytes of the input before the run, compared at the end to show it was not changed.
    const QByteArray avant = *Ansi::encoderLignes({kGroupee, kLigne});
    // A copy, since ExecuterGroupage rewrites the path it is given.
    QString fichier = envoi;
    InterlocuteurTest i;
    QString resultatFichier, c, g, r;
    QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2007"), QString(), resultatFichier, i, fichier, 0, 1, c, g, r),
             resultat);
    QCOMPARE(i.ouvertures,
             listingOuvert ? QStringList{p.racine() + QStringLiteral("/envoi.rhs.err.txt")} : QStringList());
    QFile lu(envoi);
    QVERIFY(lu.open(QIODevice::ReadOnly));
    QCOMPARE(lu.readAll(), avant);
}

void TestExecutionGroupage::ligneNonEcrite_data()
{
    QTest::addColumn<bool>("tempAbsent");
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("debut");
    // The working folder is set to a path that does not exist.
    QTest::newRow("dossier_de_travail_absent")
        << true << kLigne << "Écriture impossible : dossier ou fichier introuvable.\r\n";
    // U+03A9 has no place in the single-byte code page used for writing.
    QTest::newRow("caractere_hors_code_page") << false << kLigne + QChar(0x3A9) << "Le caractère « Ω »";
}

void TestExecutionGroupage::ligneNonEcrite()
{
    QFETCH(bool, tempAbsent);
    QFETCH(QString, ligne);
    QFETCH(QString, debut);
    ProgrammeTest p;
    if (tempAbsent)
        p.reglage("Temp", p.racine() + QStringLiteral("/absent/Temp"));
    const QString f = p.fonction("Kz24");
    p.installer(f, Comportement{{"NbLus=1"}, kGroupee, {}, {}});
    // A stale $rhs.txt is present, so the program must not run on it when the new line cannot be
    // written.
    QVERIFY(Ansi::ecrireLignes(p.temp() + QStringLiteral("/$rhs.txt"), {QStringLiteral("ancienne ligne")}));
    InterlocuteurTest i;
    QString resultatFichier, fichier, c, g, r;
    QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2006"), ligne, resultatFichier, i, fichier, 1, 0, c, g, r), 1);
    QCOMPARE(i.messages.size(), size_t(1));
    QVERIFY2(i.messages[0].texte.startsWith(debut), qPrintable(i.messages[0].texte));
    QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
    // No appel.txt means the program was never started.
    QVERIFY(!QFile::exists(f + QStringLiteral("/appel.txt")));
}

// Each code with its label from its own catalogue, an empty line between them, CR LF at the end.
void TestExecutionGroupage::afficherResultat()
{
    CatalogueTest cat;
    cat.executer(QStringLiteral("INSERT INTO CMC VALUES ('01', 'Catégorie un')"));
    cat.executer(QStringLiteral("INSERT INTO GHJ VALUES ('012', 'Groupe douze')"));
    cat.executer(QStringLiteral("INSERT INTO ERREURS_KZ VALUES ('05', 'Retour cinq')"));
    InterlocuteurTest i;
    // The three codes passed match the three catalogue rows added above.
    Module6::AfficherResultatGroupage(QStringLiteral("01"), QStringLiteral("012"), QStringLiteral("05"), i);
    QCOMPARE(i.messages.size(), size_t(1));
    QCOMPARE(i.messages[0].texte, QStringLiteral("CMC : 01 - Catégorie un\r\n\r\nGHJ : 012 - Groupe douze\r\n\r\n"
                                                 "CODE RETOUR : 05 - Retour cinq\r\n"));
    QCOMPARE(i.messages[0].titre, QStringLiteral("Résultat de groupage"));
    // The message is shown with the information icon.
    QCOMPARE(i.messages[0].icone, Groupage::Interlocuteur::Icone::Information);
}

QTEST_MAIN(TestExecutionGroupage)
#include "tst_ExecutionGroupage.moc"
