// Real crashes: each operation runs in a child process of the test, started as the program starts (its instance
// lock taken), and is killed (SIGKILL, with the grouping program it may be running) at moments spread over its run;
// the period export's renames are also killed at each of their steps in turn. After each kill, once the next start
// has put right what the run left: the main database is whole and holds exactly what it held before or what a full
// run leaves, every output file is the older one or the whole new one, the files of a set agree, nothing else is
// left beside them, and the next start takes the instance lock over. The renames are also stopped with a second
// workstation writing the same set into the same folder before the next start, with the folder standing empty at the
// next start (a share not yet mounted), with its files on other inode numbers (a disk mounted again), and with its
// files deleted (the start asks, the export waits until the set is given up); and on a stand-in disk without second
// names nor a rename that refuses to replace, a set is stopped while its journal takes its name and a first start
// before its users file's rename. A journal restored with a program folder that names the main database is refused, the
// database untouched.
//
//   tst_Plantages                   a few kills per operation, a few seconds in all
//   tst_Plantages --secondes <n>    kills at random moments for about n seconds per operation (scripts/plantages.sh)
#include "Administrer.h"
#include "Base.h"
#include "Class1.h"
#include "Environnement.h"
#include "ExportPeriode.h"
#include "Fabrique.h"
#include "FauxGroupeur.h"
#include "FeuilleSansFenetre.h"
#include "FormatsRHS.h"
#include "Generateur.h"
#include "Ini.h"
#include "JournalForge.h"
#include "LotFichiers.h"
#include "Module1Main.h"
#include "OutilsTest.h"
#include "Reglages.h"
#include "Schema.h"
#include "SejourNeuf.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Summaries of the generated main database: the import reads as many lines.
constexpr int kResumes = 3000;
// Kills per operation in the short run.
constexpr int kCoups = 6;

const QString kEnvoi = QStringLiteral("envoi.txt");
const QString kExport = QStringLiteral("Export.txt");
const QStringList kPeriode = {QStringLiteral("Periode.txt"), QStringLiteral("Periode_HospPmsi.txt"),
                              QStringLiteral("Periode_PatSej.txt")};
// The folder the period export writes into, when not the program folder.
const char* const kSortie = "VANTOR_TEST_SORTIE";
// Set: the period export gives up a set of an earlier run that it is asked about.
const char* const kAbandon = "VANTOR_TEST_ABANDON";
// The work tables of the imports and exports, whose contents nothing promises.
const QStringList kTravail = {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3")};

// The operations, as the child runs them: name, and the output files of the program folder that they replace.
struct Operation
{
    const char* nom;
    QStringList sorties;
    // The outputs form one set: all older ones or all new ones.
    bool ensemble = false;
    // Killed at each step of the set's renames in turn rather than at moments of the run.
    bool parEtapes = false;
};

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> o = {
        {"import", {}}, {"export", {kExport}}, {"periode", kPeriode, true}, {"renommages", kPeriode, true, true},
        {"saisie", {}},
    };
    return o;
}

// ---- The child: one operation on a program folder, as the program runs it. ----

using Feuille = FeuilleSansFenetre<SansDiagnostics>;

void pret()
{
    std::fputs("pret\n", stdout);
    std::fflush(stdout);
}

