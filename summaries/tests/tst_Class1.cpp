#include "Class1.h"
#include "FauxGroupeur.h"
#include "FeuilleResumeEnregistreuse.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

using FeuilleTest = FeuilleResumeEnregistreuse;

} // namespace

class TestClass1 : public QObject
{
    Q_OBJECT

    Groupage::Interlocuteur m_interlocuteur;
    std::vector<std::unique_ptr<FeuilleTest>> m_feuilles;
    QString m_echec;
    bool m_lundi = true;

    const QStringList kEtapes2 = {"sKeyPatient P1",
                                  "sKeyMvt M1",
                                  "sKeyRhs 0120071111100",
                                  "Connx Data Source=x",
                                  "ConnAdo Data Source=y",
                                  "iMethode 2",
                                  "OuvrirConn",
                                  "RemplirInfosSM",
                                  "RemplirInfos 0120071111100 0",
                                  "RemplirCboLundi 2",
                                  "montrer"};

private Q_SLOTS:
    void init()
    {
        m_feuilles.clear();
        m_echec.clear();
        m_lundi = true;
        Fabrique<FenetreResume>::installer([this] {
            m_feuilles.push_back(std::make_unique<FeuilleTest>());
            m_feuilles.back()->echec = m_echec;
            m_feuilles.back()->lundi = m_lundi;
            return m_feuilles.back().get();
        });
    }
    void cleanup() { Fabrique<FenetreResume>::installer({}); }

    // The form gets the keys, the connections and its loading steps in order; a step that fails is skipped and
    // the next ones still run, and the form is shown all the same.
    void etapes_data()
    {
        QTest::addColumn<QString>("echec");
        QTest::newRow("aucun") << QString();
        for (const char* e : {"sKeyPatient", "Connx", "OuvrirConn", "RemplirInfosSM", "RemplirInfos"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    void etapes()
    {
        QFETCH(QString, echec);
        m_echec = echec;
        Class1 service(m_interlocuteur);
        service.Connx(QStringLiteral("Data Source=x"));
        service.ConnAdo(QStringLiteral("Data Source=y"));
        service.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("0120071111100"), 1, 2);
        QCOMPARE(m_feuilles.size(), size_t(1));
        QCOMPARE(m_feuilles[0]->appels, kEtapes2);
        QVERIFY(m_feuilles[0]->montree);
        QVERIFY(!m_feuilles[0]->abandonnee);
    }

    // A new week hands the stay and movement over, as DeclarSM gave them (an empty one from the browser); a
    // correction does not. iView changes nothing.
    void nouvelleSemaine()
    {
        TableauSM t;
        for (int i = 1; i <= 11; ++i)
            t[i] = QStringLiteral("v%1").arg(i);
        Class1 carte(m_interlocuteur);
        carte.DeclarSM(t);
        carte.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QString(), 1, 1);
        Class1 navigateur(m_interlocuteur);
        navigateur.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("0120071111100"), 0, 1);
        navigateur.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("0120071111100"), 7, 1);
        QCOMPARE(m_feuilles.size(), size_t(3));
        QVERIFY(m_feuilles[0]->appels.contains(QStringLiteral("DeclarSM")));
        for (int i = 1; i <= 11; ++i)
            QCOMPARE(m_feuilles[0]->recu[i], t[i]);
        QCOMPARE(m_feuilles[0]->appels.indexOf(QStringLiteral("DeclarSM")),
                 m_feuilles[0]->appels.indexOf(QStringLiteral("OuvrirConn")) - 1);
        QCOMPARE(m_feuilles[0]->appels.last(), QStringLiteral("montrer"));
        QVERIFY(m_feuilles[1]->appels.contains(QStringLiteral("DeclarSM")));
        for (int i = 1; i <= 11; ++i)
            QVERIFY(m_feuilles[1]->recu[i].isEmpty());
        QCOMPARE(m_feuilles[1]->appels, m_feuilles[2]->appels);
    }

    // A new week on a movement without a free Monday opens nothing: the user is told, and the caller's step
    // before the form shows (the stay card closing) does not run. A correction needs none; a form whose list
    // could not be filled still opens.
    void sansLundiLibre_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<QString>("echec");
        QTest::addColumn<bool>("ouverte");
        QTest::newRow("nouvelle_semaine") << 1 << QString() << false;
        QTest::newRow("correction") << 2 << QString() << true;
        QTest::newRow("liste_en_echec") << 1 << "RemplirCboLundi" << true;
    }
    void sansLundiLibre()
    {
        QFETCH(int, methode);
        QFETCH(QString, echec);
        QFETCH(bool, ouverte);
        m_echec = echec;
        m_lundi = false;
        InterlocuteurTest i;
        Class1 service(i);
        bool avant = false;
        QCOMPARE(service.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QString(), 1, methode,
                                 [&avant] { avant = true; }),
                 ouverte);
        QCOMPARE(m_feuilles.size(), size_t(1));
        QCOMPARE(m_feuilles[0]->montree, ouverte);
        QCOMPARE(m_feuilles[0]->abandonnee, !ouverte);
        QCOMPARE(avant, ouverte);
        QCOMPARE(i.textes(),
                 ouverte ? QStringList() : QStringList{"Construction impossible!!\r\nAucun Lundi disponible"});
    }

    // A form that cannot be shown is dropped unseen; without a window library nothing happens, and nothing
    // reaches the caller.
    void sansFenetre()
    {
        m_echec = QStringLiteral("montrer");
        Class1 service(m_interlocuteur);
        service.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QString(), 0, 2);
        QVERIFY(m_feuilles[0]->abandonnee);
        Fabrique<FenetreResume>::installer({});
        service.Ajouter(QStringLiteral("P1"), QStringLiteral("M1"), QString(), 0, 2);
        QCOMPARE(m_feuilles.size(), size_t(1));
    }
};

QTEST_APPLESS_MAIN(TestClass1)
#include "tst_Class1.moc"
