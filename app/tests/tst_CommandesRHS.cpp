#include "Ansi.h"
#include "Avis.h"
#include "CommandesRHS.h"
#include "Dialogues.h"
#include "Form6.h"
#include "FrmExportations.h"
#include "FrmInfoDemar.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "LignesBase.h"
#include "ListePatients.h"
#include "OutilsTest.h"
#include "Programme.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A started program on the fixture's summaries: stay 10 has a CdAM summary of week 52/2006 and a CCAM one of week
// 01/2007, completed as the entry form stores them (a main code in its field of 8, dependences, wheelchair,
// minutes, no act), so that the import takes back what the export writes.
struct Lance : Programme
{
    std::unique_ptr<FrmPrincipale> frame;

    Lance()
    {
        ouvrirBase();
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Clinique', '123456789')"));
        remplir();
        cx->executer(QStringLiteral("UPDATE RHS SET Catalogue = 1 WHERE NumSem = '012007'"));
        completerResumes();
        frame = std::make_unique<FrmPrincipale>();
        frame->Charger();
    }

    [[nodiscard]] QStringList lignes(const QString& fichier) const
    {
        return Ansi::decouperLignes(Ansi::decoder(OutilsTest::lireOctets(fichier)));
    }
    [[nodiscard]] qint64 nombre(const char* sql) const { return cx->valeur(QLatin1String(sql)).toLongLong(); }
};

const Dialogues::Vu* dernierFichier()
{
    const Dialogues::Vu* f = nullptr;
    for (const auto& v : Dialogues::Test::vus())
        if (v.genre == Dialogues::Vu::Genre::Fichier)
            f = &v;
    return f;
}

// The stored summaries exported to a file through the menu, deleted, and that file imported back without
// regrouping.
void exporterPuisReimporter(Lance& p)
{
    const QString fichier = p.chemin(QStringLiteral("envoi.txt"));
    Dialogues::Test::repondreTexte(fichier);
    declencher(*p.frame, QStringLiteral("mnuFichierExporterSejours"));
    p.cx->executer(QStringLiteral("DELETE FROM RHS"));

    Dialogues::Test::effacer();
    Dialogues::Test::repondreTexte(fichier);
    Dialogues::Test::repondre(QMessageBox::No);
    declencher(*p.frame, QStringLiteral("mnuFichierImporterSejours"));
}

// The stand-in grouping program in every grouping-function folder of the fixture, for a file regrouped at import.
void installerGroupeurs(Lance& p)
{
    p.creerDossiersGroupage();
    for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
        const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
        for (const QString& n : construit.entryList(QDir::Files))
            QVERIFY(QFile::copy(construit.filePath(n), p.fonction(QLatin1String(f)) + u'/' + n));
    }
}

// The stored summaries exported to a file through the menu, then deleted; the file's path.
QString exporterPuisVider(Lance& p)
{
    const QString fichier = p.chemin(QStringLiteral("envoi.txt"));
    Dialogues::Test::repondreTexte(fichier);
    declencher(*p.frame, QStringLiteral("mnuFichierExporterSejours"));
    p.cx->executer(QStringLiteral("DELETE FROM RHS"));
    Dialogues::Test::effacer();
    return fichier;
}

QList<FrmInfoDemar*> fenetresTexte()
{
    QList<FrmInfoDemar*> l;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<FrmInfoDemar*>(w); t && t->isVisible())
            l << t;
    }
    return l;
}

int resumesSous(const QTreeWidgetItem* noeud)
{
    int n = 0;
    for (int i = 0; i < noeud->childCount(); ++i)
        n += Form6::cleDe(noeud->child(i)).startsWith(QLatin1String("r$")) ? 1 : 0;
    return n;
}

} // namespace

class TestCommandesRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dialog opens on "Fichier Tous formats (*.txt)" of its filter; the entry chosen is the format choice. The
    // count is told, and the database compacted after.
    void exporter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("entree");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("filtre");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("groupe_tous") << "mnuFichierExporterSejours" << 0 << "Exporter les séjours groupés"
                                     << CommandesRHS::kFiltreGroupe << QStringList{"M12", "M14"};
        QTest::newRow("groupe_M14") << "mnuFichierExporterSejours" << 5 << "Exporter les séjours groupés"
                                    << CommandesRHS::kFiltreGroupe << QStringList{"M14"};
        QTest::newRow("non_groupe_tous") << "mnuFichierExporterSejoursNGRP" << 0 << "Exporter les séjours non-groupés"
                                         << CommandesRHS::kFiltreNonGroupe << QStringList{"M02", "M04"};
        QTest::newRow("non_groupe_M04") << "mnuFichierExporterSejoursNGRP" << 5 << "Exporter les séjours non-groupés"
                                        << CommandesRHS::kFiltreNonGroupe << QStringList{"M04"};
    }
    void exporter()
    {
        QFETCH(QString, item);
        QFETCH(int, entree);
        QFETCH(QString, titre);
        QFETCH(QString, filtre);
        QFETCH(QStringList, codes);
        Lance p;
        const GardeDialogues dialogues;
        // Free pages that only a compaction gives back.
        p.cx->executer(QStringLiteral("CREATE TABLE Vide AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 2000) SELECT randomblob(500) FROM n"));
        p.cx->executer(QStringLiteral("DROP TABLE Vide"));
        QVERIFY(p.nombre("PRAGMA freelist_count") > 0);

        const QString fichier = p.chemin(QStringLiteral("envoi"));
        Dialogues::Test::repondreTexte(fichier);
        if (entree)
            Dialogues::Test::repondreFiltre(entree);
        declencher(*p.frame, item);

        const Dialogues::Vu* vu = dernierFichier();
        QVERIFY(vu);
        QCOMPARE(vu->titre, titre);
        QCOMPARE(vu->filtre, filtre);
        QCOMPARE(vu->indexFiltre, 4);
        // Grouped or not, a line's format code stands at 10.
        QStringList vus;
        for (const QString& l : p.lignes(fichier + QStringLiteral(".txt")))
            vus << l.mid(9, 3);
        vus.sort();
        QCOMPARE(vus, codes);
        QCOMPARE(Dialogues::Test::vus().back().texte,
                 QStringLiteral("%1 RHS écrit dans\r\n\r\n%2.txt").arg(codes.size()).arg(fichier));
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Information"));
        QCOMPARE(p.nombre("PRAGMA freelist_count"), qint64(0));
    }

    // Nothing to export is told too; a cancel touches nothing and tells nothing.
    void rienAExporter()
    {
        Lance p;
        const GardeDialogues dialogues;
        p.cx->executer(QStringLiteral("DELETE FROM RHS"));
        const QString fichier = p.chemin(QStringLiteral("vide.txt"));
        Dialogues::Test::repondreTexte(fichier);
        declencher(*p.frame, QStringLiteral("mnuFichierExporterSejours"));
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("0 RHS écrit dans\r\n\r\n") + fichier);
        QVERIFY(!QFile::exists(fichier));

        Dialogues::Test::effacer();
        Dialogues::Test::repondreTexte(QString());
        declencher(*p.frame, QStringLiteral("mnuFichierExporterSejoursNGRP"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
    }

    // A summary that cannot be written is left out and the export goes on: the older file is replaced by the
    // others, the message counts both, and the listing naming it is opened.
    void exportAvecResumeLaisse()
    {
        Lance p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        QVERIFY(QDir().mkpath(p.temp()));
        p.cx->executer(QStringLiteral("UPDATE RHS SET Ghj = '1A' WHERE NumSem = '012007'"));
        const QString fichier = p.chemin(QStringLiteral("ancien.txt"));
        QVERIFY(OutilsTest::ecrireOctets(fichier, "ancien\r\n"));
        Dialogues::Test::repondreTexte(fichier);
        declencher(*p.frame, QStringLiteral("mnuFichierExporterSejours"));
        const QString liste = p.temp() + QStringLiteral("/Export_RHS.err");
        QCOMPARE(Dialogues::Test::vus().back().texte,
                 QStringLiteral("1 RHS écrit dans\r\n\r\n%1\r\n\r\n1 RHS non exporté(s), absent(s) de ce fichier : "
                                "voir la liste des RHS non exportés (%2).")
                     .arg(fichier, liste));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        QCOMPARE(shell.appels, QStringList(QStringLiteral("open|") + liste + QStringLiteral(".txt")));
        const QStringList lignes = p.lignes(fichier);
        QCOMPARE(lignes.size(), 1);
        QCOMPARE(lignes[0].mid(12 + 74, 6), QStringLiteral("522006"));
        QVERIFY(p.lignes(liste).filter(QStringLiteral("semaine 012007 : le champ Ghj")).size() == 1);
    }

    // The file chosen goes to the summary service, which asks whether to regroup it.
    void importer()
    {
        Lance p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        p.creerDossiersGroupage();
        exporterPuisReimporter(p);
        const Dialogues::Vu* vu = dernierFichier();
        QCOMPARE(vu->titre, QStringLiteral("Importer des séjours"));
        QCOMPARE(vu->filtre, CommandesRHS::kFiltreTexte);
        // The service asks, tells and opens its report; the command adds nothing.
        QVERIFY(Dialogues::Test::vus()[1].texte.startsWith(QStringLiteral("Re-grouper le fichier ?")));
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Importation terminée."));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(3));
        QCOMPARE(shell.appels, QStringList{QStringLiteral("open|") + p.temp() + QStringLiteral("/$Rhs.err.txt")});
    }

    // Without an application of the desktop for text files, the listing of the regrouping and the import's report
    // show in one text window of the program, each under its path; no box says that a file could not be opened.
    void importer_sans_visionneuse()
    {
        Lance p;
        const GardeDialogues dialogues;
        installerGroupeurs(p);
        const QString fichier = exporterPuisVider(p);
        const GardeShell refus(Shell::Executant([](const QString&, const QString&) { return false; }));
        Avis::effacer();
        Dialogues::Test::repondreTexte(fichier);
        Dialogues::Test::repondre(QMessageBox::Yes);
        declencher(*p.frame, QStringLiteral("mnuFichierImporterSejours"));
        QVERIFY2(Dialogues::Test::vus().back().texte.startsWith(QStringLiteral("Importation terminée.")),
                 qPrintable(Dialogues::Test::vus().back().texte));

        const QList<FrmInfoDemar*> textes = fenetresTexte();
        QCOMPARE(textes.size(), 1);
        const QString t = textes.front()->texte();
        QVERIFY2(t.contains(QDir::toNativeSeparators(p.chemin(QStringLiteral("$log_import.txt")))), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral(">> Fichier Erreur pour : ")));
        QVERIFY(t.contains(QDir::toNativeSeparators(p.temp() + QStringLiteral("/$rhs.err.txt"))));
        QVERIFY(t.contains(QStringLiteral("[Import Fichier vers Table]")));
        QVERIFY(Avis::vus().empty());
        for (FrmInfoDemar* f : textes)
            f->close();
    }

    // An import shows in the open browser: the movement expanded lists the summaries stored, and stays the
    // current node.
    void arbre_apres_import()
    {
        Lance p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        p.creerDossiersGroupage();
        const QString fichier = exporterPuisVider(p);
        Form6::afficher(p.frame->zoneMdi());
        Form6* b = Form6::ouvert();
        QVERIFY(b);
        auto* grille = trouver<QTableView>(*b, QStringLiteral("DataGrid1"));
        for (int r = 0; r < b->liste()->rowCount(); ++r) {
            if (b->liste()->idPat(r).trimmed() == QLatin1String("A0001"))
                grille->setCurrentIndex(b->liste()->index(r, 0));
        }
        auto* arbre = trouver<QTreeWidget>(*b, QStringLiteral("TreeView1"));
        QTreeWidgetItem* sejour = b->noeud(QStringLiteral("s$") + DossierProgramme::sejour(10));
        QTreeWidgetItem* mvt = b->noeud(QStringLiteral("m$") + p.mvtC);
        QVERIFY(sejour && mvt);
        sejour->setExpanded(true);
        mvt->setExpanded(true);
        arbre->setCurrentItem(mvt);
        QCOMPARE(resumesSous(mvt), 0);

        Dialogues::Test::repondreTexte(fichier);
        Dialogues::Test::repondre(QMessageBox::No);
        declencher(*p.frame, QStringLiteral("mnuFichierImporterSejours"));
        QCOMPARE(p.nombre("SELECT count(*) FROM RHS"), qint64(2));
        mvt = b->noeud(QStringLiteral("m$") + p.mvtC);
        QVERIFY(mvt);
        QVERIFY(mvt->isExpanded());
        QCOMPARE(resumesSous(mvt), 2);
        QCOMPARE(Form6::cleDe(arbre->currentItem()), QStringLiteral("m$") + p.mvtC);
    }

    // The grouped export of the stored summaries, imported back as it is, stores them again under their stay,
    // movement and week, with their classification.
    void allerRetour()
    {
        Lance p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        p.creerDossiersGroupage();
        const QString colonnes = QStringLiteral("SELECT IdMvt, NumSem, Jours, CodeP, Dependance, FauteuilR, "
                                                "TmpMeca, TmpBalneo, NbActes, Cmc, Ghj, CodeRet FROM RHS "
                                                "ORDER BY IdMvt, NumSem");
        const QStringList stockes = OutilsTest::lignes(*p.cx, colonnes);
        QCOMPARE(stockes.size(), qsizetype(2));
        exporterPuisReimporter(p);
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Importation terminée."));
        QCOMPARE(OutilsTest::lignes(*p.cx, colonnes), stockes);
    }

    // The stand-in groups the file chosen; the journal is named after the copy it was handed ("rhs.txt.ngp" gives
    // "rhs.txt.err", a name without extension in a folder with a dot gets ".err") and its ".txt" copy is opened
    // once.
    void grouperFichierExterne_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("groupe");
        QTest::addColumn<QString>("journal");
        QTest::newRow("extension_txt") << "lot/rhs.txt"
                                       << "lot/rhs.txt.grp"
                                       << "lot/rhs.txt.err";
        QTest::newRow("dossier_a_point") << "lot.1/rhs"
                                         << "lot.1/rhs.grp"
                                         << "lot.1/rhs.err";
    }
    void grouperFichierExterne()
    {
        QFETCH(QString, nom);
        QFETCH(QString, groupe);
        QFETCH(QString, journal);
        Lance p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        p.creerDossiersGroupage();
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
            for (const QString& n : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(n), p.fonction(QLatin1String(f)) + u'/' + n));
        }
        p.reglage("Tables", p.fonction(QStringLiteral("Kz12")));
        QDir().mkpath(p.chemin(nom.section(u'/', 0, 0)));
        const QString fichier = p.chemin(nom);
        Dialogues::Test::repondreTexte(p.chemin(QStringLiteral("envoi.txt")));
        declencher(*p.frame, QStringLiteral("mnuFichierExporterSejoursNGRP"));
        QVERIFY(QFile::rename(p.chemin(QStringLiteral("envoi.txt")), fichier));

        Dialogues::Test::effacer();
        Dialogues::Test::repondreTexte(fichier);
        declencher(*p.frame, QStringLiteral("mnuComplementGrpFicExt"));
        QCOMPARE(dernierFichier()->titre, QStringLiteral("Grouper un fichier"));
        QCOMPARE(QDir(p.lire("Fichiers", "Tables")), QDir(p.fonction(QStringLiteral("Kz34"))));
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Groupage d'un fichier externe"));
        QCOMPARE(Dialogues::Test::vus().back().texte,
                 QStringLiteral("* Fonction Groupage : Kz34\r\n") + QString(49, u'-') +
                     QStringLiteral("\r\n* Fichier Groupé : ") + p.chemin(groupe) +
                     QStringLiteral("\r\n* Fichier Journal : ") + p.chemin(journal));
        QVERIFY(QFile::exists(p.chemin(groupe)));
        QVERIFY(QFile::exists(p.chemin(journal)));
        QCOMPARE(shell.appels.filter(p.chemin(journal) + QStringLiteral(".txt")).size(), 1);
    }

    // The export over a period opens inside the frame on the main database; asked again, the same window.
    void exporterPeriode()
    {
        Lance p;
        declencher(*p.frame, QStringLiteral("mnuExportationSpecif"));
        FrmExportations* fenetre = FrmExportations::ouvert();
        QVERIFY(fenetre);
        QCOMPARE(p.frame->zoneMdi()->subWindowList().size(), 1);
        QCOMPARE(p.frame->zoneMdi()->subWindowList().first()->widget(), fenetre);
        QVERIFY(trouver<QComboBox>(*fenetre, QStringLiteral("cboSemPred_1"))->count() > 0);
        declencher(*p.frame, QStringLiteral("mnuExportationSpecif"));
        QCOMPARE(FrmExportations::ouvert(), fenetre);
        QCOMPARE(p.frame->zoneMdi()->subWindowList().size(), 1);
    }
};

QTEST_MAIN(TestCommandesRHS)
#include "tst_CommandesRHS.moc"
