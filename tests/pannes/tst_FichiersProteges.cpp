/*
 * Checks that every command writing a file at a user-chosen name refuses to write over the
 * program's own files, whatever the spelling of the name, and still replaces any other file.
 * ecritures gives five writers as functions of the program folder, a folder and a name. refuse
 * runs each writer with each spelling, expects an Erreur naming the file and compares a snapshot
 * of the whole tree before and after. autre_fichier_remplace runs each writer over an ordinary
 * file. Programme prepares the folder with a catalogue, a password file and a link to Bd, then
 * drops the connection.
 */
#include "Class1.h"
#include "Class4.h"
#include "ExportPeriode.h"
#include "FauxGroupeur.h"
#include "FixturePeriode.h"
#include "OutilsTest.h"
#include "Requetes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {

// A file written at a name the user chose, split as the commands split it.
using Ecriture = std::function<void(DossierProgramme& p, const QString& dossier, const QString& nom)>;

const QStringList kProteges = {"Bd/Bdio.mdb", "Bd/Cim.mde", "Vantor.psw", "Vantor.ini"};

// Each entry pairs the row-name prefix with a writer; returned values are discarded, as only a
// thrown Erreur or the files left behind are checked.
QList<std::pair<const char*, Ecriture>> ecritures()
{
    return {
        {"csv",
         [](DossierProgramme& p, const QString& dossier, const QString& nom) {
             Requetes r;
             r.ouvrir(p.chaine());
             (void)r.exporter(QStringLiteral("SELECT * FROM PATIENT")).ecrire(QDir(dossier).filePath(nom));
         }},
        {"rhs",
         [](DossierProgramme& p, const QString& dossier, const QString& nom) {
             InterlocuteurTest i;
             Class1 service(i);
             service.ConnAdo(p.chaine());
             qint32 n = 0;
             ExportRHS::NonExportes laisses;
             service.Exporter(nom, dossier, n, {}, {}, 4, 0, laisses);
         }},
        {"patients",
         [](DossierProgramme& p, const QString& dossier, const QString& nom) {
             InterlocuteurTest i;
             Class4 service(i);
             service.Connexion(p.chaine());
             int iRet = 0;
             service.Exporter(nom, dossier, iRet);
         }},
        {"periode",
         [](DossierProgramme& p, const QString& dossier, const QString& nom) {
             InterlocuteurTest i;
             const ExportPeriode e(p.chaine());
             (void)e.ExporterAvecCompagnons(nom, dossier, {QStringLiteral("200801"), QStringLiteral("200852")}, 0,
                                            {true, ExportPeriode::ColonneHospPmsi::NumAdminSejour, true}, i);
         }},
        {"requetes",
         [](DossierProgramme&, const QString& dossier, const QString& nom) {
             // This writer takes no connection and writes at the joined path directly.
             Requetes::EnregistrerRequete(QDir(dossier).filePath(nom), QStringLiteral("patients"),
                                          QStringLiteral("SELECT * FROM PATIENT"));
         }},
    };
}

// Every file of the folder and its subfolders with its bytes; read once no connection is open.
QStringList contenu(const QString& racine)
{
    QStringList l;
    QDir d(racine);
    // Each file appears as name=Base64 of its bytes, sorted by name, so two snapshots are equal
    // only when no byte, name or file differs.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        l << f + QLatin1Char('=') + QString::fromLatin1(OutilsTest::lireOctets(d.filePath(f)).toBase64());
    // Subfolders are walked recursively and their entries prefixed with the folder name; the link
    // to Bd is listed and walked as a folder too.
    for (const QString& s : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& f : contenu(d.filePath(s)))
            l << s + QLatin1Char('/') + f;
    return l;
}

struct Programme : FixturePeriode
{
    Programme()
    {
        p.creerCatalogue(true);
        // Gives Vantor.psw real content, so a write over it would change the snapshot.
        QVERIFY(OutilsTest::ecrireOctets(p.chemin(QStringLiteral("Vantor.psw")), "097098099\r\nhache\r\n"));
        // The link reaches Bd under another name, for the spelling "lien/bdio.mdb".
        QVERIFY(QFile::link(p.chemin(QStringLiteral("Bd")), p.chemin(QStringLiteral("lien"))));
        // The connection is closed here, since contenu reads the files only once no connection is
        // open.
        p.cx.reset();
    }
};

} // namespace

Q_DECLARE_METATYPE(Ecriture)

// No file written at a name the user chose replaces the program's own files, however the name is spelt; another
// existing file is replaced as before.
class TestFichiersProteges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refuse_data()
    {
        QTest::addColumn<Ecriture>("ecriture");
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("nom");
        // Spellings of the protected files: changed case, ".." segments, the link, a "-wal" suffix
        // and the "." folder.
        const QList<std::pair<const char*, const char*>> noms = {
            {"Bd", "Bdio.mdb"},     {"Bd", "BDIO.MDB"}, {"Bd/../Bd", "Bdio.mdb"}, {"lien", "bdio.mdb"},
            {"Bd", "Bdio.mdb-wal"}, {"Bd", "Cim.mde"},  {".", "VANTOR.PSW"},      {"Temp/..", "vantor.ini"},
        };
        // Every writer meets every spelling: 5 writers by 8 names give 40 rows such as
        // "csv_Bd/Bdio.mdb".
        for (const auto& [quoi, ecriture] : ecritures())
            for (const auto& [dossier, nom] : noms)
                QTest::addRow("%s_%s/%s", quoi, dossier, nom)
                    << ecriture << QString::fromLatin1(dossier) << QString::fromLatin1(nom);
    }
    void refuse()
    {
        QFETCH(Ecriture, ecriture);
        QFETCH(QString, dossier);
        QFETCH(QString, nom);
        Programme f;
        // Temp is created so that "Temp/.." resolves to the root.
        QVERIFY(QDir().mkpath(f.p.chemin(QStringLiteral("Temp"))));
        const QStringList avant = contenu(f.p.racine());
        try {
            ecriture(f.p, f.p.chemin(dossier), nom);
            // Reached only when the writer threw nothing.
            QFAIL("écrit");
        } catch (const Erreur& e) {
            QVERIFY2(e.description().contains(QStringLiteral("est un fichier du logiciel")) &&
                         e.description().contains(nom, Qt::CaseInsensitive),
                     qPrintable(e.description()));
        }
        // The whole tree must be unchanged byte for byte, with no leftover file.
        QCOMPARE(contenu(f.p.racine()), avant);
    }

    void autre_fichier_remplace()
    {
        for (const auto& [quoi, ecriture] : ecritures()) {
            // A new Programme per writer, since each run replaces Autre.txt.
            Programme f;
            const QString autre = f.p.chemin(QStringLiteral("Bd/Autre.txt"));
            QVERIFY(OutilsTest::ecrireOctets(autre, "ancien\r\n"));
            ecriture(f.p, f.p.chemin(QStringLiteral("Bd")), QStringLiteral("Autre.txt"));
            // The file must be replaced and not left empty; quoi names the failing writer.
            QVERIFY2(OutilsTest::lireOctets(autre) != "ancien\r\n", quoi);
            QVERIFY2(!OutilsTest::lireOctets(autre).isEmpty(), quoi);
        }
    }
};

QTEST_GUILESS_MAIN(TestFichiersProteges)
#include "tst_FichiersProteges.moc"
