// The files of a set put in place together: a refused step puts back the files already changed and says so, and a
// run stopped anywhere among the renames is undone, or finished once the set was whole, by the next reprendre().
#include "FichierRemplace.h"
#include "OutilsTest.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

namespace {

// Thrown by the witness: the run stops at that step, as a process killed there would.
struct Arret
{
};

const QMap<QString, QByteArray> kAnciens = {
    {"a.txt", "ancien a"}, {"b.txt", "ancien b"}, {"d.txt", "ancien d"}, {"e.txt", "autre"}};
const QMap<QString, QByteArray> kNouveaux = {
    {"a.txt", "nouveau a"}, {"b.txt", "nouveau b"}, {"c.txt", "nouveau c"}, {"e.txt", "autre"}};

} // namespace

class TestLotFichiers : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dossier;
    // Where the journals go: the program folder, apart from the exported files.
    std::unique_ptr<QTemporaryDir> m_journaux;

    QString chemin(const QString& nom) const { return m_dossier->filePath(nom); }

    // Every name of the export folder, hidden ones included, with its bytes ("<dossier>" for a folder).
    QMap<QString, QByteArray> contenu() const
    {
        QMap<QString, QByteArray> c;
        const QDir d(m_dossier->path());
        for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            c.insert(f.fileName(), f.isDir() ? QByteArray("<dossier>") : OutilsTest::lireOctets(f.filePath()));
        return c;
    }
    QStringList journaux() const
    {
        return QDir(m_journaux->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The set: a.txt and b.txt replaced, c.txt new, d.txt removed; e.txt is no part of it.
    void remplir(LotFichiers& lot) const
    {
        QVERIFY(lot.fichier(chemin("a.txt")).ecrire("nouveau a"));
        QVERIFY(lot.fichier(chemin("b.txt")).ecrire("nouveau b"));
        QVERIFY(lot.fichier(chemin("c.txt")).ecrire("nouveau c"));
        lot.retirer(chemin("d.txt"));
    }

private Q_SLOTS:
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        m_journaux = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid() && m_journaux->isValid());
        for (auto it = kAnciens.cbegin(); it != kAnciens.cend(); ++it)
            QVERIFY(OutilsTest::ecrireOctets(chemin(it.key()), it.value()));
    }
    void cleanup() { LotFichiers::definirTemoin({}); }

    void place_ensemble()
    {
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        QVERIFY2(lot.placer(), qPrintable(lot.erreur()));
        QCOMPARE(contenu(), kNouveaux);
        QVERIFY(journaux().isEmpty());
    }

    // A folder of a target's name appears while the files are written (the user made it): that step is refused,
    // the files already changed are put back, and the message says exactly that.
    void refus_remet_les_fichiers_data()
    {
        QTest::addColumn<QString>("bloque");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("premier") << "a.txt"
                                 << "Le fichier <a.txt> ne peut pas être remplacé : le nom désigne un dossier.\r\n"
                                    "Aucun fichier n'a été remplacé.";
        QTest::newRow("deuxieme") << "b.txt"
                                  << "Le fichier <b.txt> ne peut pas être remplacé : le nom désigne un dossier.\r\n"
                                     "Le fichier <a.txt>, déjà modifié, a été remis dans son état précédent : "
                                     "aucun fichier n'a été remplacé.";
        QTest::newRow("nouveau") << "c.txt"
                                 << "Le fichier <c.txt> ne peut pas être écrit : le nom désigne un dossier.\r\n"
                                    "Les fichiers <a.txt> et <b.txt>, déjà modifiés, ont été remis dans leur état "
                                    "précédent : aucun fichier n'a été remplacé.";
        QTest::newRow("retrait") << "d.txt"
                                 << "Le fichier <d.txt> ne peut pas être supprimé : le nom désigne un dossier.\r\n"
                                    "Les fichiers <a.txt>, <b.txt> et <c.txt>, déjà modifiés, ont été remis dans "
                                    "leur état précédent : aucun fichier n'a été remplacé.";
    }
    void refus_remet_les_fichiers()
    {
        QFETCH(QString, bloque);
        QFETCH(QString, attendu);
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        LotFichiers::definirTemoin([&](int etape) {
            if (etape == 0) {
                QFile::remove(chemin(bloque));
                QVERIFY(QDir().mkdir(chemin(bloque)));
            }
        });
        QVERIFY(!lot.placer());
        for (const char* nom : {"a.txt", "b.txt", "c.txt", "d.txt"})
            attendu.replace(QStringLiteral("<%1>").arg(QLatin1String(nom)), chemin(QLatin1String(nom)));
        QCOMPARE(lot.erreur(), attendu);
        QMap<QString, QByteArray> reste = kAnciens;
        reste.insert(bloque, "<dossier>");
        QCOMPARE(contenu(), reste);
        QVERIFY(journaux().isEmpty());
    }

    // Stopped at each step in turn: before the set is whole the next reprendre() puts every file back, after it
    // finishes the set; either way nothing else is left, and it says which.
    void arret_repris()
    {
        int melanges = 0;
        int etape = 0;
        for (;; ++etape) {
            init();
            LotFichiers::definirTemoin([etape](int e) {
                if (e == etape)
                    throw Arret();
            });
            bool arrete = false;
            {
                LotFichiers lot(m_journaux->path());
                remplir(lot);
                try {
                    QVERIFY2(lot.placer(), qPrintable(lot.erreur()));
                } catch (const Arret&) {
                    arrete = true;
                }
            }
            LotFichiers::definirTemoin({});
            if (!arrete)
                break;
            QCOMPARE(journaux().size(), qsizetype(1));
            QMap<QString, QByteArray> visibles;
            const QMap<QString, QByteArray> tout = contenu();
            for (auto it = tout.cbegin(); it != tout.cend(); ++it) {
                if (!it.key().startsWith(u'.'))
                    visibles.insert(it.key(), it.value());
            }
            melanges += visibles != kAnciens && visibles != kNouveaux ? 1 : 0;

            const QStringList phrases = LotFichiers::reprendre(m_journaux->path());
            QCOMPARE(phrases.size(), qsizetype(1));
            const QString noms = QStringLiteral("%1, %2, %3 et %4")
                                     .arg(chemin("a.txt"), chemin("b.txt"), chemin("c.txt"), chemin("d.txt"));
            if (contenu() == kAnciens)
                QCOMPARE(phrases[0], QStringLiteral("L'écriture interrompue des fichiers %1 a été annulée : ils sont "
                                                    "revenus à leur état précédent.")
                                         .arg(noms));
            else
                QCOMPARE(contenu(), kNouveaux);
            QVERIFY(journaux().isEmpty());
            QVERIFY(LotFichiers::reprendre(m_journaux->path()).isEmpty());
        }
        // Each naming, each second name of an older file, each rename, the set marked whole, the cleaning.
        QCOMPARE(etape, 11);
        QVERIFY(melanges > 0);
        QCOMPARE(contenu(), kNouveaux);
    }

    // A set whose folder is gone (a disk taken away) waits for it: its journal stays, it is said, and no other set
    // may change its files meanwhile; once the folder is back the next reprendre() puts them back.
    void dossier_absent_attendu()
    {
        LotFichiers::definirTemoin([](int e) {
            if (e == 5)
                throw Arret();
        });
        {
            LotFichiers lot(m_journaux->path());
            remplir(lot);
            QVERIFY_THROWS_EXCEPTION(Arret, (void)lot.placer());
        }
        LotFichiers::definirTemoin({});
        const QString ailleurs = m_dossier->path() + QStringLiteral("-ailleurs");
        QVERIFY(QDir().rename(m_dossier->path(), ailleurs));
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path());
        QCOMPARE(phrases.size(), qsizetype(1));
        QVERIFY2(phrases[0].contains(QStringLiteral("n'a pas pu être remis dans son état précédent : dossier ou "
                                                    "fichier introuvable")),
                 qPrintable(phrases[0]));
        QCOMPARE(journaux().size(), qsizetype(1));
        QVERIFY(QDir().rename(ailleurs, m_dossier->path()));

        LotFichiers autre(m_journaux->path());
        QVERIFY(autre.fichier(chemin("a.txt")).ecrire("autre a"));
        QVERIFY(autre.fichier(chemin("e.txt")).ecrire("autre e"));
        QVERIFY(!autre.placer());
        QVERIFY2(autre.erreur().startsWith(
                     QStringLiteral("Le fichier %1 attend d'être remis dans son état précédent").arg(chemin("a.txt"))),
                 qPrintable(autre.erreur()));

        QCOMPARE(LotFichiers::reprendre(m_journaux->path()).size(), qsizetype(1));
        QCOMPARE(contenu(), kAnciens);
        QVERIFY(journaux().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLotFichiers)
#include "tst_LotFichiers.moc"
