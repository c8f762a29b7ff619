// The files of a set put in place together: a refused step puts back the files already changed and says so, and a
// run stopped anywhere among the renames is undone, or finished once the set was whole, by the next reprendre(),
// which knows the set's files by what they hold and asks about what it cannot deal with.
#include "Environnement.h"
#include "JournalForge.h"
#include "LotFichiers.h"
#include "OutilsTest.h"
#include "RegistreTravail.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <QtTest>

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// While set, the disk refuses every change of a name, as a share turned read-only does.
bool g_refus = false;
// While set, the disk refuses every lock for another cause than its being held, as a share without locks does.
bool g_sansVerrous = false;
// While set, the names of that folder cannot be looked at (with that error), or their bytes cannot be read, as on a
// share whose session expired or a failing disk.
QByteArray g_illisible;
int g_codeIllisible = 0;
bool g_octetsSeuls = false;

bool illisible(const char* chemin)
{
    if (g_illisible.isEmpty() || !QByteArray(chemin).startsWith(g_illisible + '/'))
        return false;
    errno = g_codeIllisible;
    return true;
}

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

extern "C" int lstat(const char* chemin, struct stat* st) noexcept
{
    static const auto f = suivante<int (*)(const char*, struct stat*)>("lstat");
    return !g_octetsSeuls && illisible(chemin) ? -1 : f(chemin, st);
}

extern "C" int open(const char* chemin, int drapeaux, ...)
{
    static const auto f = suivante<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, drapeaux);
    const mode_t droits = va_arg(args, mode_t);
    va_end(args);
    if ((drapeaux & O_ACCMODE) == O_RDONLY && g_octetsSeuls && illisible(chemin))
        return -1;
    return f(chemin, drapeaux, droits);
}

extern "C" int flock(int fd, int operation) noexcept
{
    static const auto f = suivante<int (*)(int, int)>("flock");
    if (!g_sansVerrous)
        return f(fd, operation);
    errno = ENOLCK;
    return -1;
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

// The questions reprendre() asks, answered in turn (then "no").
struct Interrogation
{
    QStringList questions;
    QList<bool> reponses;

    [[nodiscard]] LotFichiers::Question question()
    {
        return [this](const QString& texte) {
            questions << texte;
            return !reponses.isEmpty() && reponses.takeFirst();
        };
    }
};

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
    // The journals of the program folder (the register of work names lies beside them).
    QStringList journaux() const
    {
        return QDir(m_journaux->path()).entryList({QStringLiteral("Lot-*")}, QDir::AllEntries | QDir::Hidden);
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

    // The set of remplir() placed by a child process killed at that step: nothing of it runs to its end (no
    // destructor gives a work name up).
    bool tuer(int etape) const
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            LotFichiers::definirTemoin([etape](int e) {
                if (e == etape)
                    ::_exit(9);
            });
            LotFichiers lot(m_journaux->path());
            remplir(lot);
            (void)lot.placer();
            ::_exit(0);
        }
        int statut = 0;
        return pid > 0 && ::waitpid(pid, &statut, 0) == pid && WIFEXITED(statut) && WEXITSTATUS(statut) == 9;
    }

