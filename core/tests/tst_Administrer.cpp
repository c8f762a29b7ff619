/*
 * Tests Administrer's handling of the Vantor.psw password file inside a DossierProgramme folder.
 * It covers the decimal text coding and the inputs it refuses, and the levels VerifierUtilisateur
 * returns for good, wrong, unreadable or over-costly files. It also covers the rehashing of old
 * coded password lines on login, adding accounts to a file or to a ListeUtilisateurs, and saving
 * to "Vantor.psw$$" before replacing. A fixture built once in initTestCase is written again by
 * init before every test, and any staged "$$" file is removed, so each test starts from the same
 * bytes.
 */
#include "Administrer.h"
#include "Ansi.h"
#include "Erreur.h"
#include "ListeUtilisateurs.h"
#include "OutilsTest.h"

#include "DossierProgramme.h"
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Also true for an empty line; the tests use it to tell a decimal-coded password line from a hash.
bool queDesChiffres(const QString& ligne)
{
    return QRegularExpression(QStringLiteral("^[0-9]*$")).match(ligne).hasMatch();
}

} // namespace

class TstAdministrer : public QObject
{
    Q_OBJECT

    DossierProgramme m_programme;
    // Filled once by construireFixture; an empty value makes initTestCase fail.
    QByteArray m_fixture;

    QString psw() const { return m_programme.chemin(QStringLiteral("Vantor.psw")); }

    // Administrator "Admin" (hashed), "jean" (decimal-coded, as older files), a second "admin" (decimal),
    // then a lone trailing name line.
    QByteArray construireFixture()
    {
        using Administrer::CoderTexte;
        // Built in memory so the fixture does not depend on any file; AjouterUtilisateur writes
        // the hashed first account to the buffer.
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        if (Administrer::AjouterUtilisateur(QStringLiteral("Admin"), QStringLiteral("Secret1"), b) != 1)
            return {};
        // Five coded lines: "jean"/"Azerty", a second "admin"/"Autre", and "fantome" with no
        // password line after it.
        b.write(*Ansi::encoderLignes({CoderTexte("jean"), CoderTexte("Azerty"), CoderTexte("admin"),
                                      CoderTexte("Autre"), CoderTexte("fantome")}));
        return b.data();
    }

    void ecrirePsw(const QByteArray& octets)
    {
        QFile f(psw());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The whole fixture must be written, or every later comparison with it would be
        // meaningless.
        QCOMPARE(f.write(octets), octets.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = construireFixture();
        QVERIFY(!m_fixture.isEmpty());
    }

    void init()
    {
        // Removes a staged copy an earlier test could leave, so it cannot affect saving, replacing
        // or rehashing here.
        QFile::remove(psw() + "$$");
        ecrirePsw(m_fixture);
    }

    void codage_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("code");
        // Each character becomes its code-page byte in three decimal digits; "€" giving 128 shows
        // the page is not Latin-1.
        QTest::newRow("vide") << ""
                              << "";
        QTest::newRow("abc") << "abc"
                             << "097098099";
        QTest::newRow("e_aigu") << "é"
                                << "233";
        QTest::newRow("euro") << "€"
                              << "128";
        // NUL and 0xFF round-trip too: byte 0 codes as "000" and is not dropped.
        QTest::newRow("nul_et_ff") << QString(QChar(0)) + QChar(0xFF) << "000255";
    }

    void codage()
    {
        QFETCH(QString, texte);
        QFETCH(QString, code);
        QCOMPARE(Administrer::CoderTexte(texte), code);
        // Both decoders must give the same text for every row.
        QCOMPARE(Administrer::DecoderTexte(code), texte);
        QCOMPARE(Administrer::DecoderTexteBis(code), texte);
    }

    void decodageRefuse_data()
    {
        QTest::addColumn<QString>("ligne");
        // Refused inputs: a non-digit, a length that is not a multiple of three, a group above
        // 255, and a space between groups.
        QTest::newRow("lettre") << "09a";
        QTest::newRow("groupe_court") << "12";
        QTest::newRow("au_dela_de_255") << "999";
        // "09709" is "097" followed by the short group "09".
        QTest::newRow("dernier_groupe_court") << "09709";
        QTest::newRow("blanc") << "097 98";
    }

