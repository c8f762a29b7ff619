// The files of a set put in place together: a refused step puts back the files already changed and says so, and a
// run stopped anywhere among the renames is undone, or finished once the set was whole, by the next reprendre().
#include "JournalForge.h"
#include "LotFichiers.h"
#include "OutilsTest.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <QtTest>

#include <cerrno>
#include <dlfcn.h>
#include <memory>
#include <stdio.h>
#include <unistd.h>

namespace {

// While set, the disk refuses every change of a name, as a share turned read-only does.
bool g_refus = false;

template <typename F> F suivante(const char* nom)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nom));
}

bool refuse()
{
    if (g_refus)
        errno = EACCES;
    return g_refus;
}

} // namespace

extern "C" int rename(const char* a, const char* b) noexcept
{
    static const auto f = suivante<int (*)(const char*, const char*)>("rename");
    return refuse() ? -1 : f(a, b);
}

extern "C" int renameat2(int da, const char* a, int db, const char* b, unsigned int drapeaux) noexcept
{
    static const auto f = suivante<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return refuse() ? -1 : f(da, a, db, b, drapeaux);
}

extern "C" int link(const char* a, const char* b) noexcept
{
    static const auto f = suivante<int (*)(const char*, const char*)>("link");
    return refuse() ? -1 : f(a, b);
}

extern "C" int unlink(const char* a) noexcept
{
    static const auto f = suivante<int (*)(const char*)>("unlink");
    return refuse() ? -1 : f(a);
}