private Q_SLOTS:
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        m_journaux = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid() && m_journaux->isValid());
        // The register of work names is kept beside the journals, in the program folder.
        Environnement::definirDossierProgramme(m_journaux->path());
        for (auto it = kAnciens.cbegin(); it != kAnciens.cend(); ++it)
            QVERIFY(OutilsTest::ecrireOctets(chemin(it.key()), it.value()));
    }
    void cleanup()
    {
        LotFichiers::definirTemoin({});
        Environnement::definirDossierProgramme({});
    }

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
    // second one's files as they are, names them, and takes away only its own second and work names. One of the
    // second one's files may hold the very bytes the first one wrote there: it is not put back around the others.
    void poste_partage_data()
    {
        QTest::addColumn<QByteArray>("deBPourB");
        QTest::newRow("autres_octets") << QByteArray("B b");
        QTest::newRow("memes_octets") << QByteArray("nouveau b");
    }
    void poste_partage()
    {
        QFETCH(QByteArray, deBPourB);
        const QTemporaryDir journauxB;
        QMap<QString, QByteArray> posteB = kPosteB;
        posteB.insert("b.txt", deBPourB);
        int etape = 0;
        for (;; ++etape) {
            init();
            if (!arreter(etape))
                break;
            {
                LotFichiers b(journauxB.path());
                for (const char* nom : {"a.txt", "b.txt", "c.txt", "d.txt"})
                    QVERIFY(b.fichier(chemin(QLatin1String(nom))).ecrire(posteB.value(QLatin1String(nom))));
                QVERIFY2(b.placer(), qPrintable(b.erreur()));
            }
            QCOMPARE(visibles(), posteB);
            const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
            QCOMPARE(phrases.size(), qsizetype(1));
            QCOMPARE(contenu(), posteB);
            QVERIFY(journaux().isEmpty());
            QVERIFY2(!phrases[0].contains(QStringLiteral("revenus à leur état précédent")) &&
                         !phrases[0].contains(QStringLiteral("tous nouveaux")),
                     qPrintable(phrases[0]));
            for (const char* nom : {"a.txt", "c.txt", "d.txt"})
                QVERIFY2(phrases[0].contains(QStringLiteral("Le fichier %1 a été changé depuis par un autre programme "
                                                            "ou un autre poste : il a été laissé tel quel.")
                                                 .arg(chemin(QLatin1String(nom)))),
                         qPrintable(QStringLiteral("étape %1 : %2").arg(etape).arg(phrases[0])));
        }
        QCOMPARE(etape, 11);
    }

    // A journal restored from a backup or edited by hand, naming one of the program's own files as a file the set
    // made (by its very bytes), or a file twice: it is refused and nothing is touched, however the path is spelt,
    // through a folder whose name is no text included.
    void journal_refuse_data()
    {
        QTest::addColumn<QByteArray>("commeEcrit");
        QTest::addColumn<bool>("deuxFois");
        QTest::newRow("base") << QByteArray("Bd/Bdio.mdb") << false;
        QTest::newRow("base_par_parent") << QByteArray("Export/../Bd/Bdio.mdb") << false;
        QTest::newRow("base_par_un_lien_pas_en_texte") << QByteArray("\xff\xfe/Bdio.mdb") << false;
        QTest::newRow("deux_fois") << QByteArray("Export/a.txt") << true;
        QTest::newRow("deux_fois_par_un_lien") << QByteArray("Lien/a.txt") << true;
        // The system stops a path at its first zero byte: this one names a.txt.
        QTest::newRow("deux_fois_par_un_zero") << QByteArray("Export/a.txt\0/b.txt", 20) << true;
    }
    void journal_refuse()
    {
        QFETCH(QByteArray, commeEcrit);
        QFETCH(bool, deuxFois);
        const QDir d(m_dossier->path());
        QVERIFY(d.mkpath(QStringLiteral("Bd")) && d.mkpath(QStringLiteral("Export")));
        const QByteArray racine = QFile::encodeName(m_dossier->path()) + '/';
        const OutilsTest::Lien pasEnTexte(racine + "Bd", racine + "\xff\xfe");
        QVERIFY(pasEnTexte.fait());
        const OutilsTest::Lien lien(racine + "Export", racine + "Lien");
        QVERIFY(lien.fait());
        const QString base = chemin(QStringLiteral("Bd/Bdio.mdb"));
        const QString fichier = deuxFois ? chemin(QStringLiteral("Export/a.txt")) : base;
        QVERIFY(OutilsTest::ecrireOctets(fichier, "données"));
        // Known again as the set's own new file: only the program's rules keep it.
        QByteArray journal = JournalForge::nommant(racine + commeEcrit, QFile::encodeName(fichier));
        QVERIFY(!journal.isEmpty());
        if (deuxFois)
            journal += JournalForge::nommant(QFile::encodeName(fichier), QFile::encodeName(fichier)).mid(13);
        const QString cheminJournal = m_journaux->filePath(QStringLiteral("Lot-12345678.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(cheminJournal, journal));
        const QByteArray protege = QFile::encodeName(QFileInfo(base).canonicalFilePath());
        const auto protection = [&protege](const QByteArray& c) {
            char resolu[PATH_MAX];
            return ::realpath(c.constData(), resolu) && protege == resolu ? QStringLiteral("un fichier du logiciel")
                                                                          : QString();
        };
        Interrogation i;
        i.reponses = {true};
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), protection, i.question());
        QCOMPARE(phrases.size(), qsizetype(1));
        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("données"));
        QCOMPARE(journaux(), QStringList{QStringLiteral("Lot-12345678.jnl")});
        QVERIFY(i.questions.isEmpty());
        QVERIFY2(phrases[0].startsWith(QStringLiteral("Le journal %1 nomme ").arg(cheminJournal)) &&
                     phrases[0].contains(QStringLiteral("Il a été refusé, aucun fichier n'a été touché")),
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
            QVERIFY2(phrases[0].contains(QStringLiteral("quand ses fichiers seront de nouveau là")) &&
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
    // the files it names, and the refusal names it and the way out.
    void journal_vide_ou_illisible()
    {
        const QString vide = m_journaux->filePath(QStringLiteral("Lot-vide0000.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(vide, {}));
        QVERIFY(LotFichiers::reprendre(m_journaux->path(), {}).isEmpty());
        QVERIFY(!QFileInfo::exists(vide));

        QVERIFY(OutilsTest::ecrireOctets(vide, {}));
        const QString abime = m_journaux->filePath(QStringLiteral("Lot-abime000.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(abime, "Vantor lot 3\nF 1 " + QFile::encodeName(chemin("a.txt")) + " tronqu"));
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
        QCOMPARE(lot.erreur(), QStringLiteral("Le journal %1, laissé par une écriture de fichiers interrompue, ne peut "
                                              "pas être jugé et nomme le fichier %2 : vérifiez les fichiers exportés "
                                              "en dernier. Pour écrire ce fichier, répondez « Oui » quand le logiciel "
                                              "propose d'abandonner la reprise de cette écriture (à son prochain "
                                              "démarrage ou au prochain export sur une période).\r\nAucun fichier "
                                              "n'a été remplacé.")
                                   .arg(abime, chemin("a.txt")));
        QCOMPARE(OutilsTest::lireOctets(chemin("a.txt")), QByteArray("ancien a"));
    }

    // A journal that cannot be judged (damaged, or written by an earlier version that knew the files by their inode
    // numbers) is asked about: kept, it is asked again; given up, it goes and every file stays as it is.
    void journal_non_juge_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("dit");
        QTest::addColumn<bool>("nommeCache");
        const QByteArray a = QFile::encodeName(QDir::tempPath()) + "/x/a.txt";
        QTest::newRow("ancienne_version") << "Vantor lot 2\nF 1 " + a + ' ' + a.chopped(5) + ".a.txt~abcdefgh.anc " +
                                                 a.chopped(5) + ".a.txt~ijklmnop 12:9:3 13:9:4\n"
                                          << QStringLiteral("vient d'une version précédente du logiciel") << true;
        QTest::newRow("illisible") << "Vantor lot 3\nF 1 " + a + " tronqu" << QStringLiteral("est illisible") << false;
    }
    void journal_non_juge()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QString, dit);
        QFETCH(bool, nommeCache);
        octets.replace(QFile::encodeName(QDir::tempPath()) + "/x", QFile::encodeName(m_dossier->path()));
        QVERIFY(OutilsTest::ecrireOctets(chemin(".a.txt~ijklmnop"), "nouveau a"));
        const QString journal = m_journaux->filePath(QStringLiteral("Lot-ancien00.jnl"));
        QVERIFY(OutilsTest::ecrireOctets(journal, octets));
        const QMap<QString, QByteArray> avant = contenu();
        Interrogation i;
        QVERIFY(LotFichiers::reprendre(m_journaux->path(), {}, i.question()).isEmpty());
        QCOMPARE(i.questions.size(), qsizetype(1));
        QVERIFY2(i.questions[0].startsWith(QStringLiteral("Le journal %1").arg(journal)) &&
                     i.questions[0].contains(dit) && i.questions[0].contains(chemin("a.txt")) &&
                     i.questions[0].contains(QStringLiteral("Abandonner la reprise de cette écriture ?")),
                 qPrintable(i.questions[0]));
        QCOMPARE(journaux(), QStringList{QStringLiteral("Lot-ancien00.jnl")});

        i.reponses = {true};
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {}, i.question());
        QCOMPARE(i.questions.size(), qsizetype(2));
        QString dite =
            QStringLiteral("Le journal %1 a été supprimé : les fichiers qu'il nomme restent tels quels.").arg(journal);
        if (nommeCache)
            dite += QStringLiteral("\r\nLe fichier caché %1, que cette écriture a pu laisser, a été gardé.")
                        .arg(chemin(".a.txt~ijklmnop"));
        QCOMPARE(phrases, QStringList{dite});
        QVERIFY(journaux().isEmpty());
        QCOMPARE(contenu(), avant);
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        QVERIFY2(lot.placer(), qPrintable(lot.erreur()));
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

    // Stopped at each step, then its disk mounted again (FAT, a share without the server's inode numbers): every file
    // of the folder has another inode number, the same bytes and the same times. The set is still known by what
    // its files hold: all old or all new, nothing left under a hidden name.
    void disque_remonte()
    {
        for (int etape = 0; etape < 11; ++etape) {
            init();
            QVERIFY(arreter(etape));
            const QDir d(m_dossier->path());
            for (const QString& nom : d.entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(OutilsTest::copierAilleurs(d.filePath(nom)), qPrintable(nom));
            const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
            QCOMPARE(phrases.size(), qsizetype(1));
            const bool fini = etape == 10;
            QVERIFY2(phrases[0].endsWith(fini ? QStringLiteral("ils sont tous nouveaux.")
                                              : QStringLiteral("revenus à leur état précédent.")),
                     qPrintable(QStringLiteral("étape %1 : %2").arg(etape).arg(phrases[0])));
            QCOMPARE(contenu(), fini ? kNouveaux : kAnciens);
            QVERIFY(journaux().isEmpty());
        }
    }

    // Another workstation rewrites a file of the stopped set in its place with other bytes of the same size, and the
    // same time of change to the nanosecond (the same inode, size and time): it is another's file, left and named;
    // the others are put back.
    void autre_contenu_au_meme_endroit()
    {
        // a.txt new and in place, b.txt not yet given its second name.
        QVERIFY(arreter(5));
        const QByteArray a = QFile::encodeName(chemin("a.txt"));
        struct stat avant = {};
        QCOMPARE(::stat(a.constData(), &avant), 0);
        {
            const int fd = ::open(a.constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "AUTRE A!!", 9, 0), ssize_t(9));
            const struct timespec temps[2] = {avant.st_atim, avant.st_mtim};
            QCOMPARE(::futimens(fd, temps), 0);
            ::close(fd);
        }
        struct stat apres = {};
        QCOMPARE(::stat(a.constData(), &apres), 0);
        QVERIFY(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size &&
                apres.st_mtim.tv_nsec == avant.st_mtim.tv_nsec && apres.st_mtim.tv_sec == avant.st_mtim.tv_sec);

        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
        QMap<QString, QByteArray> attendu = kAnciens;
        attendu.insert("a.txt", "AUTRE A!!");
        QCOMPARE(contenu(), attendu);
        QCOMPARE(phrases.size(), qsizetype(1));
        QVERIFY2(phrases[0].contains(QStringLiteral("Le fichier %1 a été changé depuis par un autre programme ou un "
                                                    "autre poste : il a été laissé tel quel.")
                                         .arg(chemin("a.txt"))) &&
                     phrases[0].endsWith(QStringLiteral("Les autres fichiers sont revenus à leur état précédent.")),
                 qPrintable(phrases[0]));
        QVERIFY(journaux().isEmpty());
    }

    // After a stop every file of the set was moved or deleted, hidden names included (or the set was whole and its
    // new files went): the recovery cannot know whether a disk is still to come. It asks; kept, the set holds its
    // files back and is asked about again; given up, its journal goes, the files stay as they are, and a new set
    // of the same names goes through.
    void fichiers_introuvables_data()
    {
        QTest::addColumn<int>("etape");
        QTest::newRow("a_annuler") << 5;
        QTest::newRow("a_finir") << 10;
    }
    void fichiers_introuvables()
    {
        QFETCH(int, etape);
        QVERIFY(arreter(etape));
        QVERIFY(QDir(m_dossier->path()).removeRecursively() && QDir().mkpath(m_dossier->path()));
        Interrogation i;
        for (int fois = 1; fois <= 2; ++fois) {
            QVERIFY(LotFichiers::reprendre(m_journaux->path(), {}, i.question()).isEmpty());
            QCOMPARE(i.questions.size(), qsizetype(fois));
            QCOMPARE(journaux().size(), qsizetype(1));
        }
        QVERIFY2(i.questions[0].contains(QStringLiteral("n'est sous aucun de ses noms dans ce dossier (déplacé ou "
                                                        "supprimé depuis, ou un partage réseau pas encore monté ?)")) &&
                     i.questions[0].endsWith(QStringLiteral("« Non » : le logiciel garde son journal et reposera la "
                                                            "question à son prochain démarrage (le temps de monter un "
                                                            "disque ou de remettre un dossier).")),
                 qPrintable(i.questions[0]));
        {
            LotFichiers lot(m_journaux->path());
            remplir(lot);
            QVERIFY(!lot.placer());
            QVERIFY2(lot.erreur().contains(QStringLiteral("répondez « Oui » quand le logiciel propose d'abandonner la "
                                                          "reprise de cette écriture")),
                     qPrintable(lot.erreur()));
        }
        QVERIFY(contenu().isEmpty());

        i.reponses = {true};
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {}, i.question());
        QCOMPARE(phrases,
                 QStringList{QStringLiteral("La reprise de l'écriture interrompue des fichiers %1, %2, %3 et %4 "
                                            "a été abandonnée : ils restent tels quels.")
                                 .arg(chemin("a.txt"), chemin("b.txt"), chemin("c.txt"), chemin("d.txt"))});
        QVERIFY(journaux().isEmpty());
        QVERIFY(contenu().isEmpty());
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        QVERIFY2(lot.placer(), qPrintable(lot.erreur()));
        QMap<QString, QByteArray> nouveaux = kNouveaux;
        nouveaux.remove("e.txt");
        QCOMPARE(contenu(), nouveaux);
    }

    // A killed run's set waits for its folder, which comes back while the question is shown, and the user gives the
    // set up: every file stays as it is, the older file under its second name is kept and named, and the set's work
    // names, which the register of work names takes away in any case, go without being said to stay.
    void abandon_quand_les_fichiers_reviennent()
    {
        // a.txt new and in place, its older file under its second name; b.txt and c.txt beside their targets.
        QVERIFY(tuer(5));
        const QString ailleurs = m_dossier->path() + QStringLiteral("-ailleurs");
        QVERIFY(QDir().rename(m_dossier->path(), ailleurs));
        const QStringList phrases = LotFichiers::reprendre(
            m_journaux->path(), {}, [&](const QString&) { return QDir().rename(ailleurs, m_dossier->path()); });
        QVERIFY(RegistreTravail::nettoyer(m_journaux->path(), {}).isEmpty());

        QMap<QString, QByteArray> attendu = kAnciens;
        attendu.insert("a.txt", "nouveau a");
        const QStringList caches = contenu().keys().filter(QRegularExpression(QStringLiteral("^\\.a\\.txt~.*\\.anc$")));
        QCOMPARE(caches.size(), qsizetype(1));
        attendu.insert(caches[0], "ancien a");
        QCOMPARE(contenu(), attendu);
        QCOMPARE(phrases,
                 QStringList{
                     QStringLiteral("La reprise de l'écriture interrompue des fichiers %1, %2, %3 et %4 "
                                    "a été abandonnée : ils restent tels quels.\r\nLe fichier caché %5, "
                                    "laissé par cette écriture, a été gardé : ce n'est pas une copie du "
                                    "fichier %1.")
                         .arg(chemin("a.txt"), chemin("b.txt"), chemin("c.txt"), chemin("d.txt"), chemin(caches[0]))});
        QVERIFY(journaux().isEmpty());
    }

    // After a stop the names of the set's folder cannot be looked at, or its files read (a share whose session
    // expired, a failing disk): nothing tells whose files they are. The set is not taken for changed by another
    // workstation and given up: it waits, and is put back once they can be read.
    void fichiers_illisibles_data()
    {
        QTest::addColumn<int>("etape");
        QTest::addColumn<bool>("octetsSeuls");
        QTest::addColumn<int>("code");
        QTest::newRow("noms_a_annuler") << 5 << false << EIO;
        QTest::newRow("noms_a_finir") << 10 << false << ESTALE;
        QTest::newRow("octets_a_annuler") << 5 << true << EACCES;
        QTest::newRow("octets_a_finir") << 10 << true << EIO;
    }
    void fichiers_illisibles()
    {
        QFETCH(int, etape);
        QFETCH(bool, octetsSeuls);
        QFETCH(int, code);
        QVERIFY(arreter(etape));
        const QMap<QString, QByteArray> arrete = contenu();
        g_illisible = QFile::encodeName(m_dossier->path());
        g_codeIllisible = code;
        g_octetsSeuls = octetsSeuls;
        Interrogation i;
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {}, i.question());
        g_illisible.clear();
        QVERIFY2(phrases.isEmpty(), qPrintable(phrases.join(u'/')));
        QCOMPARE(i.questions.size(), qsizetype(1));
        QVERIFY2(i.questions[0].contains(TextesErreurs::systeme(code)), qPrintable(i.questions[0]));
        QCOMPARE(contenu(), arrete);
        QCOMPARE(journaux().size(), qsizetype(1));

        QCOMPARE(LotFichiers::reprendre(m_journaux->path(), {}).size(), qsizetype(1));
        QCOMPARE(contenu(), etape == 10 ? kNouveaux : kAnciens);
        QVERIFY(journaux().isEmpty());
    }

    // The set is whole, then one of its new files goes (deleted by the user, or its disk taken away) before the run
    // takes the older files' second names away: the journal stays, so that they are not left hidden for good; once
    // the file is back the next reprendre() finishes the set.
    void fini_puis_fichier_absent_data()
    {
        QTest::addColumn<bool>("dossierEntier");
        QTest::newRow("fichier_supprime") << false;
        QTest::newRow("disque_retire") << true;
    }
    void fini_puis_fichier_absent()
    {
        QFETCH(bool, dossierEntier);
        const QString ailleurs = m_dossier->path() + QStringLiteral("-ailleurs");
        LotFichiers::definirTemoin([&](int e) {
            if (e != 10)
                return;
            if (dossierEntier)
                QVERIFY(QDir().rename(m_dossier->path(), ailleurs));
            else
                QVERIFY(QFile::rename(chemin("c.txt"), ailleurs));
        });
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        const bool place = lot.placer();
        LotFichiers::definirTemoin({});
        QVERIFY2(place, qPrintable(lot.erreur()));
        QCOMPARE(journaux().size(), qsizetype(1));

        QVERIFY(dossierEntier ? QDir().rename(ailleurs, m_dossier->path()) : QFile::rename(ailleurs, chemin("c.txt")));
        const QStringList phrases = LotFichiers::reprendre(m_journaux->path(), {});
        QCOMPARE(phrases.size(), qsizetype(1));
        QVERIFY2(phrases[0].endsWith(QStringLiteral("ils sont tous nouveaux.")), qPrintable(phrases[0]));
        QCOMPARE(contenu(), kNouveaux);
        QVERIFY(journaux().isEmpty());
    }

    // A target's name so long that the names the set gives beside it are longer than the disk takes (255 bytes
    // here): the set is refused before anything changes, saying why, rather than drawing names for ever.
    void nom_trop_long_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::newRow("fichier_remplace") << true;
        QTest::newRow("nouveau_fichier") << false;
    }
    void nom_trop_long()
    {
        QFETCH(bool, existe);
        const QString nom = QString(240, u'n') + QStringLiteral(".txt");
        if (existe)
            QVERIFY(OutilsTest::ecrireOctets(chemin(nom), "ancien long"));
        const QMap<QString, QByteArray> avant = contenu();
        LotFichiers lot(m_journaux->path());
        QVERIFY(lot.fichier(chemin("a.txt")).ecrire("nouveau a"));
        QVERIFY(lot.fichier(chemin(nom)).ecrire("nouveau long"));
        QVERIFY(!lot.placer());
        QCOMPARE(lot.erreur(), QStringLiteral("Le fichier %1 ne peut pas être écrit : nom de fichier trop long.\r\n"
                                              "Aucun fichier n'a été remplacé.")
                                   .arg(chemin(nom)));
        QCOMPARE(contenu(), avant);
        QVERIFY(journaux().isEmpty());
    }

    // A set that names one file twice, under one name or through a link, is refused before anything changes: its
    // second name of the older file would be taken for the file the set itself had just put there.
    void meme_fichier_deux_fois_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("meme_nom") << "a.txt";
        QTest::newRow("dossier_lie") << "lien/a.txt";
        QTest::newRow("second_nom") << "a2.txt";
    }
    void meme_fichier_deux_fois()
    {
        QFETCH(QString, second);
        QCOMPARE(::symlink(".", QFile::encodeName(chemin("lien")).constData()), 0);
        QCOMPARE(
            ::link(QFile::encodeName(chemin("a.txt")).constData(), QFile::encodeName(chemin("a2.txt")).constData()), 0);
        const QMap<QString, QByteArray> avant = contenu();
        LotFichiers lot(m_journaux->path());
        QVERIFY(lot.fichier(chemin("a.txt")).ecrire("nouveau a"));
        QVERIFY(lot.fichier(chemin("b.txt")).ecrire("nouveau b"));
        QVERIFY(lot.fichier(chemin(second)).ecrire("second a"));
        QVERIFY(!lot.placer());
        QVERIFY2(lot.erreur().endsWith(QStringLiteral("est nommé deux fois parmi les fichiers à écrire ensemble.\r\n"
                                                      "Aucun fichier n'a été remplacé.")),
                 qPrintable(lot.erreur()));
        QCOMPARE(contenu(), avant);
        QVERIFY(journaux().isEmpty());
    }

    // Two workstations write the same export into one shared folder whose disk refuses every lock (a share without
    // locks): the second one never removes the first one's work files, which the first one then renames in.
    void travail_d_un_autre_garde()
    {
        g_sansVerrous = true;
        LotFichiers::definirTemoin([this](int e) {
            // Each of the first one's new files has its name beside its target.
            if (e == 3) {
                FichierRemplace autre(chemin("a.txt"));
                QVERIFY(autre.ecrire("B a"));
            }
        });
        LotFichiers lot(m_journaux->path());
        remplir(lot);
        const bool place = lot.placer();
        g_sansVerrous = false;
        QVERIFY2(place, qPrintable(lot.erreur()));
        QCOMPARE(contenu(), kNouveaux);
    }
};

QTEST_GUILESS_MAIN(TestLotFichiers)
#include "tst_LotFichiers.moc"