    void decodageRefuse()
    {
        QFETCH(QString, ligne);
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)Administrer::DecoderTexte(ligne));
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)Administrer::DecoderTexteBis(ligne));
    }

    void codageRefuseHorsPageDeCode()
    {
        // "Ł" has no byte in the code page, so coding throws instead of substituting a character.
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)Administrer::CoderTexte(QStringLiteral("Łukasz")));
    }

    void verifier_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<int>("niveau");
        QTest::newRow("administrateur") << "Admin"
                                        << "Secret1" << 1;
        // Case matters neither in the name nor in the password, even for the hashed account.
        QTest::newRow("administrateur_autre_casse") << "ADMIN"
                                                    << "sECRET1" << 1;
        // "autre" fails for the first account "Admin", so the check goes on to the later
        // same-named account, which gives level 2.
        QTest::newRow("homonyme_second_compte") << "admin"
                                                << "autre" << 2;
        QTest::newRow("ligne_codee") << "Jean"
                                     << "AZERTY" << 2;
        QTest::newRow("mot_de_passe_faux") << "jean"
                                           << "azerty1" << 0;
        // One account's password does not open another account.
        QTest::newRow("mot_de_passe_de_l_autre") << "jean"
                                                 << "Secret1" << 0;
        // A trailing name with no password line never logs in, even with an empty password.
        QTest::newRow("nom_seul_en_fin") << "fantome"
                                         << "" << 0;
        QTest::newRow("inconnu") << "paul"
                                 << "Secret1" << 0;
    }

    void verifier()
    {
        QFETCH(QString, nom);
        QFETCH(QString, motDePasse);
        QFETCH(int, niveau);
        QCOMPARE(Administrer::VerifierUtilisateur(nom, motDePasse), niveau);
    }

    void verifierFichierIllisible_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("supprimer");
        QTest::addColumn<int>("niveau");
        // An empty file gives 0 (no match), while a missing file or an unreadable name or password
        // line gives -1.
        QTest::newRow("fichier_vide") << QByteArray() << false << 0;
        QTest::newRow("fichier_absent") << QByteArray() << true << -1;
        QTest::newRow("nom_illisible") << QByteArray("09a\r\n097\r\n") << false << -1;
        QTest::newRow("mot_de_passe_illisible") << QByteArray("097\r\nabc\r\n") << false << -1;
        // Costs the program never writes: passes without end, 4 GiB of memory.
        QTest::newRow("passes_sans_fin")
            << QByteArray("097\r\n$argon2id$v=19$m=65536,t=4294967295,p=1$"
                          "c2Vsc2Vsc2Vsc2Vsc2Vscw$YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXo0MTIzNDU\r\n")
            << false << -1;
        QTest::newRow("memoire_4_gio") << QByteArray(
                                              "097\r\n$argon2id$v=19$m=4194304,t=2,p=1$"
                                              "c2Vsc2Vsc2Vsc2Vsc2Vscw$YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXo0MTIzNDU\r\n")
                                       << false << -1;
        // "097"/"098" is the pair "a"/"b", which matches the login below and gives 1 before the
        // unreadable "9x9" is reached.
        QTest::newRow("illisible_apres_le_compte") << QByteArray("097\r\n098\r\n9x9\r\n098\r\n") << false << 1;
    }

    void verifierFichierIllisible()
    {
        QFETCH(QByteArray, octets);
        QFETCH(bool, supprimer);
        QFETCH(int, niveau);
        ecrirePsw(octets);
        if (supprimer)
            QVERIFY(QFile::remove(psw()));
        // The login "a"/"b" matches no line except in the row that holds that pair.
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("a"), QStringLiteral("b")), niveau);
    }

    // A login on a password line of the older coding turns that line into a hash, every other byte of the file as
    // it was (the lone name line at its end included); when the file cannot be rewritten the login still holds.
    void connexionConvertitLaLigneCodee_data()
    {
        QTest::addColumn<bool>("reecrit");
        QTest::newRow("ligne_hachee") << true;
        QTest::newRow("reecriture_impossible") << false;
    }

    void connexionConvertitLaLigneCodee()
    {
        QFETCH(bool, reecrit);
        // Lines ended by LF alone, to show that the ends are kept too.
        QByteArray fixture = m_fixture;
        // LF-only endings check that the rewrite keeps the file's own line ends.
        fixture.replace("\r\n", "\n");
        ecrirePsw(fixture);
        // A folder named "Vantor.psw$$" blocks the staging file, so the rehashed file cannot be
        // written.
        if (!reecrit)
            QVERIFY(QDir(m_programme.racine()).mkdir(QStringLiteral("Vantor.psw$$")));
        const QString code = Administrer::CoderTexte(QStringLiteral("Azerty"));

        // The login succeeds whether or not the file can be rewritten.
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("JEAN"), QStringLiteral("azerty")), 2);

        const QByteArray apres = OutilsTest::lireOctets(psw());
        if (!reecrit) {
            QCOMPARE(apres, fixture);
            QVERIFY(QDir(m_programme.racine()).rmdir(QStringLiteral("Vantor.psw$$")));
            return;
        }
        // Offset of jean's coded password line; it must be after the lines before it.
        const qsizetype debut = fixture.indexOf(code.toLatin1());
        QVERIFY(debut > 0);
        QCOMPARE(apres.left(debut), fixture.left(debut));
        // Everything from the line end after the new hash must equal the fixture after the old
        // coded line, the trailing "fantome" included.
        QCOMPARE(apres.mid(apres.indexOf('\n', debut)), fixture.mid(debut + code.size()));
        const QByteArray ligne = apres.mid(debut, apres.indexOf('\n', debut) - debut);
        QVERIFY2(ligne.startsWith("$argon2id$"), ligne.constData());
        // The staged file is gone after the rewrite, and the rewritten file gives neither group
        // nor others read or write access.
        QVERIFY(!QFile::exists(psw() + "$$"));
        const auto autres =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(!(QFile::permissions(psw()) & autres));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("AZERTY")), 2);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("azerty1")), 0);
        // A failed login changes nothing.
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("faux")), 0);
        // The failed "admin" login must leave the rehashed bytes untouched.
        QCOMPARE(OutilsTest::lireOctets(psw()), apres);
    }

    void ajouterUtilisateur_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<int>("resultat");
        // " Paul " is stored untrimmed; blank names or passwords give 0, and a name outside the
        // code page gives -1; neither changes the file.
        QTest::newRow("compte") << " Paul "
                                << "mdp" << 1;
        QTest::newRow("nom_blanc") << "   "
                                   << "mdp" << 0;
        QTest::newRow("mot_de_passe_blanc") << "paul"
                                            << "  " << 0;
        QTest::newRow("nom_hors_page_de_code") << "Łukasz"
                                               << "mdp" << -1;
    }

    void ajouterUtilisateur()
    {
        QFETCH(QString, nom);
        QFETCH(QString, motDePasse);
        QFETCH(int, resultat);
        // An existing coded name and a placeholder hash line; Append makes AjouterUtilisateur
        // write after them.
        const QByteArray avant = Ansi::encoderLignes({Administrer::CoderTexte("chef"), "$argon2id$x"}).value();
        ecrirePsw(avant);
        QFile f(psw());
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(Administrer::AjouterUtilisateur(nom, motDePasse, f), resultat);
        f.close();
        const QByteArray apres = OutilsTest::lireOctets(psw());
        if (resultat != 1) {
            QCOMPARE(apres, avant);
            return;
        }
        QVERIFY(apres.startsWith(avant));
        const QStringList ajout = Ansi::decouperLignes(Ansi::decoder(apres.mid(avant.size())));
        QCOMPARE(ajout.size(), 2);
        QCOMPARE(ajout[0], Administrer::CoderTexte(nom)); // as typed, not trimmed
        // Only the name exactly as typed logs in, and as a non-first account it gets level 2.
        QCOMPARE(Administrer::VerifierUtilisateur(nom.trimmed(), motDePasse), 0);
        QCOMPARE(Administrer::VerifierUtilisateur(nom, motDePasse), 2);
    }

    // Hashes are salted: the same password gives two different argon2id lines, neither of them
    // digits only nor holding the password.
    void hachageSale()
    {
        ListeUtilisateurs liste;
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("a"), QStringLiteral("même"));
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("b"), QStringLiteral("même"));
        const QString h1 = liste.ligneMotDePasse(0);
        const QString h2 = liste.ligneMotDePasse(1);
        QVERIFY(h1.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!queDesChiffres(h1));
        QVERIFY(h1 != h2);
        QVERIFY(!h1.contains(QLatin1String("même"), Qt::CaseInsensitive));
        // A name outside the code page throws and adds no row.
        QVERIFY_THROWS_EXCEPTION(Erreur, Administrer::AjouterUtilisateurListe(liste, QStringLiteral("Ł"), "x"));
        QCOMPARE(liste.rowCount(), 2);
    }

    void remplirListe()
    {
        ListeUtilisateurs liste;
        // Checks that the model's signals and indexes stay consistent while rows are filled and
        // removed.
        QAbstractItemModelTester testeur(&liste, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QFile f(psw());
        QVERIFY(f.open(QIODevice::ReadOnly));
        Administrer::RemplirListeUtilisateurs(liste, f);
        // Three accounts; "fantome", with no password line, is not listed.
        QCOMPARE(liste.rowCount(), 3);
        QStringList vus;
        for (int i = 0; i < liste.rowCount(); ++i) {
            vus << liste.index(i, 0).data().toString();
            // The password column always shows the same mask, never the stored line.
            QCOMPARE(liste.index(i, 1).data().toString(), QStringLiteral("********"));
        }
        QCOMPARE(vus, QStringList({"Admin", "jean", "admin"}));
        // Filling keeps a coded password line as read; it is not converted to a hash.
        QCOMPARE(liste.ligneMotDePasse(1), Administrer::CoderTexte("Azerty"));
        QVERIFY(liste.removeRows(1, 1));
        // After removing "jean", the second "admin" moves up to row 1.
        QCOMPARE(liste.nom(1), QStringLiteral("admin"));
    }

    void remplirListeArreteSurLigneIllisible()
    {
        QBuffer b;
        // The first pair gives account "a"; "9z9" is unreadable, so filling stops and the later
        // pairs are ignored.
        b.setData("097\r\n098\r\n9z9\r\n098\r\n099\r\n100\r\n");
        QVERIFY(b.open(QIODevice::ReadOnly));
        ListeUtilisateurs liste;
        Administrer::RemplirListeUtilisateurs(liste, b);
        QCOMPARE(liste.rowCount(), 1);
        QCOMPARE(liste.nom(0), QStringLiteral("a"));
    }

    void enregistrerPuisRemplacer()
    {
        ListeUtilisateurs liste;
        QFile f(psw());
        QVERIFY(f.open(QIODevice::ReadOnly));
        Administrer::RemplirListeUtilisateurs(liste, f);
        f.close();
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("Zoé"), QStringLiteral("nouveau"));

        // Saving writes only to "Vantor.psw$$"; the live file keeps the fixture bytes until
        // RemplacerUtilisateurs runs.
        QCOMPARE(Administrer::EnregistrerUtilisateurs(liste), 1);
        QCOMPARE(OutilsTest::lireOctets(psw()), m_fixture);
        const auto lignes = Ansi::lireLignes(psw() + "$$");
        QVERIFY(lignes);
        // Eight lines for four accounts, each password line now a hash, jean's old coded line
        // included.
        QCOMPARE(lignes->size(), 8);
        const QStringList noms = {"Admin", "jean", "admin", "Zoé"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Administrer::DecoderTexte(lignes->at(2 * i)), noms[i]);
            QVERIFY(!queDesChiffres(lignes->at(2 * i + 1)));
        }
        // A password line that was already a hash is copied unchanged.
        QCOMPARE(lignes->at(1), liste.ligneMotDePasse(0));

        // Replacing moves the staged file over Vantor.psw; the logins below work on the new file,
        // and "fantome" is no longer present.
        QVERIFY(Administrer::RemplacerUtilisateurs());
        QVERIFY(!QFile::exists(psw() + "$$"));
        QCOMPARE(Administrer::VerifierUtilisateur("jean", "azerty"), 2);
        QCOMPARE(Administrer::VerifierUtilisateur("admin", "Autre"), 2);
        QCOMPARE(Administrer::VerifierUtilisateur("admin", "secret1"), 1);
        QCOMPARE(Administrer::VerifierUtilisateur("zoé", "NOUVEAU"), 2);
        QCOMPARE(Administrer::VerifierUtilisateur("fantome", ""), 0);
    }

    void echecEcritureLaisseLeFichier()
    {
        ListeUtilisateurs liste;
        Administrer::AjouterUtilisateurListe(liste, QStringLiteral("x"), QStringLiteral("y"));
        // A folder in the way of "Vantor.psw$$" cannot be replaced by the file.
        QVERIFY(QDir(m_programme.racine()).mkdir(QStringLiteral("Vantor.psw$$")));
        // Saving fails with -1; replacing then fails both while the folder is there and after it
        // is removed, since no staged file exists.
        QCOMPARE(Administrer::EnregistrerUtilisateurs(liste), -1);
        QVERIFY(!Administrer::RemplacerUtilisateurs());
        QVERIFY(QDir(m_programme.racine()).rmdir(QStringLiteral("Vantor.psw$$")));
        QVERIFY(!Administrer::RemplacerUtilisateurs());
        QCOMPARE(OutilsTest::lireOctets(psw()), m_fixture);
    }

    void creerAdministrateur()
    {
        QVERIFY(QFile::remove(psw()));
        // A blank password creates no file; a successful creation gives a file closed to group and
        // others.
        QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral(" ")), 0);
        QVERIFY(!QFile::exists(psw()));
        QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("pass")), 1);
        const auto autres =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(!(QFile::permissions(psw()) & autres));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("Chef"), QStringLiteral("PASS")), 1);
        const QByteArray premier = OutilsTest::lireOctets(psw());
        // Creating an administrator when the file already exists gives -1 and leaves the file as
        // it was.
        QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("autre"), QStringLiteral("pass")), -1);
        QCOMPARE(OutilsTest::lireOctets(psw()), premier);
    }
};

// Runs the tests without a GUI application, since only files and an item model are involved.
QTEST_GUILESS_MAIN(TstAdministrer)
#include "tst_Administrer.moc"
