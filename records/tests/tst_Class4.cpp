/*
 * Tests the patient service Class4 against a fixture database seeded with two patients. It covers
 * deletion with confirmation and an XML backup, opening a card in edit, view or add mode, a
 * database that cannot be opened, and printing a page handed to the desktop. A factory hook makes
 * every card the service asks for a recording CarteTest kept in m_cartes, so each test can read
 * the exact order of calls. The clock is pinned so backup names are known in advance. init seeds
 * the rows and checks the counts that later tests compare against, and cleanup removes both hooks
 * before the fixture is destroyed.
 */
#include "CartePatient.h"
#include "Class4.h"
#include "FauxGroupeur.h"
#include "Fixture.h"
#include "GardeShell.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

// The card as the service sees it: records each call; Connexion fails when told to.
struct CarteTest : CartePatient
{
    // Each overridden call except abandonner appends its name here in order, so tests compare the
    // whole sequence at once.
    QStringList appels;
    // Copy of the table last passed to DeclarPAT, read back field by field in visualiser.
    TableauPatient recu;
    // Copied from the test's m_echecConnexion when the factory builds the card; when set,
    // Connexion records itself and then throws Erreur.
    bool echecConnexion = false;
    bool montree = false;
    bool abandonnee = false;

    void Mode(int m) override { appels << QStringLiteral("Mode %1").arg(m); }
    void Connexion(const QString& c) override
    {
        appels << QStringLiteral("Connexion");
        // Recorded before the throw, so a failed connection still shows in appels.
        if (echecConnexion)
            throw Erreur(QStringLiteral("base absente ") + c);
    }
    void DeclarPAT(const TableauPatient& t) override
    {
        recu = t;
        appels << QStringLiteral("DeclarPAT");
    }
    void Ajouter() override { appels << QStringLiteral("Ajouter"); }
    void Charger() override { appels << QStringLiteral("Charger"); }
    void effacerEnregistre() override { appels << QStringLiteral("effacerEnregistre"); }
    void interdireEnregistrer() override { appels << QStringLiteral("interdireEnregistrer"); }
    void montrer() override
    {
        appels << QStringLiteral("montrer");
        montree = true;
    }
    // Not logged in appels, so the expected sequences in visualiser and ajouter never list it; the
    // flag lets baseAbsente check that it happened.
    void abandonner() override { abandonnee = true; }
};

QString id20(const char* id)
{
    // Identifiers are compared as 20-character values padded with blanks on the right, e.g.
    // id20("1") is "1" followed by 19 blanks; an unpadded key would match no row.
    return QString::fromLatin1(id).leftJustified(20, u' ');
}

} // namespace