// Stopped for good at that step of a set's renames, once the test knows it.
void arreterA(int etape)
{
    LotFichiers::definirTemoin([etape](int e) {
        if (e != etape)
            return;
        std::fputs("arret\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
}

int enfant(const QString& operation, const QString& dossier)
{
    Environnement::definirDossierProgramme(dossier);
    Environnement::definirMaintenant([] { return QDateTime(QDate(2010, 6, 7), QTime(10, 0)); });
    const auto verrou = Module1::VerrouInstance();
    if (!verrou) {
        std::fputs("Instance déjà lancé\n", stderr);
        return 3;
    }
    const QString chaine = Reglages::connexionBase();
    InterlocuteurTest i;
    if (operation == QLatin1String("import")) {
        i.reponses.push_back(Groupage::Interlocuteur::Reponse::Non);
        Class1 service(i);
        service.ConnAdo(chaine);
        pret();
        service.Importer(kEnvoi, dossier, i);
        // A run killed after its commit leaves every week stored: the next one says it left every line out.
        if (i.messages.empty() || !i.messages.back().texte.startsWith(QStringLiteral("Importation terminée.")))
            throw Erreur(i.textes().join(QLatin1Char('/')));
    } else if (operation == QLatin1String("export")) {
        Class1 service(i);
        service.ConnAdo(chaine);
        qint32 n = 0;
        ExportRHS::NonExportes laisses;
        pret();
        service.Exporter(kExport, dossier, n, {}, {}, 4, 0, laisses);
    } else if (operation == QLatin1String("periode") || operation == QLatin1String("renommages")) {
        const ExportPeriode e(chaine);
        if (qEnvironmentVariableIsSet(kAbandon))
            i.reponses.push_back(Groupage::Interlocuteur::Reponse::Oui);
        // Another folder than the program's when the test names one (a folder shared with another workstation).
        const QString sortie = qEnvironmentVariableIsSet(kSortie) ? qEnvironmentVariable(kSortie) : dossier;
        pret();
        (void)e.ExporterAvecCompagnons(kPeriode.front(), sortie, {QStringLiteral("199001"), QStringLiteral("209952")},
                                       0, {true, ExportPeriode::ColonneHospPmsi::NumAdminSejour, true}, i);
    } else if (operation == QLatin1String("premier")) {
        pret();
        QString erreur;
        if (Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("mdp"), &erreur) != 1)
            throw Erreur(erreur);
    } else {
        QString patient;
        QString idSejour;
        {
            const Base::Connexion c(Reglages::cheminBase(), Base::Acces::Lecture);
            patient = c.valeur(QStringLiteral("SELECT IdPat FROM PATIENT ORDER BY IdPat LIMIT 1")).toString();
            idSejour = QString::number(
                           c.valeur(QStringLiteral("SELECT max(CAST(IdSejour AS INTEGER)) FROM SEJOUR")).toInt() + 1)
                           .rightJustified(7, u' ');
        }
        std::vector<std::unique_ptr<Feuille>> feuilles;
        Fabrique<FenetreResume>::installer([&] {
            feuilles.push_back(std::make_unique<Feuille>(i));
            return feuilles.back().get();
        });
        const TableauSM t = nouveauSejour(idSejour, QStringLiteral("PLANT"));
        Class1 service(i);
        service.Connx(chaine);
        service.ConnAdo(chaine);
        service.DeclarSM(t);
        service.Ajouter(patient, t[IndexSM::IdMvt], {}, 1, 1);
        if (feuilles.empty())
            throw Erreur(QStringLiteral("la feuille de saisie ne s'est pas ouverte"));
        FicheResume& f = feuilles.back()->fiche;
        f.ecran().texteLundi = f.ecran().lundis.value(0);
        (void)f.cboLundi_Valider();
        f.ecran().Code = {QStringLiteral("Z501"), QStringLiteral("I639"), QStringLiteral("I10")};
        f.ecran().Dependance = {"2", "2", "3", "3", "2", "2"};
        f.ecran().Tmp[0] = QStringLiteral("30");
        pret();
        f.Enregistrer();
        if (f.enregistre() != 1)
            throw Erreur(QStringLiteral("résumé non enregistré : ") + i.textes().join(QLatin1Char('/')));
    }
    std::fputs("fini\n", stdout);
    std::fflush(stdout);
    return 0;
}

// ---- The test. ----

double g_secondes = 0;

void copierDossier(const QString& source, const QString& cible)
{
    QVERIFY(QDir().mkpath(cible));
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString relatif = QDir(source).relativeFilePath(chemin);
        if (it.fileInfo().isDir())
            QVERIFY(QDir().mkpath(QDir(cible).filePath(relatif)));
        // The grouping program is only run: a second name of the same file does, in the copy's own folder.
        else if (!chemin.endsWith(QLatin1String(".exe")) ||
                 ::link(QFile::encodeName(chemin).constData(),
                        QFile::encodeName(QDir(cible).filePath(relatif)).constData()) != 0)
            QVERIFY(QFile::copy(chemin, QDir(cible).filePath(relatif)));
    }
    // The copy's settings name its own databases, work and grouping folders, not the source's.
    const QString ini = QDir(cible).filePath(QStringLiteral("Vantor.ini"));
    QByteArray reglages = OutilsTest::lireOctets(ini);
    reglages.replace(QFile::encodeName(source) + '/', QFile::encodeName(cible) + '/');
    QVERIFY(OutilsTest::ecrireOctets(ini, reglages));
}

QString baseDe(const QString& dossier)
{
    return QDir(dossier).filePath(QStringLiteral("Bd/Bdio.mdb"));
}

// True when the main database of the folder holds what the reference database holds: the same schema, and row for
// row, rowids included, the same rows; the work tables are left out. Compared by the engine, in one pass.
bool memeContenu(const Base::Connexion& c, const QString& reference)
{
    c.executer(QStringLiteral("ATTACH DATABASE ? AS ref"), {reference});
    const QString travail = QStringLiteral("'") + kTravail.join(QStringLiteral("', '")).toLower() + QStringLiteral("'");
    const QString objets = QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master WHERE "
                                          "lower(tbl_name) NOT IN (%2)");
    const auto vide = [&c](const QString& a, const QString& b) {
        return c.valeur(QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2)").arg(a, b)).toInt() == 0 &&
               c.valeur(QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2)").arg(b, a)).toInt() == 0;
    };
    bool meme = vide(objets.arg(QStringLiteral("main"), travail), objets.arg(QStringLiteral("ref"), travail));
    QStringList tables;
    {
        // A virtual table's rows are those of its own tables, compared as the others are.
        QSqlQuery q = c.executer(objets.arg(QStringLiteral("main"), travail) +
                                 QStringLiteral(" AND type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL TABLE%'"));
        while (q.next()) {
            const bool sansRowid = q.value(3).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
            tables << (sansRowid ? QStringLiteral("* FROM %1.") : QStringLiteral("rowid, * FROM %1.")) +
                          Base::identifiant(q.value(1).toString());
        }
    }
    for (const QString& t : std::as_const(tables))
        meme = meme && vide(QStringLiteral("SELECT ") + t.arg(QStringLiteral("main")),
                            QStringLiteral("SELECT ") + t.arg(QStringLiteral("ref")));
    c.executer(QStringLiteral("DETACH DATABASE ref"));
    return meme;
}

