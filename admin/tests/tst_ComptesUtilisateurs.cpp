/*
 * Tests ComptesUtilisateurs, the account list of the users file Vantor.psw, through the test
 * interlocutor. init writes three accounts: two through Administrer::AjouterUtilisateur, and one
 * in the older decimal coding as a name line and a password line, each made by CoderTexte. Each
 * test loads the list with Charger, then adds or deletes an account. It checks the result code,
 * the messages told, the file's bytes and lines, and what Administrer::VerifierUtilisateur answers
 * for each account. A failure must leave the file byte for byte as it was and the list as it was
 * loaded.
 */
#include "Administrer.h"
#include "Ansi.h"
#include "ComptesUtilisateurs.h"
#include "DossierProgramme.h"
#include "FauxGroupeur.h"
#include "LimiteTaille.h"
#include "OutilsTest.h"

#include <QtTest>

namespace {

// The names in row order, read through ListeUtilisateurs::nom.
QStringList noms(const ListeUtilisateurs& l)
{
    QStringList n;
    for (int i = 0; i < l.rowCount(); ++i)
        n << l.nom(i);
    return n;
}

} // namespace

class TestComptesUtilisateurs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;
    // The users file inside the test folder, set by init.
    QString m_psw;

    // An unreadable file reads as no lines, so a comparison fails instead of the test throwing.
    [[nodiscard]] QStringList lignes() const { return Ansi::lireLignes(m_psw).value_or(QStringList{}); }

    // The users file of these accounts: Argon2id lines, or the older decimal coding for a password given as
    // "=motdepasse".
    void ecrireFichier(const QList<QPair<QString, QString>>& comptes) const
    {
        QFile f(m_psw);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& [nom, mdp] : comptes) {
            // A leading "=" marks an account in the older coding: the name and the password
            // without its "=" are each coded by CoderTexte and written as two lines.
            if (mdp.startsWith(u'=')) {
                const auto octets =
                    Ansi::encoderLignes({Administrer::CoderTexte(nom), Administrer::CoderTexte(mdp.mid(1))});
                QVERIFY(octets);
                f.write(*octets);
            } else {
                // AjouterUtilisateur returns 1 on success; a failed setup stops the test here.
                QCOMPARE(Administrer::AjouterUtilisateur(nom, mdp, f), 1);
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        m_p = std::make_unique<DossierProgramme>();
        m_psw = m_p->chemin(QStringLiteral("Vantor.psw"));
        // Three accounts of two lines each: Admin and jean hashed, paul in the older coding.
        ecrireFichier({{"Admin", "secret1"}, {"jean", "azerty"}, {"paul", "=ancien"}});
    }
    void cleanup() { m_p.reset(); }

    void chargement()
    {
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "jean", "paul"}));
        QCOMPARE(c.liste().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Utilisateur"));
        QCOMPARE(c.liste().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mot de passe"));
        QCOMPARE(c.liste().index(1, 1).data().toString(), QString::fromLatin1(ListeUtilisateurs::kMasque));
        QVERIFY(i.messages.empty());
    }

    // The second of three accounts deleted: the first and the third stay in order, the hashed line as it was,
    // the older decimal-coded one hashed, and both still log in.
    void suppression_du_deuxieme()
    {
        const QStringList avant = lignes();
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(c.Supprimer(1), ComptesUtilisateurs::Suppression::Faite);
        QVERIFY(i.messages.empty());
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "paul"}));
        const QStringList apres = lignes();
        // Two accounts remain. Admin's lines and paul's name line are unchanged, and paul's
        // password line is now an Argon2id hash.
        QCOMPARE(apres.size(), 4);
        QCOMPARE(apres[0], avant[0]);
        QCOMPARE(apres[1], avant[1]);
        QCOMPARE(apres[2], avant[4]);
        QVERIFY(apres[3].startsWith(QLatin1String("$argon2id$")));
        // The copy written beside the file under the name with "$$" is gone once the rewrite ends.
        QVERIFY(!QFile::exists(m_psw + QStringLiteral("$$")));
        // A lower-case name and an upper-case password still give 1 for Admin. The tests expect 2
        // for paul and 0 for the deleted jean.
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("SECRET1")), 1);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("paul"), QStringLiteral("ancien")), 2);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("azerty")), 0);
    }

    void suppression_refusee_ou_sans_effet_data()
    {
        QTest::addColumn<int>("comptes");
        QTest::addColumn<int>("ligne");
        QTest::addColumn<int>("resultat");
        QTest::addColumn<QStringList>("messages");
        using S = ComptesUtilisateurs::Suppression;
        // With one account or none, deletion is refused with kUnSeul. With three accounts and no
        // row chosen (-1), nothing happens and nothing is told.
        QTest::newRow("un_seul_compte") << 1 << 0 << int(S::Refusee) << QStringList{ComptesUtilisateurs::kUnSeul};
        QTest::newRow("aucun_compte") << 0 << -1 << int(S::Refusee) << QStringList{ComptesUtilisateurs::kUnSeul};
        QTest::newRow("aucune_ligne_choisie") << 3 << -1 << int(S::Aucune) << QStringList{};
    }

    void suppression_refusee_ou_sans_effet()
    {
        QFETCH(int, comptes);
        QFETCH(int, ligne);
        QFETCH(int, resultat);
        QFETCH(QStringList, messages);
        const QList<QPair<QString, QString>> tous = {{"Admin", "secret1"}, {"jean", "azerty"}, {"paul", "=ancien"}};
        // Takes the first `comptes` accounts: 1 gives Admin alone, 0 an empty file.
        ecrireFichier(tous.mid(0, comptes));
        const QByteArray avant = OutilsTest::lireOctets(m_psw);
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        (void)c.Charger();
        QCOMPARE(int(c.Supprimer(ligne)), resultat);
        QStringList vus;
        for (const auto& m : i.messages) {
            vus << m.texte;
            QCOMPARE(m.titre, QStringLiteral("Information"));
            QCOMPARE(m.icone, Icone::Information);
        }
        QCOMPARE(vus, messages);
        QCOMPARE(c.liste().rowCount(), comptes);
        // Whatever the outcome, the file's bytes are unchanged.
        QCOMPARE(OutilsTest::lireOctets(m_psw), avant);
    }

    // A rewrite that fails leaves the file as it was, and the list shows it again; the message gives the cause.
    void reecriture_en_echec()
    {
        const QByteArray avant = OutilsTest::lireOctets(m_psw);
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        // A folder in the way of the copy written beside the file.
        QVERIFY(QDir(m_p->racine()).mkdir(QStringLiteral("Vantor.psw$$")));
        QCOMPARE(c.Supprimer(2), ComptesUtilisateurs::Suppression::Echouee);
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages[0].texte,
                 ComptesUtilisateurs::kNonReecrit +
                     QStringLiteral("\r\nLe fichier %1$$ ne peut pas être supprimé : le nom désigne un dossier.")
                         .arg(m_psw));
        QCOMPARE(OutilsTest::lireOctets(m_psw), avant);
        // Paul, whose deletion failed, is listed again with the others.
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "jean", "paul"}));
    }

    // Accounts after a line that does not decode are not listed: a rewrite from the list would lose them.
    void fichier_lu_en_partie()
    {
        QFile f(m_psw);
        QVERIFY(f.open(QIODevice::Append));
        // Adds two lines that do not decode, then a valid account zoe. Charger must stop at the
        // bad lines, list only the three accounts before them, and return false with one message.
        f.write("9z9\r\n123\r\n");
        const auto suite = Ansi::encoderLignes({Administrer::CoderTexte("zoe"), Administrer::CoderTexte("x")});
        QVERIFY(suite);
        f.write(*suite);
        f.close();
        const QByteArray complet = OutilsTest::lireOctets(m_psw);
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(!c.Charger());
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "jean", "paul"}));
        QCOMPARE(i.messages.size(), size_t(1));
        // Deleting from a list read only in part is refused with a second message, and the file
        // keeps zoe.
        QCOMPARE(c.Supprimer(1), ComptesUtilisateurs::Suppression::Refusee);
        QCOMPARE(i.messages.size(), size_t(2));
        QCOMPARE(OutilsTest::lireOctets(m_psw), complet);
        QCOMPARE(c.liste().rowCount(), 3);
    }

    void ajout_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<int>("resultat");
        QTest::addColumn<int>("messages");
        // The result is 1 when the account is added, 0 when it is refused without a message (empty
        // password, a name of blanks), and -1 with one message for a name outside the code page.
        QTest::newRow("compte_ajoute") << QString::fromUtf8("Zoé") << "pass" << 1 << 0;
        // A name already present is still added as a second account.
        QTest::newRow("meme_nom_deux_comptes") << "jean"
                                               << "autre" << 1 << 0;
        QTest::newRow("mot_de_passe_vide") << "marc"
                                           << "" << 0 << 0;
        QTest::newRow("nom_de_blancs") << "   "
                                       << "x" << 0 << 0;
        QTest::newRow("nom_hors_page") << QString::fromUtf8("Łukasz") << "x" << -1 << 1;
    }

    void ajout()
    {
        QFETCH(QString, nom);
        QFETCH(QString, motDePasse);
        QFETCH(int, resultat);
        QFETCH(int, messages);
        const QByteArray avant = OutilsTest::lireOctets(m_psw);
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(c.Ajouter(nom, motDePasse), resultat);
        QCOMPARE(int(i.messages.size()), messages);
        if (resultat != 1) {
            QCOMPARE(OutilsTest::lireOctets(m_psw), avant);
            QCOMPARE(c.liste().rowCount(), 3);
            return;
        }
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "jean", "paul", nom}));
        // The six lines of init plus the new account's two.
        QCOMPARE(lignes().size(), 8);
        // Adding appends: the old bytes stay as the file's beginning.
        QVERIFY(OutilsTest::lireOctets(m_psw).startsWith(avant));
        QCOMPARE(Administrer::VerifierUtilisateur(nom, motDePasse), 2);
        // The file listed again holds what the list holds.
        ComptesUtilisateurs relu(i);
        QVERIFY(relu.Charger());
        QCOMPARE(noms(relu.liste()), noms(c.liste()));
    }

    // A file ending with a name line alone: told when listed, and the next write leaves that line out rather than
    // pairing the lines after it with the wrong neighbours.
    void nom_seul_en_fin_data()
    {
        QTest::addColumn<QByteArray>("fin");
        QTest::addColumn<bool>("ajout");
        // The coded name of an account with no password line after it.
        const QByteArray nom = Administrer::CoderTexte(QStringLiteral("fantome")).toLatin1();
        QTest::newRow("ajout_apres_un_nom") << nom + "\r\n" << true;
        // The lone line without a line break, and a lone empty line, are the same case: one line
        // more than the complete pairs.
        QTest::newRow("ajout_apres_un_nom_sans_fin_de_ligne") << nom << true;
        QTest::newRow("ajout_apres_une_ligne_vide") << QByteArray("\r\n") << true;
        QTest::newRow("suppression_apres_un_nom") << nom + "\r\n" << false;
    }

    void nom_seul_en_fin()
    {
        QFETCH(QByteArray, fin);
        QFETCH(bool, ajout);
        const QByteArray comptes = OutilsTest::lireOctets(m_psw);
        QVERIFY(OutilsTest::ecrireOctets(m_psw, comptes + fin));
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(noms(c.liste()), (QStringList{"Admin", "jean", "paul"}));
        const QString fichier = QDir::toNativeSeparators(m_psw);
        // Charger still succeeds, lists the complete accounts, and tells kOrpheline once with the
        // file's native path.
        QCOMPARE(i.textes(), QStringList{ComptesUtilisateurs::kOrpheline.arg(fichier)});

        if (ajout)
            QCOMPARE(c.Ajouter(QStringLiteral("marc"), QStringLiteral("m")), 1);
        else
            QCOMPARE(c.Supprimer(2), ComptesUtilisateurs::Suppression::Faite);
        // The write that follows drops the lone line and says so with kOrphelineRetiree.
        QCOMPARE(i.textes(), (QStringList{ComptesUtilisateurs::kOrpheline.arg(fichier),
                                          ComptesUtilisateurs::kOrphelineRetiree.arg(fichier)}));
        QCOMPARE(i.messages.back().icone, Icone::Information);
        QVERIFY(!QFile::exists(m_psw + QStringLiteral("$$")));
        if (ajout) {
            // Every line before the lone one as it was, then the new account.
            QVERIFY(OutilsTest::lireOctets(m_psw).startsWith(comptes));
            // Eight lines: the lone line is gone and the new account's two lines follow the six of
            // init.
            QCOMPARE(lignes().size(), 8);
            QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("marc"), QStringLiteral("m")), 2);
            // The lone name never logs in with the new account's coded name as its password.
            QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("fantome"), lignes()[6]), 0);
        } else {
            // After paul's deletion only Admin and jean remain, in four lines, with the lone line
            // gone.
            QCOMPARE(lignes().size(), 4);
        }
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("secret1")), 1);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("azerty")), 2);

        // Listed again: what the list showed, and nothing more to tell.
        InterlocuteurTest j;
        ComptesUtilisateurs relu(j);
        QVERIFY(relu.Charger());
        QCOMPARE(noms(relu.liste()), noms(c.liste()));
        // The rewritten file has no lone line, so nothing is told.
        QVERIFY(j.messages.empty());
    }

    void ajout_sans_fichier()
    {
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QVERIFY(QFile::remove(m_psw));
        // With the file removed after loading, adding fails with -1 and one message and does not
        // create the file again.
        QCOMPARE(c.Ajouter(QStringLiteral("marc"), QStringLiteral("m")), -1);
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY(!QFile::exists(m_psw));
        QCOMPARE(c.liste().rowCount(), 3);
    }

    // A last line without its line ending: the new account still begins on a line of its own.
    void ajout_apres_une_derniere_ligne_sans_fin()
    {
        QByteArray octets = OutilsTest::lireOctets(m_psw);
        QVERIFY(octets.endsWith("\r\n"));
        // Drops the final CR LF, so the last line, paul's password, has no ending.
        octets.chop(2);
        QVERIFY(OutilsTest::ecrireOctets(m_psw, octets));
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(c.Ajouter(QStringLiteral("marc"), QStringLiteral("m")), 1);
        // Paul's password line was not joined to the new name line.
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("paul"), QStringLiteral("ancien")), 2);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("marc"), QStringLiteral("m")), 2);
    }

    // A write cut short (the file may grow by a few bytes only): the file is cut back to what it held.
    void ajout_interrompu()
    {
        const QByteArray avant = OutilsTest::lireOctets(m_psw);
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        int r = 0;
        {
            // Caps the size a written file may reach at 20 bytes more than the file now holds, so
            // the append stops partway; posee() confirms the cap was set.
            const LimiteTaille limite(static_cast<rlim_t>(avant.size() + 20));
            QVERIFY(limite.posee());
            r = c.Ajouter(QStringLiteral("marc"), QStringLiteral("m"));
        }
        // The failure is reported as -1 with one message, and the file is cut back to exactly its
        // old bytes.
        QCOMPARE(r, -1);
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(OutilsTest::lireOctets(m_psw), avant);
        QCOMPARE(c.liste().rowCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestComptesUtilisateurs)
#include "tst_ComptesUtilisateurs.moc"
