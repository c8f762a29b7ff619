#include "Avis.h"
#include "DisquePlein.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "Groupage.h"
#include "JournalForge.h"
#include "LimiteTaille.h"
#include "LotFichiers.h"
#include "Module1Main.h"
#include "OutilsTest.h"
#include "Programme.h"
#include "RegistreTravail.h"

#include <QApplication>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>

#include <QtTest>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

enum class Cas { Annule, Recode, RecodDejaFait, MiseAJourEchoue, BaseAbsente };

const QString kEtape1 = QStringLiteral("Intégration du dernier catalogue CCAM");
const QString kEtape2 = QStringLiteral("Vérification /Mise à jour des données (CCAM v0 --> CCAM v0Bis)");
const QString kEtape3 = QStringLiteral("Poursuite du chargement...");
const QString kEtape4 = QStringLiteral("Lecture informations sur la Base");

} // namespace

class TestModule1Main : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    void init() { Dialogues::Test::effacer(); }
    void cleanup() { fermerFenetres(); }

    void demarrage_data()
    {
        QTest::addColumn<Cas>("cas");
        QTest::addColumn<bool>("fenetre");
        QTest::addColumn<QStringList>("etapes");
        QTest::addColumn<QStringList>("titres");
        QTest::addColumn<int>("catalogue");

        const QStringList toutes = {kEtape1, kEtape2, kEtape3, kEtape4};
        QTest::newRow("connexion_annulee") << Cas::Annule << false << QStringList() << QStringList() << 1;
        QTest::newRow("recodage_a_faire") << Cas::Recode << true << toutes << QStringList() << 2;
        QTest::newRow("recod_deja_fait") << Cas::RecodDejaFait << true << toutes << QStringList() << 1;
        QTest::newRow("mise_a_jour_echoue")
            << Cas::MiseAJourEchoue << true
            << QStringList{kEtape1, QStringLiteral("Erreur survenue durant la mise à jour (Erreur: -1)"), kEtape2,
                           kEtape3, kEtape4}
            << QStringList{QStringLiteral("Mise à jour CCAM")} << 2;
        QTest::newRow("base_absente") << Cas::BaseAbsente << false << QStringList{kEtape1, kEtape2}
                                      << QStringList{QStringLiteral("Information")} << -1;
    }

    void demarrage()
    {
        QFETCH(Cas, cas);
        QFETCH(bool, fenetre);
        QFETCH(QStringList, etapes);
        QFETCH(QStringList, titres);
        QFETCH(int, catalogue);

        const Programme p;
        {
            // One act-less summary of 2004 still under catalogue 1: the recoding moves it to 2.
            const Base::Connexion c(p.base);
            c.executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Catalogue, Actes) VALUES "
                                      "('      1X', '012004', 1, '')"));
        }
        if (cas == Cas::RecodDejaFait)
            p.ecrire("MAJ", "Recod", QStringLiteral("1"));
        if (cas == Cas::MiseAJourEchoue) {
            const Base::Connexion c(p.cim);
            c.executer(QStringLiteral("DROP TABLE FLAG"));
        }
        const QString absente = p.dossier.filePath(QStringLiteral("Bd/Absente.mdb"));
        if (cas == Cas::BaseAbsente)
            p.ecrire("Fichiers", "Base", absente);
        const QByteArray iniAvant = OutilsTest::lireOctets(p.ini);

        QStringList vues;
        Module1::Lancement l;
        l.connexion = [&] { return qint16(cas == Cas::Annule ? -1 : 2); };
        l.surEtape = [&](const QString& t) { vues << t; };
        const auto principale = Module1::Demarrer(l);

        QCOMPARE(bool(principale), fenetre);
        QCOMPARE(vues, etapes);
        QStringList titresVus;
        for (const auto& v : Dialogues::Test::vus())
            titresVus << v.titre;
        QCOMPARE(titresVus, titres);
        if (fenetre) {
            QVERIFY(principale->isVisible());
            QVERIFY(principale->isEnabled());
            QVERIFY(QDir(p.dossier.filePath(QStringLiteral("Temp"))).exists());
        }
        if (cas == Cas::Annule) {
            QCOMPARE(OutilsTest::lireOctets(p.ini), iniAvant);
            QVERIFY(!QDir(p.dossier.filePath(QStringLiteral("Temp"))).exists());
        }
        if (cas == Cas::BaseAbsente) {
            QVERIFY(Dialogues::Test::vus().front().texte.contains(QStringLiteral("durant le lancement\n")));
            QVERIFY(!QFile::exists(absente));
        }
        if (catalogue >= 0) {
            const Base::Connexion c(p.base);
            QCOMPARE(c.valeur(QStringLiteral("SELECT Catalogue FROM RHS")).toInt(), catalogue);
        }
    }

    void mise_a_niveau_au_chargement()
    {
        const Programme p(Programme::Disposition::Ancienne);
        {
            const Base::Connexion c(p.base);
            c.executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv) VALUES ('   1234', 'P', 2)"));
            c.executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Catalogue, Actes) VALUES "
                                      "('   1234U1', '012001', 0, '')"));
        }
        Module1::Lancement l;
        l.connexion = [] { return qint16(1); };
        const auto principale = Module1::Demarrer(l);
        QVERIFY(principale);
        QVERIFY2(Dialogues::Test::vus().empty(), qPrintable(Dialogues::Test::textesVus().join("/")));

        QString message;
        QCOMPARE(Module1::NombreChamps(QStringLiteral("RHS"), p.base, &message), 50);
        const Base::Connexion c(p.base);
        QCOMPARE(c.valeur(QStringLiteral("SELECT Diag6 || '|' || Diag20 || '|' || TypeActiv FROM RHS")).toString(),
                 QStringLiteral("        |        |2"));
        QCOMPARE(c.valeur(QStringLiteral("SELECT NumAdminSejour FROM SEJOUR")).toString(),
                 QStringLiteral("                1234"));
        QVERIFY(c.valeur(QStringLiteral("SELECT count(Opt1) FROM SEJOUR")).isValid());
        QVERIFY(c.valeur(QStringLiteral("SELECT count(Opt2) FROM MVT")).isValid());
    }

    // A settings file that cannot take the recoding flag: the first start recodes and the database records it, so
    // the next start does not recode again, and chained pairs never carry an act two steps over two starts.
    void recodage_sans_indicateur_inscriptible()
    {
        const Programme p;
        {
            const Base::Connexion cat(p.cim);
            cat.executer(QStringLiteral("INSERT INTO Recod VALUES ('AAAA0010', 'BBBB0010'), ('BBBB0010', 'CCCC0010')"));
            const Base::Connexion c(p.base);
            c.executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Catalogue, Actes) VALUES "
                                      "('      1X', '012004', 1, 'AAAA0010'), ('      1X', '022004', 1, '')"));
        }
        QVERIFY(QFile::setPermissions(p.ini, QFileDevice::ReadOwner));
        const QByteArray iniAvant = OutilsTest::lireOctets(p.ini);
        for (int demarrage = 1; demarrage <= 2; ++demarrage) {
            Dialogues::Test::effacer();
            Module1::Lancement l;
            l.connexion = [] { return qint16(1); };
            QVERIFY(Module1::Demarrer(l));
            QVERIFY2(Dialogues::Test::vus().empty(), qPrintable(Dialogues::Test::textesVus().join("/")));
            const Base::Connexion c(p.base);
            QCOMPARE(c.valeur(QStringLiteral("SELECT group_concat(Actes || '/' || Catalogue, ' ') FROM "
                                             "(SELECT Actes, Catalogue FROM RHS ORDER BY IdRhs)"))
                         .toString(),
                     QStringLiteral("BBBB0010/2 /2"));
        }
        QCOMPARE(OutilsTest::lireOctets(p.ini), iniAvant);
        QFile::setPermissions(p.ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A main database that is not an SQLite file ends the start by name and stays as it was.
    void base_non_sqlite_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::newRow("fichier_vide") << QByteArray();
        QTest::newRow("autre_contenu") << QByteArray("Standard Jet DB\0\0\0", 18);
    }
    void base_non_sqlite()
    {
        QFETCH(QByteArray, contenu);
        const Programme p;
        const QString autre = p.dossier.filePath(QStringLiteral("Bd/Vide.mdb"));
        QVERIFY(OutilsTest::ecrireOctets(autre, contenu));
        p.ecrire("Fichiers", "Base", autre);
        Module1::Lancement l;
        l.connexion = [] { return qint16(1); };
        QVERIFY(!Module1::Demarrer(l));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        const QString texte = Dialogues::Test::vus().front().texte;
        QVERIFY2(texte.contains(QStringLiteral("durant le lancement\n")) && texte.contains(autre), qPrintable(texte));
        QCOMPARE(OutilsTest::lireOctets(autre), contenu);
        QCOMPARE(QDir(p.dossier.filePath(QStringLiteral("Bd"))).entryList({QStringLiteral("Vide.mdb*")}),
                 QStringList{QStringLiteral("Vide.mdb")});
    }

    // The main database of an older layout on a disk without room (the program folder elsewhere), with a few pages
    // left or none: one message, which gives the cause, whether the start ends or the main window opens; not a
    // message for each upgrade that follows.
    void base_sur_disque_plein_data()
    {
        QTest::addColumn<int>("reserve");
        QTest::newRow("aucune_place") << 0;
        QTest::newRow("8_pages") << 32;
        QTest::newRow("12_pages") << 48;
    }
    void base_sur_disque_plein()
    {
        QFETCH(int, reserve);
        const Programme p(Programme::Disposition::Ancienne);
        const QString dossier = p.dossier.filePath(QStringLiteral("plein"));
        const DisquePlein disque(dossier, 1024);
        if (!disque.disponible())
            QSKIP("No memory file system can be mounted here.");
        const QString base = dossier + QStringLiteral("/Bdio.mdb");
        QVERIFY(QFile::copy(p.base, base));
        p.ecrire("Fichiers", "Base", base);
        p.ecrire("MAJ", "Recod", QStringLiteral("1"));
        const QString place = dossier + QStringLiteral("/place");
        QVERIFY(OutilsTest::ecrireOctets(place, QByteArray(reserve * 1024, 'x')));
        QVERIFY(disque.remplir());
        QVERIFY(QFile::remove(place));
        Module1::Lancement l;
        l.connexion = [] { return qint16(1); };
        (void)Module1::Demarrer(l);
        const QStringList vus = Dialogues::Test::textesVus();
        QVERIFY2(vus.size() == 1 && vus[0].contains(QStringLiteral("Plus de place sur le disque.")),
                 qPrintable(vus.join(QStringLiteral(" / "))));
    }

    // A lock that cannot be created for another reason than a running instance ends the start with a
    // message, before the login.
    void verrou_impossible()
    {
        const Programme p;
        const QString absent = p.dossier.filePath(QStringLiteral("absent"));
        Environnement::definirDossierProgramme(absent);
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)Module1::VerrouInstance());
        // Should the start go on to the login, the login is given up, so the test cannot hang.
        QTimer::singleShot(5000, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        QCOMPARE(Module1::Main(), 1);
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QVERIFY2(Dialogues::Test::vus().front().texte.contains(absent + QStringLiteral("/Vantor.lck")),
                 qPrintable(Dialogues::Test::vus().front().texte));
        QVERIFY(!QFileInfo::exists(absent));
        Environnement::definirDossierProgramme(p.dossier.path());
    }

    // A disk without room for the lock (a full disk, a limit on the size of files) ends the start telling so, not
    // that the folder cannot be written; nothing is left beside the lock's place.
    void verrou_sans_place_data()
    {
        QTest::addColumn<bool>("disquePlein"); // otherwise a limit of the size of files, of 0
        QTest::addColumn<QString>("cause");
        QTest::newRow("limite_de_taille") << false << "fichier trop volumineux pour le disque ou pour la limite fixée";
        QTest::newRow("disque_plein") << true << "plus de place sur le disque";
    }
    void verrou_sans_place()
    {
        QFETCH(bool, disquePlein);
        QFETCH(QString, cause);
        const Programme p;
        QString dossier = p.dossier.path();
        std::unique_ptr<DisquePlein> disque;
        if (disquePlein) {
            dossier = p.dossier.filePath(QStringLiteral("plein"));
            disque = std::make_unique<DisquePlein>(dossier);
            if (!disque->disponible())
                QSKIP("No memory file system can be mounted here.");
            QVERIFY(disque->remplir());
            Environnement::definirDossierProgramme(dossier);
        }
        QString message;
        {
            std::optional<LimiteTaille> limite;
            if (!disquePlein)
                QVERIFY(limite.emplace(0).posee());
            try {
                (void)Module1::VerrouInstance();
            } catch (const Erreur& e) {
                message = e.description();
            }
        }
        Environnement::definirDossierProgramme(p.dossier.path());
        QCOMPARE(message, QStringLiteral("Le verrou %1/Vantor.lck ne peut pas être créé : %2. Le logiciel ne peut pas "
                                         "démarrer.")
                              .arg(dossier, cause));
        QCOMPARE(QDir(dossier).entryList({QStringLiteral("Vantor.lck*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void instance_unique()
    {
        const Programme p;
        {
            const auto premier = Module1::VerrouInstance();
            QVERIFY(premier);
            QVERIFY(!Module1::VerrouInstance());
        }
        QVERIFY(Module1::VerrouInstance());

        // A lock left by a process that has ended does not block the next start.
        QProcess fini;
        fini.start(QStringLiteral("true"));
        QVERIFY(fini.waitForStarted());
        const qint64 pid = fini.processId();
        QVERIFY(fini.waitForFinished());
        QFile reste(p.dossier.filePath(QStringLiteral("Vantor.lck")));
        QVERIFY(reste.open(QIODevice::WriteOnly));
        reste.write(QByteArray::number(pid) + "\nvantor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        reste.close();
        QVERIFY(Module1::VerrouInstance());
    }

    // A lock file made but never written (a crash or a power cut in between) names no process: the next start
    // takes it over, unless a running instance holds the file.
    void verrou_vide()
    {
        const Programme p;
        const QString chemin = p.dossier.filePath(QStringLiteral("Vantor.lck"));
        QVERIFY(OutilsTest::ecrireOctets(chemin, QByteArray()));
        {
            const int tenu = ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(tenu >= 0);
            QCOMPARE(::flock(tenu, LOCK_EX | LOCK_NB), 0);
            QVERIFY(!Module1::VerrouInstance());
            ::close(tenu);
        }
        const auto verrou = Module1::VerrouInstance();
        QVERIFY(verrou);
        QVERIFY(!Module1::VerrouInstance());
        qint64 processus = 0;
        QString hote;
        QString programme;
        QVERIFY(verrou->getLockInfo(&processus, &hote, &programme));
        QCOMPARE(processus, QCoreApplication::applicationPid());
    }

    // What a run stopped midway left beside the program's files goes at the next start: the users file's work
    // copy (it holds the hashes), the journal files of a database that no connection uses, and a set of exported
    // files renamed halfway, put back as it was, and told.
    void restes_d_un_arret()
    {
        const Programme p;
        const QString copie = p.chemin(QStringLiteral("Vantor.psw$$"));
        QVERIFY(OutilsTest::ecrireOctets(copie, "097098099\r\n$argon2id$v=19$m=65536,t=2,p=1$x$y\r\n"));
        const QString a = p.chemin(QStringLiteral("Export.txt"));
        const QString b = p.chemin(QStringLiteral("Export_PatSej.txt"));
        QVERIFY(OutilsTest::ecrireOctets(a, "ancien a"));
        QVERIFY(OutilsTest::ecrireOctets(b, "ancien b"));
        struct Arret
        {
        };
        // Stopped once the first file is in place.
        LotFichiers::definirTemoin([](int etape) {
            if (etape == 4)
                throw Arret();
        });
        {
            LotFichiers lot(p.racine());
            QVERIFY(lot.fichier(a).ecrire("nouveau a"));
            QVERIFY(lot.fichier(b).ecrire("nouveau b"));
            QVERIFY_THROWS_EXCEPTION(Arret, (void)lot.placer());
        }
        LotFichiers::definirTemoin({});
        QCOMPARE(OutilsTest::lireOctets(a), QByteArray("nouveau a"));
        // The catalogue's journal files, as a run on a full disk (a file size limit here) leaves them.
        {
            const LimiteTaille limite(4096);
            QVERIFY(limite.posee());
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(p.cim).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            QVERIFY(sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK);
            sqlite3_close(db);
        }
        QVERIFY(QFileInfo::exists(p.cim + QStringLiteral("-shm")));
        Avis::effacer();

        Groupage::Interlocuteur interlocuteur;
        Module1::RangerApresArret(interlocuteur);

        QVERIFY(!QFileInfo::exists(copie));
        QVERIFY(!QFileInfo::exists(p.cim + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(p.cim + QStringLiteral("-shm")));
        QCOMPARE(OutilsTest::lireOctets(a), QByteArray("ancien a"));
        QCOMPARE(OutilsTest::lireOctets(b), QByteArray("ancien b"));
        QCOMPARE(Avis::vus().size(), size_t(1));
        QCOMPARE(Avis::vus()[0].texte, QStringLiteral("L'écriture interrompue des fichiers %1 et %2 a été annulée : "
                                                      "ils sont revenus à leur état précédent.")
                                           .arg(a, b));
        // Neither the older files' second names, nor the journal, nor any work file.
        const QStringList noms = QDir(p.racine()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(noms.filter(QRegularExpression(QStringLiteral("^\\.|^Lot-|\\$\\$$"))), QStringList());
    }

    // The work files that a stop left go at the next start when the register holds them and their writer is gone,
    // wherever they are; a hidden file of the same shape that the register does not hold (a user's copy, a file
    // another program writes without a lock) stays, and so does a name whose writer still lives.
    void travaux_d_un_arret()
    {
        const Programme p;
        QVERIFY(QDir().mkpath(p.temp()) && QDir().mkpath(p.chemin(QStringLiteral("Export"))));
        const QStringList restes = {p.chemin(QStringLiteral(".Vantor.psw~abcd1234")),
                                    p.temp() + QStringLiteral("/.$Rhs.grp~0a1b2c3d"),
                                    p.chemin(QStringLiteral("Export/.per.txt~zz99yy88"))};
        const QString vivant = p.chemin(QStringLiteral(".Export.txt~tenu0000"));
        const QStringList autres = {p.chemin(QStringLiteral(".Vantor.ini~sauvegar")),
                                    p.chemin(QStringLiteral("Export/.per.txt~sauvegar")),
                                    p.temp() + QStringLiteral("/.$Rhs.grp~9z8y7x6w"), vivant};
        for (const QString& f : restes + autres)
            QVERIFY(OutilsTest::ecrireOctets(f, "x"));
        int n = 0;
        for (const QString& f : restes + QStringList{vivant}) {
            const QString entree = p.chemin(QStringLiteral("Travail-entree%1.reg").arg(n++, 2, 10, QLatin1Char('0')));
            QVERIFY(OutilsTest::ecrireOctets(entree, RegistreTravail::ecrireEntree(QFile::encodeName(f))));
        }
        const int tenu =
            ::open(QFile::encodeName(p.chemin(QStringLiteral("Travail-entree03.reg"))).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(tenu >= 0);
        QCOMPARE(::flock(tenu, LOCK_EX | LOCK_NB), 0);
        Avis::effacer();

        Groupage::Interlocuteur interlocuteur;
        Module1::RangerApresArret(interlocuteur);
        ::close(tenu);

        for (const QString& f : restes)
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
        for (const QString& f : autres)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(QDir(p.racine()).entryList({QStringLiteral("Travail-*")}, QDir::Files),
                 QStringList{QStringLiteral("Travail-entree03.reg")});
        QVERIFY(Avis::vus().empty());
    }

    // A journal that names the main database as a file of its set (by its very bytes, as a program folder restored
    // from a backup may hold) is refused and the database left as it is: with the settings, without them (the
    // program folder's default place), and through a folder whose name is no text.
    void journal_nommant_la_base_data()
    {
        QTest::addColumn<QByteArray>("commeEcrit");
        QTest::addColumn<bool>("sansReglages");
        QTest::newRow("base") << QByteArray("Bd/Bdio.mdb") << false;
        QTest::newRow("sans_reglages") << QByteArray("Bd/Bdio.mdb") << true;
        QTest::newRow("dossier_pas_en_texte") << QByteArray("\xe9t\xe9/Bdio.mdb") << false;
    }
    void journal_nommant_la_base()
    {
        QFETCH(QByteArray, commeEcrit);
        QFETCH(bool, sansReglages);
        const Programme p;
        const QByteArray racine = QFile::encodeName(p.racine()) + '/';
        const OutilsTest::Lien pasEnTexte(racine + "Bd", racine + "\xe9t\xe9");
        QVERIFY(pasEnTexte.fait());
        const QString journal = p.chemin(QStringLiteral("Lot-restaure.jnl"));
        QVERIFY(
            OutilsTest::ecrireOctets(journal, JournalForge::nommant(racine + commeEcrit, QFile::encodeName(p.base))));
        if (sansReglages)
            QVERIFY(QFile::remove(p.ini));
        const QByteArray octetsBase = OutilsTest::lireOctets(p.base);
        Avis::effacer();

        Groupage::Interlocuteur interlocuteur;
        Module1::RangerApresArret(interlocuteur);

        QCOMPARE(OutilsTest::lireOctets(p.base), octetsBase);
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(Avis::vus().size(), size_t(1));
        QVERIFY2(Avis::vus()[0].texte.startsWith(QStringLiteral("Le journal %1 nomme ").arg(journal)) &&
                     Avis::vus()[0].texte.contains(QStringLiteral("Il a été refusé, aucun fichier n'a été touché")),
                 qPrintable(Avis::vus()[0].texte));
    }

    void creer_dossiers()
    {
        const Programme p;
        const QString sansParent = p.dossier.filePath(QStringLiteral("absent/Temp"));
        p.ecrire("Fichiers", "Temp", sansParent);
        p.ecrire("Fichiers", "Export", p.dossier.filePath(QStringLiteral("Export")));
        p.ecrire("Fichiers", "Sauver", p.dossier.filePath(QStringLiteral("Sauver")));

        Module1::CreerDossiers();

        QCOMPARE(
            Dialogues::Test::textesVus(),
            QStringList{
                QStringLiteral("Création impossible de (%1).\nCause : Le chemin n'existe pas/plus.").arg(sansParent)});
        QVERIFY(!QDir(sansParent).exists());
        QVERIFY(QDir(p.dossier.filePath(QStringLiteral("Export"))).exists());
        QVERIFY(QDir(p.dossier.filePath(QStringLiteral("Sauver"))).exists());
    }
};

QTEST_MAIN(TestModule1Main)
#include "tst_Module1Main.moc"