// What a program folder holds beside its database that a crash must not break: the output files and the names of
// the files beside them (the folder itself and Bd/), the program folder's path written "<P>".
struct Etat
{
    QMap<QString, QByteArray> fichiers;
    QStringList noms;
};

Etat etat(const QString& dossier, const Operation& op)
{
    Etat e;
    for (const QString& nom : op.sorties + QStringList{QStringLiteral("Vantor.ini")}) {
        const QString f = QDir(dossier).filePath(nom);
        e.fichiers.insert(nom, QFileInfo::exists(f)
                                   ? OutilsTest::lireOctets(f).replace(QFile::encodeName(dossier), "<P>")
                                   : QByteArray("<absent>"));
    }
    for (const QString& sous : {QStringLiteral("."), QStringLiteral("Bd")}) {
        for (const QString& nom : QDir(QDir(dossier).filePath(sous)).entryList(QDir::Files | QDir::Hidden)) {
            // The lock and the database's own journal are the engine's and the start's.
            if (nom == QLatin1String("Vantor.lck") || nom.endsWith(QLatin1String("-wal")) ||
                nom.endsWith(QLatin1String("-shm")) || nom.endsWith(QLatin1String("-journal")))
                continue;
            e.noms << sous + QLatin1Char('/') + nom;
        }
    }
    return e;
}

// The child on a copy of the operation's folder; killed after the delay (milliseconds from the start of the
// operation), or left to its end when there is none. Its duration from the start of the operation.
struct Course
{
    bool finie = false;
    qint64 duree = 0;
    QString sortie;
};

// With a step, the child is killed once it has stopped at that step of its renames (it ends by itself when it has
// fewer).
// With arretDisque, the stand-in disk stops it at its rename (environnement preloads it).
Course courir(const QString& dossier, const char* operation, std::optional<qint64> delai,
              std::optional<int> etape = std::nullopt, bool arretDisque = false, const QStringList& environnement = {})
{
    Course c;
    QProcess p;
    if (!environnement.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : environnement)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
    }
    // Its own process group, so that the kill takes the grouping program it runs with it, as a power cut would.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    QStringList arguments{QStringLiteral("--enfant"), QLatin1String(operation), dossier};
    if (etape)
        arguments << QString::number(*etape);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForStarted())
        return c;
    QElapsedTimer t;
    while (!p.canReadLine() && p.state() == QProcess::Running)
        p.waitForReadyRead(100);
    t.start();
    QByteArray lu;
    if (etape || arretDisque) {
        while (!lu.contains("arret\n") && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            lu += p.readAllStandardOutput();
        }
        if (p.state() == QProcess::Running)
            ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);
    } else if (delai) {
        while (t.elapsed() < *delai && p.state() == QProcess::Running)
            QThread::usleep(200);
        if (p.state() == QProcess::Running)
            ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);
    }
    const auto groupe = static_cast<pid_t>(p.processId());
    p.waitForFinished(-1);
    c.duree = t.elapsed();
    // The processes of its group that the child left (a fork about to run the grouping program shares the lock's
    // open file until it has died) came back to the test: it waits for their end, as the next start would find it.
    while (::waitpid(-groupe, nullptr, 0) > 0) {
    }
    c.sortie = QString::fromUtf8(lu + p.readAllStandardOutput() + p.readAllStandardError());
    c.finie = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && c.sortie.contains(QLatin1String("fini"));
    if ((delai || etape || arretDisque) && p.exitStatus() == QProcess::NormalExit && !c.finie)
        c.sortie.prepend(QStringLiteral("échec sans panne : "));
    return c;
}

} // namespace

class TestPlantages : public QObject
{
    Q_OBJECT

    // In memory when the system offers it: each kill starts from a fresh copy of the program folder.
    QTemporaryDir m_racine{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/tst_Plantages-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/tst_Plantages-XXXXXX")};
    QString m_modele;

    QString dossierDe(const QString& nom) const { return m_racine.filePath(nom); }

    // The names of a folder, hidden ones included, with their bytes.
    static QMap<QString, QByteArray> fichiersDe(const QString& dossier)
    {
        QMap<QString, QByteArray> f;
        for (const QFileInfo& i : QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden))
            f.insert(i.fileName(), OutilsTest::lireOctets(i.filePath()));
        return f;
    }