namespace {

// Thrown by the witness: the run stops at that step, as a process killed there would.
struct Arret
{
};

const QMap<QString, QByteArray> kAnciens = {
    {"a.txt", "ancien a"}, {"b.txt", "ancien b"}, {"d.txt", "ancien d"}, {"e.txt", "autre"}};
const QMap<QString, QByteArray> kNouveaux = {
    {"a.txt", "nouveau a"}, {"b.txt", "nouveau b"}, {"c.txt", "nouveau c"}, {"e.txt", "autre"}};
// What a second workstation's whole set leaves in the same folder.
const QMap<QString, QByteArray> kPosteB = {
    {"a.txt", "B a"}, {"b.txt", "B b"}, {"c.txt", "B c"}, {"d.txt", "B d"}, {"e.txt", "autre"}};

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
    // The names a user sees: hidden ones left out.
    QMap<QString, QByteArray> visibles() const
    {
        QMap<QString, QByteArray> v;
        const QMap<QString, QByteArray> tout = contenu();
        for (auto it = tout.cbegin(); it != tout.cend(); ++it) {
            if (!it.key().startsWith(u'.'))
                v.insert(it.key(), it.value());
        }
        return v;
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

    // The set of remplir() stopped at that step; true when it did stop there (a set has fewer steps).
    bool arreter(int etape) const
    {
        LotFichiers::definirTemoin([etape](int e) {
            if (e == etape)
                throw Arret();
        });
        bool arrete = false;
        {
            LotFichiers lot(m_journaux->path());
            remplir(lot);
            try {
                if (!lot.placer())
                    qWarning("%s", qPrintable(lot.erreur()));
            } catch (const Arret&) {
                arrete = true;
            }
        }
        LotFichiers::definirTemoin({});
        return arrete;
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
            if (!arreter(etape))
                break;
            QCOMPARE(journaux().size(), qsizetype(1));
            melanges += visibles() != kAnciens && visibles() != kNouveaux ? 1 : 0;

            const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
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
            QVERIFY(LotFichiers::reprendre(m_journaux->path(), {}).isEmpty());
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
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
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

        QCOMPARE(LotFichiers::reprendre(m_journaux->path(), {}).size(), qsizetype(1));
        QCOMPARE(contenu(), kAnciens);
        QVERIFY(journaux().isEmpty());
    }
    // Two workstations export to one shared folder, each with its journal in its own program folder. The first is
    // stopped at each step in turn, the second then writes the same names whole: the first one's recovery leaves the
    // second one's files as they are, names them, and takes away only its own second and work names.
    void poste_partage()
    {
        const QTemporaryDir journauxB;
        const auto remplirB = [this](LotFichiers& lot) {
            for (const char* nom : {"a.txt", "b.txt", "c.txt", "d.txt"})
                QVERIFY(lot.fichier(chemin(QLatin1String(nom))).ecrire("B " + QByteArray(nom).left(1)));
        };
        int etape = 0;
        for (;; ++etape) {
            init();
            if (!arreter(etape))
                break;
            {
                LotFichiers b(journauxB.path());
                remplirB(b);
                QVERIFY2(b.placer(), qPrintable(b.erreur()));
            }
            QCOMPARE(visibles(), kPosteB);
            const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
            QCOMPARE(phrases.size(), qsizetype(1));
            QCOMPARE(contenu(), kPosteB);
            QVERIFY(journaux().isEmpty());
            QVERIFY2(!phrases[0].contains(QStringLiteral("revenus à leur état précédent")) &&
                         !phrases[0].contains(QStringLiteral("tous nouveaux")),
                     qPrintable(phrases[0]));
            for (const char* nom : {"a.txt", "b.txt", "c.txt", "d.txt"})
                QVERIFY2(phrases[0].contains(QStringLiteral("Le fichier %1 a été changé depuis par un autre programme "
                                                            "ou un autre poste : il a été laissé tel quel.")
                                                 .arg(chemin(QLatin1String(nom)))),
                         qPrintable(QStringLiteral("étape %1 : %2").arg(etape).arg(phrases[0])));
        }
        QCOMPARE(etape, 11);
    }

    // A journal restored from a backup or edited by hand, naming one of the program's own files as a file the set
    // made: it is refused and nothing is touched, however the path is spelt.
    void journal_des_fichiers_du_logiciel_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("commeEcrit");
        QTest::addColumn<bool>("lisible");
        QTest::newRow("base") << "Bd/Bdio.mdb"
                              << "Bd/Bdio.mdb" << true;
        QTest::newRow("base_par_parent") << "Bd/Bdio.mdb"
                                         << "Export/../Bd/Bdio.mdb" << false;
        QTest::newRow("utilisateurs") << "Vantor.psw"
                                      << "Vantor.psw" << true;
        QTest::newRow("reglages") << "Vantor.ini"
                                  << "Vantor.ini" << true;
    }
    void journal_des_fichiers_du_logiciel()
    {
        QFETCH(QString, nom);
        QFETCH(QString, commeEcrit);
        QFETCH(bool, lisible);
        QVERIFY(QDir(m_dossier->path()).mkpath(QStringLiteral("Bd")));
        QVERIFY(QDir(m_dossier->path()).mkpath(QStringLiteral("Export")));
        const QString fichier = chemin(nom);
        QVERIFY(OutilsTest::ecrireOctets(fichier, "données"));
        // Known again as the set's own new file: only the program's rule keeps it.
        const QByteArray journal = JournalForge::nommant(chemin(commeEcrit), fichier);
        QVERIFY(!journal.isEmpty());
        const QString cheminJournal = m_journaux->filePath(QStringLiteral("Lot-12345678.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(cheminJournal, journal));
        const auto protection = [&fichier](const QString& c) {
            return QFileInfo(c).canonicalFilePath() == QFileInfo(fichier).canonicalFilePath()
                       ? QStringLiteral("un fichier du logiciel")
                       : QString();
        };
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), protection);
        QCOMPARE(phrases.size(), qsizetype(1));
        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("données"));
        QCOMPARE(journaux(), QStringList{QStringLiteral("Lot-12345678.jnl")});
        QVERIFY2(phrases[0].startsWith(QStringLiteral("Le journal %1").arg(cheminJournal)), qPrintable(phrases[0]));
        QVERIFY2(phrases[0].contains(lisible ? QStringLiteral("Il a été refusé, aucun fichier n'a été touché")
                                             : QStringLiteral("est illisible")),
                 qPrintable(phrases[0]));
    }

    // At the next start the export folder is an empty folder standing for a share not mounted yet: the set waits,
    // changes nothing and says so, then is put back (or finished) once its disk is there again.
    void dossier_vide_a_la_place()
    {
        const QString ailleurs = m_dossier->path() + QStringLiteral("-monte");
        for (int etape = 0; etape < 11; ++etape) {
            init();
            QVERIFY(arreter(etape));
            const QMap<QString, QByteArray> arrete = contenu();
            QVERIFY(QDir().rename(m_dossier->path(), ailleurs));
            QVERIFY(QDir().mkdir(m_dossier->path()));
            QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
            QCOMPARE(phrases.size(), qsizetype(1));
            QVERIFY2(phrases[0].contains(QStringLiteral("quand leur dossier sera de nouveau là")) &&
                         !phrases[0].contains(QStringLiteral("revenus")),
                     qPrintable(phrases[0]));
            QVERIFY(contenu().isEmpty());
            QCOMPARE(journaux().size(), qsizetype(1));

            QVERIFY(QDir(m_dossier->path()).removeRecursively());
            QVERIFY(QDir().rename(ailleurs, m_dossier->path()));
            QCOMPARE(contenu(), arrete);
            phrases = LotFichiers::reprendre(m_journaux->path(), {});
            QCOMPARE(phrases.size(), qsizetype(1));
            // Stopped once the set was whole, it is finished rather than undone.
            const bool fini = etape == 10;
            QVERIFY2(phrases[0].endsWith(fini ? QStringLiteral("ils sont tous nouveaux.")
                                              : QStringLiteral("revenus à leur état précédent.")),
                     qPrintable(phrases[0]));
            QCOMPARE(contenu(), fini ? kNouveaux : kAnciens);
            QVERIFY(journaux().isEmpty());
        }
    }

    // An empty journal is a set that never began (stopped while the journal was given its name, on a disk that
    // takes the name by an exclusive creation): it goes without a word. One that cannot be read holds back only
    // the files it names, and the refusal names it.
    void journal_vide_ou_illisible()
    {
        const QString vide = m_journaux->filePath(QStringLiteral("Lot-vide0000.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(vide, {}));
        QVERIFY(LotFichiers::reprendre(m_journaux->path(), {}).isEmpty());
        QVERIFY(!QFileInfo::exists(vide));

        QVERIFY(OutilsTest::ecrireOctets(vide, {}));
        const QString abime = m_journaux->filePath(QStringLiteral("Lot-abime000.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(abime, "Vantor lot 2\nF 1 " + QFile::encodeName(chemin("a.txt")) + " tronqu"));
        {
            LotFichiers lot(m_journaux->path());
            QVERIFY(lot.fichier(chemin("c.txt")).ecrire("nouveau c"));
            QVERIFY(lot.fichier(chemin("e.txt")).ecrire("nouveau e"));
            QVERIFY2(lot.placer(), qPrintable(lot.erreur()));
        }
        QCOMPARE(OutilsTest::lireOctets(chemin("e.txt")), QByteArray("nouveau e"));
        QVERIFY(!QFileInfo::exists(vide));
        LotFichiers lot(m_journaux->path());
        QVERIFY(lot.fichier(chemin("a.txt")).ecrire("nouveau a"));
        QVERIFY(lot.fichier(chemin("b.txt")).ecrire("nouveau b"));
        QVERIFY(!lot.placer());
        QCOMPARE(lot.erreur(), QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, est "
                                              "illisible et nomme le fichier %2 : vérifiez les fichiers exportés en "
                                              "dernier, puis supprimez ce journal.\r\nAucun fichier n'a été remplacé.")
                                   .arg(abime, chemin("a.txt")));
        QCOMPARE(OutilsTest::lireOctets(chemin("a.txt")), QByteArray("ancien a"));
    }

    // The disk starts refusing every change while the set is renamed (a share turned read-only): what cannot be put
    // back is named, and only the files that really changed; an untouched file that keeps its second name is not.
    // Once the disk takes changes again the next reprendre() puts the set back.
    void remise_refusee()
    {
        LotFichiers lot(m_journaux->path());
        QVERIFY(lot.fichier(chemin("a.txt")).ecrire("nouveau a"));
        QVERIFY(lot.fichier(chemin("b.txt")).ecrire("nouveau b"));
        // a.txt in place, b.txt given its second name, then nothing more.
        LotFichiers::definirTemoin([](int e) {
            if (e == 5)
                g_refus = true;
        });
        QVERIFY(!lot.placer());
        g_refus = false;
        LotFichiers::definirTemoin({});
        const QString erreur = lot.erreur();
        QVERIFY2(erreur.startsWith(QStringLiteral("Le fichier %1 ne peut pas être écrit : accès refusé.\r\nLe fichier "
                                                  "%2 n'a pas pu être remis dans son état précédent : accès refusé.")
                                       .arg(chemin("b.txt"), chemin("a.txt"))) &&
                     !erreur.contains(QStringLiteral("Le fichier %1 n'a pas pu").arg(chemin("b.txt"))) &&
                     erreur.endsWith(QStringLiteral("Le logiciel les remettra à son prochain démarrage.")),
                 qPrintable(erreur));
        QCOMPARE(OutilsTest::lireOctets(chemin("a.txt")), QByteArray("nouveau a"));
        QCOMPARE(OutilsTest::lireOctets(chemin("b.txt")), QByteArray("ancien b"));
        QCOMPARE(journaux().size(), qsizetype(1));

        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
        QCOMPARE(phrases.size(), qsizetype(1));
        QVERIFY2(phrases[0].endsWith(QStringLiteral("revenus à leur état précédent.")), qPrintable(phrases[0]));
        QCOMPARE(contenu(), kAnciens);
        QVERIFY(journaux().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLotFichiers)
#include "tst_LotFichiers.moc"
