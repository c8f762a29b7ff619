#include "Fabrique.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

// A window as the logic sees it, recording what is done to it.
struct Fenetre : FenetreFabriquee
{
    QString titre;
    bool montree = false;
    bool abandonnee = false;
    void montrer() override { montree = true; }
    void abandonner() override { abandonnee = true; }
};

using FabriqueTest = Fabrique<Fenetre, const QString&>;

} // namespace

class TestFabrique : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<Fenetre>> m_faites;

private Q_SLOTS:
    void init()
    {
        m_faites.clear();
        FabriqueTest::installer([this](const QString& titre) {
            m_faites.push_back(std::make_unique<Fenetre>());
            m_faites.back()->titre = titre;
            return m_faites.back().get();
        });
    }
    void cleanup() { FabriqueTest::installer({}); }

    // Shown, the window is the window layer's; a loading that fails before drops it unseen.
    void montreeOuAbandonnee()
    {
        {
            FabriqueTest::Nouvelle f = FabriqueTest::creer(QStringLiteral("Fiche"));
            f->titre += QStringLiteral(" chargée");
            f.montrer();
        }
        try {
            FabriqueTest::Nouvelle f = FabriqueTest::creer(QStringLiteral("Autre"));
            throw Erreur(QStringLiteral("base absente"));
        } catch (const Erreur&) {
        }
        QCOMPARE(m_faites.size(), size_t(2));
        QCOMPARE(m_faites[0]->titre, QStringLiteral("Fiche chargée"));
        QVERIFY(m_faites[0]->montree && !m_faites[0]->abandonnee);
        QVERIFY(!m_faites[1]->montree && m_faites[1]->abandonnee);
    }

    // Without a window library, asking for a window is an error told to the caller.
    void sansFenetres()
    {
        FabriqueTest::installer({});
        QVERIFY(!FabriqueTest::installee());
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)FabriqueTest::creer(QStringLiteral("Fiche")));
    }
};

QTEST_APPLESS_MAIN(TestFabrique)
#include "tst_Fabrique.moc"