    // A copy of the period export's program folder whose outputs, the older ones, are in a folder of their own.
    QString sortieA(const QString& dossier, const QMap<QString, QByteArray>& anciens)
    {
        copierDossier(dossierDe(QStringLiteral("periode")), dossier);
        const QString sortie = dossier + QStringLiteral("/Sorties");
        QDir().mkpath(sortie);
        for (auto it = anciens.cbegin(); it != anciens.cend(); ++it) {
            QFile::remove(QDir(dossier).filePath(it.key()));
            if (!OutilsTest::ecrireOctets(QDir(sortie).filePath(it.key()), it.value()))
                return {};
        }
        return sortie;
    }

    // The period export's outputs as a whole run writes them into an empty folder, from that program folder.
    QMap<QString, QByteArray> sortiesDe(const QString& programme, const QString& nom)
    {
        const QString dossier = dossierDe(nom);
        copierDossier(programme, dossier);
        const QString sortie = dossier + QStringLiteral("/Sorties");
        if (!QDir().mkpath(sortie))
            return {};
        if (!courir(dossier, "periode", std::nullopt, std::nullopt, false,
                    {QLatin1String(kSortie) + QLatin1Char('=') + sortie})
                 .finie)
            return {};
        return fichiersDe(sortie);
    }

    // The next start of the program folder, as the program runs it before its login: what it said and asked, the
    // questions answered in turn (then "no").
    static QStringList demarrer(const QString& dossier, std::deque<Groupage::Interlocuteur::Reponse> reponses = {})
    {
        Environnement::definirDossierProgramme(dossier);
        InterlocuteurTest i;
        i.reponses = std::move(reponses);
        {
            const auto verrou = Module1::VerrouInstance();
            if (verrou)
                Module1::RangerApresArret(i);
        }
        Environnement::definirDossierProgramme({});
        QStringList textes = i.textes();
        for (const InterlocuteurTest::Question& q : i.questions)
            textes << q.texte;
        return textes;
    }

