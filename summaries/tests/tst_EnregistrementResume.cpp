#include "Class1.h"
#include "FenetreResume.h"
#include "FicheResume.h"
#include "FixtureResume.h"
#include "LignesBase.h"

#include "OutilsTest.h"

#include <QTest>

#include <memory>

namespace {

// The entry form's program folder, ready to group and store.
struct AvecGroupeur : FixtureResume
{
    AvecGroupeur() { installerGroupeur(); }

    // The rows of a query, their columns joined by "|".
    [[nodiscard]] QStringList lignes(const QString& sql) const { return OutilsTest::lignes(*cx, sql); }
};

// A week typed as a user would: codes, minutes, dependence scores.
void saisir(EcranResume& e, const QString& minutes = QStringLiteral("30"))
{
    e.Code = {QStringLiteral("Z501"), QStringLiteral("I639"), QStringLiteral("I10")};
    e.Tmp[0] = minutes;
    e.Dependance = {"2", "2", "3", "3", "2", "2"};
}

} // namespace

class TestEnregistrementResume : public QObject
{
    Q_OBJECT

    std::unique_ptr<AvecGroupeur> m_f;
    InterlocuteurTest m_i;
    std::unique_ptr<FeuillesResume> m_feuilles;

    // A form on the fixture's movement, on its first free Monday (1) or on a stored week (2).
    FicheResume& ouvrir(const QString& cleRhs = {}, int methode = 1)
    {
        return m_feuilles->ouvrir(m_f->chaine(), DossierProgramme::idPat(QStringLiteral("P1")), m_f->mvt, cleRhs,
                                  methode);
    }

    [[nodiscard]] QStringList resumes() const
    {
        return m_f->lignes(QStringLiteral("SELECT NumSem, TmpMeca, TypeActiv, Cmc || Ghj || CodeRet FROM RHS "
                                          "ORDER BY NumSem"));
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<AvecGroupeur>();
        m_i = InterlocuteurTest();
        m_feuilles = std::make_unique<FeuillesResume>(m_i);
    }
    void cleanup()
    {
        m_feuilles.reset();
        m_f.reset();
    }

    // A new week is grouped by the stand-in and stored with its classification, shown in the status bar; the
    // second save of the same week corrects it. Rehabilitation asked for in 2007 turns type 1 into 5.
    void enregistrer()
    {
        FicheResume& f = ouvrir();
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
        saisir(f.ecran());
        f.ecran().ORF = true;
        f.Enregistrer();
        QCOMPARE(f.enregistre(), 1);
        const QStringList r = resumes();
        QCOMPARE(r.size(), qsizetype(1));
        const QStringList champs = r.first().split(u'|');
        QCOMPARE(champs.mid(0, 3), QStringList({"022007", "30", "5"}));
        const QString cmc = champs[3].left(2);
        const QString ghj = champs[3].mid(2, 3);
        const QString codeRet = champs[3].mid(5);
        QCOMPARE(codeRet.size(), qsizetype(2));
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC ") + cmc);
        QCOMPARE(f.ecran().panneaux[2], QStringLiteral("GHJ ") + ghj);
        QVERIFY(f.ecran().bulleStatut.contains(QStringLiteral("|CODE RETOUR: ") + codeRet + QStringLiteral(" (")));
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT TypeActiv FROM SEJOUR")), QStringList{"1"});

        saisir(f.ecran(), QStringLiteral("45"));
        f.Enregistrer();
        QCOMPARE(f.iMethode(), qint16(2));
        QCOMPARE(resumes().size(), qsizetype(1));
        QVERIFY(resumes().first().startsWith(QStringLiteral("022007|45|5|")));
    }

    // Nothing to group: a Monday that is no date, a line that cannot be built, a grouping that fails. Nothing is
    // stored, the status bar is kept, and the user is told why.
    void nonEnregistre_data()
    {
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("drapeau");
        QTest::newRow("lundi") << 0 << "Veuillez indiquer une date de lundi valide" << 0;
        QTest::newRow("ligne") << 1 << "Le RHS n'a pas été enregistré : " << 1;
        QTest::newRow("groupage") << 2 << "Le RHS n'a pas été enregistré : le groupage a échoué." << 1;
    }
    void nonEnregistre()
    {
        QFETCH(int, cas);
        QFETCH(QString, message);
        QFETCH(int, drapeau);
        FicheResume& f = ouvrir();
        saisir(f.ecran());
        f.ecran().panneaux = {"CMC 01", "a", "GHJ 101", "b"};
        if (cas == 0)
            f.ecran().DateL.clear();
        else if (cas == 1)
            m_f->cx->executer(QStringLiteral("DELETE FROM PATIENT"));
        else
            QVERIFY(QFile::remove(m_f->fonction(QStringLiteral("Kz34")) + QStringLiteral("/telbun.exe")));
        m_i.messages.clear();
        f.Enregistrer();
        QVERIFY(resumes().isEmpty());
        QCOMPARE(f.enregistre(), drapeau);
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC 01"));
        QVERIFY(!m_i.messages.empty());
        QVERIFY2(m_i.messages.back().texte.startsWith(message), qPrintable(m_i.messages.back().texte));
        // A failed save offers no carry-over of the activity type.
        QVERIFY(m_i.questions.empty());
    }

    // "Ajouter" stores the week and moves to the next free Monday with the carry-over resets; after the last
    // one no Monday is shown, and a later save stores nothing.
    void ajouter()
    {
        FicheResume& f = ouvrir();
        saisir(f.ecran());
        f.ecran().panneaux = {"CMC 01", "a", "GHJ 101", "b"};
        QCOMPARE(f.Ajouter(), QStringLiteral("CodeP"));
        QCOMPARE(f.enregistre(), 0);
        QCOMPARE(f.iMethode(), qint16(0));
        QCOMPARE(f.ecran().lundis, QStringList({"15/01/2007", "22/01/2007"}));
        QCOMPARE(f.ecran().DateL, QStringLiteral("15/01/2007"));
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC "));
        // The carry-over keys at "1" reset the codes.
        QCOMPARE(f.ecran().Code[0], QString());

        saisir(f.ecran());
        f.Ajouter();
        saisir(f.ecran());
        f.Ajouter();
        QVERIFY(f.ecran().lundis.isEmpty());
        QCOMPARE(f.ecran().DateL, QString());
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT NumSem FROM RHS ORDER BY NumSem")),
                 QStringList({"022007", "032007", "042007"}));

        m_i.messages.clear();
        saisir(f.ecran());
        f.Ajouter();
        QCOMPARE(m_i.messages.back().texte, QStringLiteral("Veuillez indiquer une date de lundi valide"));
        QCOMPARE(resumes().size(), qsizetype(3));
    }
};

QTEST_GUILESS_MAIN(TestEnregistrementResume)
#include "tst_EnregistrementResume.moc"