class TestClass4 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Stands in for the user dialog: questions records each prompt, and reponses queues answers.
    // With nothing queued, supprimer expects the deletion to go ahead.
    InterlocuteurTest m_interlocuteur;
    // Owns every card the factory made, in creation order; the factory hands the service a raw
    // pointer, so the cards outlive the service and can be inspected afterwards.
    std::vector<std::unique_ptr<CarteTest>> m_cartes;
    // Must be set before the service creates a card, because the factory reads it at that moment.
    bool m_echecConnexion = false;
    const QString P1 = id20("1");
    const QString P2 = id20("2");

    [[nodiscard]] int compter(const QString& sql, const QString& cle) const
    {
        // Runs a one-value query with the key bound to its single placeholder and reads the result
        // as an int.
        return f->cx->valeur(sql, {cle}).toInt();
    }
    // The rows of each table that belong to the patient.
    [[nodiscard]] QList<int> lignesDe(const QString& cle) const
    {
        // Counts in a fixed order: patient, stays, movements, summaries. Movements and summaries
        // are reached through joins back to SEJOUR, because only the stay carries the patient key
        // in NumAdmin.
        return {
            compter(QStringLiteral("SELECT count(*) FROM PATIENT WHERE IdPat = ?"), cle),
            compter(QStringLiteral("SELECT count(*) FROM SEJOUR WHERE NumAdmin = ?"), cle),
            compter(QStringLiteral("SELECT count(*) FROM MVT JOIN SEJOUR USING (IdSejour) WHERE NumAdmin = ?"), cle),
            compter(QStringLiteral("SELECT count(*) FROM RHS JOIN MVT USING (IdMvt) JOIN SEJOUR USING (IdSejour) "
                                   "WHERE NumAdmin = ?"),
                    cle)};
    }
    [[nodiscard]] QString sauver() const { return f->chemin(QStringLiteral("Sauver")); }
    [[nodiscard]] QStringList sauvegardes() const
    {
        // Only .xml files count, so the folder itself and files of other types are ignored.
        return QDir(sauver()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        // A fresh fixture for each test, so rows and files from one test never reach the next.
        f = std::make_unique<Fixture>();
        // Clears recorded questions and queued answers left by the previous test.
        m_interlocuteur = InterlocuteurTest();
        m_cartes.clear();
        m_echecConnexion = false;
        // From here on every card the service requests is a CarteTest owned by m_cartes, and it
        // inherits the current failure flag.
        Fabrique<CartePatient>::installer([this] {
            m_cartes.push_back(std::make_unique<CarteTest>());
            m_cartes.back()->echecConnexion = m_echecConnexion;
            return m_cartes.back().get();
        });
        // The backup folder must exist before a deletion writes to it; the sans_dossier case
        // removes it to force a failure.
        QVERIFY(QDir().mkpath(sauver()));
        // Points the service's backup setting at the folder the test reads.
        f->reglage("Sauver", sauver());
        // Pinned clock: every backup taken in a test gets the same name, which the tests rely on
        // to predict and to collide.
        Environnement::definirMaintenant([] { return QDateTime(QDate(2007, 3, 4), QTime(9, 5, 7)); });

        // P1: two stays, three movements, summaries under two of them; P2 beside him.
        Base::Transaction t(*f->cx);
        f->patient(P1, QStringLiteral("MARTIN"), QStringLiteral("Paul"), QStringLiteral("01022005"), 1,
                   QStringLiteral("75001"), 0);
        f->patient(P2, QStringLiteral("PETIT"), QStringLiteral("Léa"), QStringLiteral("00000000"), 2,
                   QStringLiteral("13100"), 1);
        // Stay numbers 1 and 2 belong to P1 and 3 to P2; the movements below attach to these
        // numbers.
        f->sejourDe(P1, 1, 1, QStringLiteral("S1"));
        f->sejourDe(P1, 2, 1, QStringLiteral("S2"));
        f->sejourDe(P2, 3, 1, QStringLiteral("S3"));
        // Two movements go under stay 1 and one under stay 2, giving P1 three; m4 under stay 3 is
        // P2's only one.
        const QString m1 =
            f->mouvement(1, QStringLiteral("U01 "), QStringLiteral("02012006"), QStringLiteral("8"),
                         QStringLiteral("1"), QStringLiteral("15012006"), QStringLiteral("6"), QStringLiteral("2"));
        f->mouvement(1, QStringLiteral("U02 "), QStringLiteral("15012006"), QStringLiteral("6"), QStringLiteral("1"),
                     QStringLiteral("20012006"), QStringLiteral("8"), QStringLiteral("1"));
        const QString m3 = f->mouvement(2, QStringLiteral("U01 "), QStringLiteral("02022006"), QStringLiteral("8"),
                                        QStringLiteral("1"), QString(), QString(), QString());
        const QString m4 = f->mouvement(3, QStringLiteral("U01 "), QStringLiteral("02022006"), QStringLiteral("8"),
                                        QStringLiteral("1"), QString(), QString(), QString());
        // Two summaries under m1 and one under m3 give P1 three; m4's summary is P2's only one.
        f->resume(m1, QStringLiteral("012006"), QStringLiteral("0011111"), {}, {}, {});
        f->resume(m1, QStringLiteral("022006"), QStringLiteral("1111111"), {}, {}, {});
        f->resume(m3, QStringLiteral("062006"), QStringLiteral("1111111"), {}, {}, {});
        f->resume(m4, QStringLiteral("062006"), QStringLiteral("1111111"), {}, {}, {});
        t.valider();
        // Baseline for P1: one patient row, two stays, three movements, three summaries.
        // supprimerRien checks these are untouched.
        QCOMPARE(lignesDe(P1), (QList<int>{1, 2, 3, 3}));
    }
    void cleanup()
    {
        // Empty hooks so no later code calls a lambda that captured this test object.
        Fabrique<CartePatient>::installer({});
        Environnement::definirMaintenant({});
        f.reset();
    }

    // The patient goes with his stays, movements and summaries, after one backup holding his row; the other
    // patient keeps everything.
    void supprimer()
    {
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        int iRet = -1;
        // iRet starts at -1 so the test can see that the service writes it.
        service.Supprimer(P1, iRet);
        QCOMPARE(iRet, 1);
        QCOMPARE(lignesDe(P1), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(lignesDe(P2), (QList<int>{1, 1, 1, 1}));
        // Exactly one confirmation is asked; with no queued answer the service proceeds.
        QCOMPARE(m_interlocuteur.questions.size(), size_t(1));
        const auto& q = m_interlocuteur.questions[0];
        QCOMPARE(q.texte, QStringLiteral("Attention !!! vous allez également détruire les données liées au patient.\r\n"
                                         "Continuer ??"));
        QCOMPARE(q.titre, QStringLiteral("Information"));
        QCOMPARE(q.icone, Icone::Question);
        QCOMPARE(q.boutons, Groupage::Interlocuteur::Boutons::OkAnnuler);

        // One backup, named from the pinned clock; fichier_du_meme_instant below pre-creates this
        // same name.
        QCOMPARE(sauvegardes(), QStringList{QStringLiteral("04032007_090507.xml")});
        QFile fichier(QDir(sauver()).filePath(sauvegardes().constFirst()));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QXmlStreamReader x(&fichier);
        QStringList colonnes, valeurs;
        // Collects every colonne name attribute and every valeur text in document order, whatever
        // their nesting.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("colonne"))
                colonnes << x.attributes().value(QLatin1String("nom")).toString();
            else if (x.isStartElement() && x.name() == QLatin1String("valeur"))
                valeurs << x.readElementText();
        }
        QVERIFY(!x.hasError());
        // The backup holds the PATIENT row alone, with the identifier still padded to 20.
        QCOMPARE(colonnes, (QStringList{"IdPat", "Nom", "Prenom", "DateN", "Sexe", "CodeGeo", "Archiver"}));
        QCOMPARE(valeurs, (QStringList{P1, "MARTIN", "Paul", "01022005", "1", "75001", "0"}));
    }

    // Whatever stops the deletion, every row stays and iRet is 0; a failure reaches the caller.
    void supprimerRien_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("erreur");
        QTest::addColumn<int>("fichiers");
        QTest::newRow("annuler") << "annuler" << true << false << 0;
        QTest::newRow("cle_inconnue") << "cle_inconnue" << false << false << 0;
        QTest::newRow("sans_dossier") << "sans_dossier" << true << true << 0;
        QTest::newRow("fichier_du_meme_instant") << "fichier_du_meme_instant" << true << true << 1;
        // The backup of a deletion that did not happen goes with it.
        QTest::newRow("derniere_suppression_refusee") << "derniere_suppression_refusee" << true << true << 0;
    }
    void supprimerRien()
    {
        QFETCH(QString, cas);
        QFETCH(bool, question);
        QFETCH(bool, erreur);
        QFETCH(int, fichiers);
        QString cle = P1;
        // Each case sets up exactly one obstacle before the same call.
        if (cas == QLatin1String("annuler"))
            m_interlocuteur.reponses.push_back(Groupage::Interlocuteur::Reponse::Annuler);
        else if (cas == QLatin1String("cle_inconnue"))
            cle = id20("9");
        else if (cas == QLatin1String("sans_dossier"))
            QVERIFY(QDir(sauver()).removeRecursively());
        else if (cas == QLatin1String("fichier_du_meme_instant")) {
            // A file already holds the name the backup would take; the expected count of 1 is this
            // file alone, so no backup is added beside it.
            QFile autre(QDir(sauver()).filePath(QStringLiteral("04032007_090507.xml")));
            QVERIFY(autre.open(QIODevice::WriteOnly));
            autre.write("autre");
        } else
            f->cx->executer(QStringLiteral("CREATE TRIGGER refus BEFORE DELETE ON SEJOUR "
                                           "BEGIN SELECT RAISE(ABORT, 'refus'); END"));
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        int iRet = -1;
        bool leve = false;
        try {
            service.Supprimer(cle, iRet);
        } catch (const Erreur& e) {
            leve = true;
            // Only this case checks the message prefix that wraps the database's refusal.
            if (cas == QLatin1String("derniere_suppression_refusee"))
                QVERIFY2(e.description().startsWith(QStringLiteral("Le patient n'a pas été supprimé : ")),
                         qPrintable(e.description()));
        }
        QCOMPARE(leve, erreur);
        // iRet is 0 even when the call throws, so it is set before any failure.
        QCOMPARE(iRet, 0);
        QCOMPARE(m_interlocuteur.questions.size(), size_t(question ? 1 : 0));
        QCOMPARE(lignesDe(P1), (QList<int>{1, 2, 3, 3}));
        QCOMPARE(lignesDe(P2), (QList<int>{1, 1, 1, 1}));
        QCOMPARE(sauvegardes().size(), qsizetype(fichiers));
    }

    // The card gets the patient's row as it is shown (identifier of 20, birth date with slashes), its mode and
    // the connection, then is loaded and shown; view mode forbids saving. A key naming no patient opens no card.
    void visualiser_data()
    {
        QTest::addColumn<int>("mode");
        // Rows named for mode 2 and mode 0; only mode 0 adds interdireEnregistrer to the sequence.
        QTest::newRow("modification") << 2;
        QTest::newRow("consultation") << 0;
    }
    void visualiser()
    {
        QFETCH(int, mode);
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Visualiser(P2, mode);
        QCOMPARE(m_cartes.size(), size_t(1));
        // DeclarPAT comes before Mode and Connexion, so the card has its row before it connects
        // and loads.
        QStringList attendu{"DeclarPAT", QStringLiteral("Mode %1").arg(mode), "Connexion", "Charger",
                            "effacerEnregistre"};
        if (mode == 0)
            attendu << QStringLiteral("interdireEnregistrer");
        attendu << QStringLiteral("montrer");
        QCOMPARE(m_cartes[0]->appels, attendu);
        const TableauPatient& t = m_cartes[0]->recu;
        QCOMPARE(t[IndexPatient::IdPat], P2);
        QCOMPARE(t[IndexPatient::Nom], QStringLiteral("PETIT"));
        QCOMPARE(t[IndexPatient::Prenom], QStringLiteral("Léa"));
        // The stored birth date of eight zeros comes back with slashes after day and month, even
        // though it is no real date.
        QCOMPARE(t[IndexPatient::DateN], QStringLiteral("00/00/0000"));
        QCOMPARE(t[IndexPatient::Sexe], QStringLiteral("2"));
        QCOMPARE(t[IndexPatient::CodeGeo], QStringLiteral("13100"));
        QCOMPARE(t[IndexPatient::Archiver], QStringLiteral("1"));

        // A key naming no patient must not make a card, so the count stays at one.
        service.Visualiser(id20("9"), mode);
        QCOMPARE(m_cartes.size(), size_t(1));
    }

    // A new card: add mode, its connection and a proposal, then shown with its flag cleared.
    void ajouter()
    {
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        QCOMPARE(m_cartes.size(), size_t(1));
        // For a new card, effacerEnregistre comes after montrer, unlike in Visualiser where it
        // comes before.
        QCOMPARE(m_cartes[0]->appels, (QStringList{"Mode 1", "Connexion", "Ajouter", "montrer", "effacerEnregistre"}));
    }

    // A database that cannot be opened reaches the caller; no card is shown.
    void baseAbsente()
    {
        // Every card made from now on throws from Connexion.
        m_echecConnexion = true;
        Class4 service(m_interlocuteur);
        service.Connexion(Base::chaineConnexion(f->chemin(QStringLiteral("absente.mdb"))));
        // Ajouter makes one card, whose connection throws; the card is abandoned, never shown, and
        // the error reaches the caller.
        QVERIFY_THROWS_EXCEPTION(Erreur, service.Ajouter());
        QCOMPARE(m_cartes.size(), size_t(1));
        QVERIFY(m_cartes[0]->abandonnee);
        QVERIFY(!m_cartes[0]->montree);
        // Visualiser with the same bad database also throws, and no second card is made.
        QVERIFY_THROWS_EXCEPTION(Erreur, service.Visualiser(P1, 2));
        QCOMPARE(m_cartes.size(), size_t(1));
    }

    // The patient's page goes to the work folder of the settings and is handed to the desktop to open; a key
    // naming no patient prints nothing; a page that cannot be written is not opened.
    void imprimer()
    {
        // The test does not create this folder; the service must make it before writing the page.
        const QString travail = f->chemin(QStringLiteral("Travail"));
        f->reglage("Temp", travail);
        // Collects requests to the desktop in appels for the checks below.
        GardeShell shell;
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Imprimer(P1);
        const QString page = QDir(travail).filePath(QStringLiteral("impr$$.htm"));
        // One request: the open verb and the page path joined by '|'.
        QCOMPARE(shell.appels, QStringList{Shell::kOuvrir + u'|' + page});
        QFile fichier(page);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QByteArray contenu = fichier.readAll();
        QVERIFY(contenu.contains("<title>Impression</title>"));
        QVERIFY(contenu.contains("Nom : MARTIN"));
        // P1's sex code 1 is printed as the word Masculin.
        QVERIFY(contenu.contains("Masculin"));
        shell.appels.clear();
        service.Imprimer(id20("9"));
        // A key naming no patient sends nothing to the desktop.
        QVERIFY(shell.appels.isEmpty());

        // A work folder that cannot be made: the failure reaches the caller and nothing is opened.
        QFile bouchon(f->chemin(QStringLiteral("bouchon")));
        // A plain file named bouchon makes the folder bouchon/Travail impossible to create.
        QVERIFY(bouchon.open(QIODevice::WriteOnly));
        bouchon.close();
        f->reglage("Temp", f->chemin(QStringLiteral("bouchon/Travail")));
        QVERIFY_THROWS_EXCEPTION(Erreur, service.Imprimer(P1));
        QVERIFY(shell.appels.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClass4)
#include "tst_Class4.moc"