    static QStringList surDisqueSansLiens(const char* arret)
    {
        return {QStringLiteral("LD_PRELOAD=" VANTOR_SANS_LIENS), QStringLiteral("VANTOR_SANS_RENOMMAGE_EXCLUSIF=1"),
                QStringLiteral("VANTOR_ARRET_AVANT_RENOMMAGE=") + QLatin1String(arret),
                QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") +
                    QStringLiteral(":verify_asan_link_order=0")};
    }

private Q_SLOTS:
    // One program folder, as the build makes it, with a generated main database.
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        m_modele = dossierDe(QStringLiteral("modele"));
        const QDir d(m_modele);
        QVERIFY(d.mkpath(QStringLiteral("Bd")));
        QVERIFY(d.mkpath(QStringLiteral("Temp")));
        Environnement::definirDossierProgramme(m_modele);
        const QString ini = Environnement::fichierIni();
        const auto ecrire = [&ini](const char* section, const char* cle, const QString& valeur) {
            QVERIFY(Module6::EcrireIni(ini, QLatin1String(section), QLatin1String(cle), valeur));
        };
        for (const char* fonction : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QString cible = d.filePath(QStringLiteral("Groupage/") + QLatin1String(fonction));
            QVERIFY(d.mkpath(cible));
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(fonction));
            for (const QString& f : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(f), cible + u'/' + f));
        }
        ecrire("Fichiers", "Temp", d.filePath(QStringLiteral("Temp")));
        ecrire("Fichiers", "Tables", d.filePath(QStringLiteral("Groupage/Kz24")));
        ecrire("Fichiers", "Tables2007", d.filePath(QStringLiteral("Groupage/Kz34")));
        const QString cim = d.filePath(QStringLiteral("Bd/Cim.mde"));
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim));
        QVERIFY(QFile::setPermissions(cim, QFile::ReadOwner | QFile::WriteOwner));
        ecrire("Fichiers", "Cim", cim);
        const QString base = d.filePath(QStringLiteral("Bd/Bdio.mdb"));
        Schema::creerBaseCourante(base);
        ecrire("Fichiers", "Base", base);
        Generateur::Options o;
        o.rhsMax = kResumes;
        (void)Generateur::remplir(Base::chaineConnexion(base), o);
        {
            const Base::Connexion c(base, Base::Acces::Lecture);
            ecrire("Etablissement", "Finess", c.valeur(QStringLiteral("SELECT Finess FROM ETABLISSEMENT")).toString());
        }

        // Each operation's own folder: the older outputs, and for the import the file and a database that holds
        // its patients and stays only.
        for (const Operation& op : operations()) {
            const QString dossier = dossierDe(QLatin1String(op.nom));
            copierDossier(m_modele, dossier);
            for (const QString& sortie : op.sorties)
                QVERIFY(OutilsTest::ecrireOctets(QDir(dossier).filePath(sortie),
                                                 "ancien " + QFile::encodeName(sortie) + "\r\n"));
        }
        const QString import = dossierDe(QStringLiteral("import"));
        Environnement::definirDossierProgramme(import);
        {
            Groupage::Interlocuteur i;
            Class1 service(i);
            service.ConnAdo(Reglages::connexionBase());
            qint32 n = 0;
            ExportRHS::NonExportes laisses;
            service.Exporter(kEnvoi, import, n, {}, {}, 4, 0, laisses);
            QCOMPARE(n, kResumes);
            QCOMPARE(laisses.size(), std::size_t(0));
            const Base::Connexion c(Reglages::cheminBase());
            c.executer(QStringLiteral("DELETE FROM RHS"));
            c.executer(QStringLiteral("DELETE FROM MVT"));
        }
        Environnement::definirDossierProgramme({});
    }

    void plantage_data()
    {
        QTest::addColumn<int>("operation");
        for (int k = 0; k < int(operations().size()); ++k)
            QTest::newRow(operations()[k].nom) << k;
    }
    void plantage()
    {
        QFETCH(int, operation);
        const Operation& op = operations()[operation];
        const QString modele = dossierDe(QLatin1String(op.nom));
        const Etat avant = etat(modele, op);
        const QString baseAvant = baseDe(modele);

        // A full run: what the operation leaves, and how long it takes.
        const QString complet = dossierDe(QStringLiteral("complet_") + QLatin1String(op.nom));
        copierDossier(modele, complet);
        const Course entiere = courir(complet, op.nom, std::nullopt);
        QVERIFY2(entiere.finie, qPrintable(entiere.sortie));
        const Etat apres = etat(complet, op);
        const QString baseApres = baseDe(complet);
        {
            const Base::Connexion c(baseApres);
            QVERIFY(!memeContenu(c, baseAvant) || apres.fichiers != avant.fichiers);
        }

        QElapsedTimer temps;
        temps.start();
        int coups = 0;
        int interrompues = 0;
        int melangesAvantReprise = 0;
        for (;; ++coups) {
            qint64 delai = 0;
            if (op.parEtapes) {
                // Every step, however long the run.
            } else if (g_secondes > 0) {
                if (temps.elapsed() > g_secondes * 1000)
                    break;
                delai = QRandomGenerator::global()->bounded(entiere.duree + entiere.duree / 10 + 1);
            } else {
                if (coups == kCoups)
                    break;
                delai = entiere.duree * (2 * coups + 1) / (2 * kCoups);
            }
            const QString dossier = dossierDe(QStringLiteral("coup_%1_%2").arg(QLatin1String(op.nom)).arg(coups));
            copierDossier(modele, dossier);
            const Course c =
                op.parEtapes ? courir(dossier, op.nom, std::nullopt, coups) : courir(dossier, op.nom, delai);
            const QString ou = op.parEtapes
                                   ? QStringLiteral("étape %1 : %2").arg(coups).arg(c.sortie)
                                   : QStringLiteral("%1 ms sur %2 : %3").arg(delai).arg(entiere.duree).arg(c.sortie);
            QVERIFY2(!c.sortie.startsWith(QStringLiteral("échec")), qPrintable(ou));
            if (op.parEtapes && c.finie) {
                QVERIFY(QDir(dossier).removeRecursively());
                break;
            }
            interrompues += c.finie ? 0 : 1;
            if (op.ensemble) {
                const Etat brut = etat(dossier, op);
                bool anciens = true;
                bool nouveaux = true;
                for (const QString& s : op.sorties) {
                    anciens = anciens && brut.fichiers.value(s) == avant.fichiers.value(s);
                    nouveaux = nouveaux && brut.fichiers.value(s) == apres.fichiers.value(s);
                }
                melangesAvantReprise += !anciens && !nouveaux ? 1 : 0;
            }

            // The next start takes the lock over and puts right what the run left.
            Environnement::definirDossierProgramme(dossier);
            {
                const auto verrou = Module1::VerrouInstance();
                QVERIFY2(verrou, qPrintable(ou));
                Groupage::Interlocuteur interlocuteur;
                Module1::RangerApresArret(interlocuteur);
            }
            {
                const Base::Connexion b(baseDe(dossier));
                QCOMPARE(b.valeur(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
                QVERIFY2(memeContenu(b, baseAvant) || memeContenu(b, baseApres), qPrintable(ou));
            }
            const Etat e = etat(dossier, op);
            Environnement::definirDossierProgramme({});
            for (auto it = e.fichiers.cbegin(); it != e.fichiers.cend(); ++it)
                QVERIFY2(it.value() == avant.fichiers.value(it.key()) || it.value() == apres.fichiers.value(it.key()),
                         qPrintable(it.key() + QStringLiteral(" : ") + ou));
            // A set is never left mixed, and nothing a run was writing stays beside the program's files: the next
            // start takes the checked writer's work names away.
            if (op.ensemble) {
                bool anciens = true;
                bool nouveaux = true;
                for (const QString& s : op.sorties) {
                    anciens = anciens && e.fichiers.value(s) == avant.fichiers.value(s);
                    nouveaux = nouveaux && e.fichiers.value(s) == apres.fichiers.value(s);
                }
                QVERIFY2(anciens || nouveaux, qPrintable(ou));
            }
            for (const QString& nom : e.noms)
                QVERIFY2(avant.noms.contains(nom) || apres.noms.contains(nom),
                         qPrintable(nom + QStringLiteral(" : ") + ou));
            QVERIFY(QDir(dossier).removeRecursively());
        }
        // The steps did stop the set halfway.
        QVERIFY(!op.parEtapes || melangesAvantReprise > 0);
        // The kills must have hit the operations, not only their ends.
        QVERIFY2(interrompues > 0, qPrintable(QStringLiteral("%1 sur %2").arg(interrompues).arg(coups)));
        qInfo("%s : %d arrêts, %d en cours d'opération (%lld ms par opération entière)", op.nom, coups, interrompues,
              entiere.duree);
    }

    // What the next start puts right beyond the operations' own stops: a second workstation's whole set written
    // into the same folder after the stop, the folder standing empty for a share not yet mounted at the next start,
    // and, on a disk that gives neither second names nor a rename that refuses to replace (the stand-in disk), a
    // stop while the set's journal takes its name and a first start stopped before its users file's rename.
    void reprises_data()
    {
        QTest::addColumn<QString>("cas");
        for (const char* cas : {"poste_partage", "dossier_vide", "disque_remonte", "fichiers_supprimes", "journal_vide",
                                "premier_lancement", "journal_restaure"})
            QTest::newRow(cas) << QString::fromLatin1(cas);
    }
    void reprises()
    {
        QFETCH(QString, cas);
        const Operation& op = *std::find_if(operations().begin(), operations().end(),
                                            [](const Operation& o) { return qstrcmp(o.nom, "periode") == 0; });
        const QString modele = dossierDe(QLatin1String(op.nom));
        const Etat avant = etat(modele, op);
        QMap<QString, QByteArray> anciens;
        for (const QString& s : op.sorties)
            anciens.insert(s, avant.fichiers.value(s));
        const QMap<QString, QByteArray> nouveaux = sortiesDe(modele, QStringLiteral("reference_") + cas);
        QCOMPARE(nouveaux.size(), op.sorties.size());

        if (cas == QLatin1String("poste_partage")) {
            // The other workstation's database holds other summaries: its files are none of this one's.
            const QString posteB = dossierDe(QStringLiteral("poste_b"));
            copierDossier(modele, posteB);
            {
                const Base::Connexion c(baseDe(posteB));
                c.executer(QStringLiteral("DELETE FROM RHS WHERE IdRhs % 2 = 0"));
            }
            const QMap<QString, QByteArray> deB = sortiesDe(posteB, QStringLiteral("reference_b"));
            QVERIFY(deB != nouveaux && deB != anciens && deB.size() == op.sorties.size());
            int etape = 0;
            for (;; ++etape) {
                const QString dossier = dossierDe(QStringLiteral("partage_%1").arg(etape));
                copierDossier(modele, dossier);
                const Course a = courir(dossier, op.nom, std::nullopt, etape);
                QVERIFY2(!a.sortie.startsWith(QStringLiteral("échec")), qPrintable(a.sortie));
                if (a.finie)
                    break;
                const QString b = dossierDe(QStringLiteral("partage_b_%1").arg(etape));
                copierDossier(posteB, b);
                const Course entiereB = courir(b, op.nom, std::nullopt, std::nullopt, false,
                                               {QLatin1String(kSortie) + QLatin1Char('=') + dossier});
                QVERIFY2(entiereB.finie, qPrintable(entiereB.sortie));
                const QStringList dit = demarrer(dossier);
                const Etat e = etat(dossier, op);
                for (const QString& s : op.sorties)
                    QVERIFY2(e.fichiers.value(s) == deB.value(s),
                             qPrintable(s + QStringLiteral(" après l'étape %1").arg(etape)));
                // Neither the journal, nor a second name, nor a work file.
                QCOMPARE(e.noms, avant.noms);
                QVERIFY2(dit.size() == 1 && dit[0].contains(QStringLiteral("laissé tel quel")),
                         qPrintable(dit.join(u'/')));
            }
            QVERIFY(etape > 5);
        } else if (cas == QLatin1String("dossier_vide")) {
            int etape = 0;
            for (;; ++etape) {
                const QString dossier = dossierDe(QStringLiteral("vide_%1").arg(etape));
                copierDossier(modele, dossier);
                const QString sortie = dossier + QStringLiteral("/Sorties");
                QVERIFY(QDir().mkpath(sortie));
                for (const QString& s : op.sorties)
                    QVERIFY(QDir().rename(QDir(dossier).filePath(s), QDir(sortie).filePath(s)));
                const Course a = courir(dossier, op.nom, std::nullopt, etape, false,
                                        {QLatin1String(kSortie) + QLatin1Char('=') + sortie});
                QVERIFY2(!a.sortie.startsWith(QStringLiteral("échec")), qPrintable(a.sortie));
                if (a.finie)
                    break;
                const QMap<QString, QByteArray> arrete = fichiersDe(sortie);
                const QString monte = sortie + QStringLiteral("-monte");
                QVERIFY(QDir().rename(sortie, monte));
                QVERIFY(QDir().mkdir(sortie));
                QStringList dit = demarrer(dossier);
                QVERIFY2(dit.size() == 1 &&
                             dit[0].contains(QStringLiteral("Abandonner la reprise de cette écriture ?")),
                         qPrintable(dit.join(u'/')));
                QVERIFY(fichiersDe(sortie).isEmpty());
                QCOMPARE(QDir(dossier).entryList({QStringLiteral("Lot-*")}, QDir::Files).size(), qsizetype(1));

                QVERIFY(QDir().rmdir(sortie));
                QVERIFY(QDir().rename(monte, sortie));
                QCOMPARE(fichiersDe(sortie), arrete);
                dit = demarrer(dossier);
                QCOMPARE(dit.size(), qsizetype(1));
                const QMap<QString, QByteArray> repris = fichiersDe(sortie);
                QVERIFY2(repris == anciens || repris == nouveaux,
                         qPrintable(QStringLiteral("étape %1 : %2").arg(etape).arg(repris.keys().join(u' '))));
                QCOMPARE(QDir(dossier).entryList({QStringLiteral("Lot-*")}, QDir::Files), QStringList());
            }
            QVERIFY(etape > 5);
        } else if (cas == QLatin1String("disque_remonte")) {
            // The output folder's disk mounted again after the stop (FAT, a share without the server's inode
            // numbers): every file of it under another inode number, with its bytes and times.
            int etape = 0;
            for (;; ++etape) {
                const QString dossier = dossierDe(QStringLiteral("remonte_%1").arg(etape));
                const QString sortie = sortieA(dossier, anciens);
                const Course a = courir(dossier, op.nom, std::nullopt, etape, false,
                                        {QLatin1String(kSortie) + QLatin1Char('=') + sortie});
                QVERIFY2(!a.sortie.startsWith(QStringLiteral("échec")), qPrintable(a.sortie));
                if (a.finie)
                    break;
                for (const QString& nom : QDir(sortie).entryList(QDir::Files | QDir::Hidden))
                    QVERIFY(OutilsTest::copierAilleurs(QDir(sortie).filePath(nom)));
                const QStringList dit = demarrer(dossier);
                const QMap<QString, QByteArray> repris = fichiersDe(sortie);
                QVERIFY2(
                    dit.size() == 1 && (repris == anciens || repris == nouveaux),
                    qPrintable(
                        QStringLiteral("étape %1 : %2 / %3").arg(etape).arg(repris.keys().join(u' '), dit.join(u'/'))));
                QCOMPARE(QDir(dossier).entryList({QStringLiteral("Lot-*")}, QDir::Files), QStringList());
            }
            QVERIFY(etape > 5);
        } else if (cas == QLatin1String("fichiers_supprimes")) {
            // Every file of the output folder deleted after the stop, hidden names included: the start asks, and
            // asks again while the set waits; the period export to those names is refused meanwhile, and goes through
            // once the set is given up, at the start (stopped before the set was whole) or at the export itself
            // (stopped once it was).
            for (const int etape : {4, 10}) {
                const bool aLExport = etape == 10;
                const QString dossier = dossierDe(QStringLiteral("supprimes_%1").arg(etape));
                const QString sortie = sortieA(dossier, anciens);
                const QStringList vers = {QLatin1String(kSortie) + QLatin1Char('=') + sortie};
                const Course a = courir(dossier, op.nom, std::nullopt, etape, false, vers);
                QVERIFY2(!a.finie && !a.sortie.startsWith(QStringLiteral("échec")), qPrintable(a.sortie));
                QVERIFY(QDir(sortie).removeRecursively() && QDir().mkpath(sortie));
                for (int fois = 0; fois < 2; ++fois) {
                    const QStringList dit = demarrer(dossier);
                    QVERIFY2(dit.size() == 1 && dit[0].contains(QStringLiteral("n'est sous aucun de ses noms")) &&
                                 dit[0].contains(QStringLiteral("Abandonner la reprise de cette écriture ?")),
                             qPrintable(dit.join(u'/')));
                    QCOMPARE(QDir(dossier).entryList({QStringLiteral("Lot-*")}, QDir::Files).size(), qsizetype(1));
                }
                const Course refusee = courir(dossier, op.nom, std::nullopt, std::nullopt, false, vers);
                QVERIFY2(!refusee.finie && refusee.sortie.contains(QStringLiteral("répondez « Oui »")),
                         qPrintable(refusee.sortie));
                QVERIFY(fichiersDe(sortie).isEmpty());
                if (!aLExport) {
                    const QStringList dit = demarrer(dossier, {Groupage::Interlocuteur::Reponse::Oui});
                    QVERIFY2(dit.size() == 2 && dit[0].contains(QStringLiteral("a été abandonnée")),
                             qPrintable(dit.join(u'/')));
                }
                const Course ensuite =
                    courir(dossier, op.nom, std::nullopt, std::nullopt, false,
                           aLExport ? vers + QStringList{QLatin1String(kAbandon) + QStringLiteral("=1")} : vers);
                QVERIFY2(ensuite.finie, qPrintable(ensuite.sortie));
                QCOMPARE(fichiersDe(sortie), nouveaux);
                QCOMPARE(QDir(dossier).entryList({QStringLiteral("Lot-*")}, QDir::Files), QStringList());
            }
        } else if (cas == QLatin1String("journal_vide")) {
            const QString dossier = dossierDe(QStringLiteral("journal_vide"));
            copierDossier(modele, dossier);
            const Course a = courir(dossier, op.nom, std::nullopt, std::nullopt, true, surDisqueSansLiens(".jnl"));
            QVERIFY2(!a.finie && a.sortie.contains(QStringLiteral("arret")), qPrintable(a.sortie));
            const QStringList journaux = QDir(dossier).entryList({QStringLiteral("Lot-*.jnl")}, QDir::Files);
            QCOMPARE(journaux.size(), qsizetype(1));
            QCOMPARE(QFileInfo(QDir(dossier).filePath(journaux[0])).size(), qint64(0));
            // A set that never began: nothing to say, every older file as it was, nothing left beside them.
            QCOMPARE(demarrer(dossier), QStringList());
            const Etat e = etat(dossier, op);
            for (const QString& s : op.sorties)
                QCOMPARE(e.fichiers.value(s), anciens.value(s));
            QCOMPARE(e.noms, avant.noms);
            const Course ensuite = courir(dossier, op.nom, std::nullopt);
            QVERIFY2(ensuite.finie, qPrintable(ensuite.sortie));
            for (const QString& s : op.sorties)
                QCOMPARE(OutilsTest::lireOctets(QDir(dossier).filePath(s)), nouveaux.value(s));
        } else if (cas == QLatin1String("journal_restaure")) {
            // A program folder restored from a backup with a journal that names the main database as a file of its
            // set (as this very file, by its size and bytes): the start refuses it and touches nothing.
            const QString dossier = dossierDe(QStringLiteral("journal_restaure"));
            copierDossier(modele, dossier);
            const QString journal = QDir(dossier).filePath(QStringLiteral("Lot-restaure.jnl"));
            QVERIFY(OutilsTest::ecrireOctets(journal, JournalForge::nommant(baseDe(dossier), baseDe(dossier))));
            const QStringList dit = demarrer(dossier);
            QVERIFY2(dit.size() == 1 &&
                         dit[0].contains(QStringLiteral("Il a été refusé, aucun fichier n'a été touché")),
                     qPrintable(dit.join(u'/')));
            QVERIFY(QFileInfo::exists(journal));
            const Base::Connexion b(baseDe(dossier));
            QVERIFY(memeContenu(b, baseDe(modele)));
        } else {
            const QString dossier = dossierDe(QStringLiteral("premier_lancement"));
            copierDossier(modele, dossier);
            QVERIFY(QFile::remove(QDir(dossier).filePath(QStringLiteral("Vantor.ini"))));
            const Course a =
                courir(dossier, "premier", std::nullopt, std::nullopt, true, surDisqueSansLiens("/Vantor.psw"));
            QVERIFY2(!a.finie && a.sortie.contains(QStringLiteral("arret")), qPrintable(a.sortie));
            const QString psw = QDir(dossier).filePath(QStringLiteral("Vantor.psw"));
            QCOMPARE(QFileInfo(psw).size(), qint64(0));
            QCOMPARE(demarrer(dossier), QStringList());
            // The users file's work copy, holding the hash, is gone.
            QCOMPARE(QDir(dossier).entryList({QStringLiteral(".Vantor.psw*")}, QDir::Files | QDir::Hidden),
                     QStringList());
            Environnement::definirDossierProgramme(dossier);
            QVERIFY(Administrer::PremierLancement());
            QString erreur;
            QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("mdp"), &erreur), 1);
            QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("chef"), QStringLiteral("mdp")), 1);
            Environnement::definirDossierProgramme({});
        }
    }
};

int main(int argc, char* argv[])
{
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--enfant") == 0) {
        QCoreApplication app(argc, argv);
        if (argc == 5)
            arreterA(QByteArray(argv[4]).toInt());
        try {
            return enfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    // Our own argument goes before QTest reads the others.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--secondes") == 0 && i + 1 < argc) {
            g_secondes = QByteArray(argv[++i]).toDouble();
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int n = static_cast<int>(arguments.size());
    // The children's children come back to the test when a child is killed, so that it sees them end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    QCoreApplication app(n, arguments.data());
    TestPlantages t;
    return QTest::qExec(&t, n, arguments.data());
}

#include "tst_Plantages.moc"
