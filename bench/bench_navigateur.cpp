// The patients and stays browser on a large main database (default 100,000 patients):
//   bench_navigateur [patients] [graine] [image.png] [--base <fichier>]
// Prints the generator's time, then the opening of the browser (default list shown, tree of the first
// patient built), a first-letter filter, a search and header sorts, with the rows actually read. The sort
// on birth dates is measured against the sort on names (both through an index) and against itself without
// its index, in the same run. Ctrl+End then reads every row. With an image file, the browser is saved there
// at the end, its first stay opened down to the summaries. With --base, the database is that file: made
// there when it does not exist and kept, so that a large one is generated once (its missing indexes are
// added as a start would).
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Form6.h"
#include "Generateur.h"
#include "ListePatients.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

double mesurer(const char* etape, Form6* b, const std::function<void()>& f)
{
    QElapsedTimer chrono;
    chrono.start();
    f();
    const double ms = chrono.nsecsElapsed() / 1e6;
    Form6* n = b ? b : Form6::ouvert();
    std::printf("  %-40s %9.1f ms   rows read %7d%s   tree nodes %d\n", etape, ms, n->liste()->rowCount(),
                n->liste()->canFetchMore() ? " (more on scroll)" : "",
                n->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount());
    return ms;
}

// Resident memory of the process, in MB (Linux).
double memoireMo()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString fichier;
    if (const qsizetype i = args.indexOf(QStringLiteral("--base")); i >= 0 && i + 1 < args.size()) {
        fichier = QFileInfo(args.at(i + 1)).absoluteFilePath();
        args.remove(i, 2);
    }
    const Generateur::Options o = Mesures::options(args, Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString chemin = fichier.isEmpty() ? dossier.filePath(QStringLiteral("Bdio.mdb")) : fichier;
    QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), dossier.filePath(QStringLiteral("Cfg_Mvt.ini")));
    const QString chaine = Base::chaineConnexion(chemin);
    try {
        if (!Reglages::definirBase(chemin))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        QElapsedTimer chrono;
        chrono.start();
        if (QFileInfo::exists(chemin)) {
            Schema::creerIndex(chaine);
            std::printf("database %s kept; missing indexes added in %.1f s\n", qPrintable(chemin),
                        chrono.nsecsElapsed() / 1e9);
        } else {
            Mesures::generer(chemin, o);
        }
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    mesurer("open (list + first tree)", nullptr, [] { Form6::partage(); });
    Form6* b = Form6::ouvert();
    auto* combo = b->findChild<QComboBox*>(QStringLiteral("Combo1"));
    mesurer("first letter \"M\" (list + tree)", b, [&] {
        combo->setCurrentIndex(combo->findText(QStringLiteral("M")));
        Q_EMIT combo->activated(combo->currentIndex());
    });
    mesurer("first letter \"Z\" (list + tree)", b, [&] {
        combo->setCurrentIndex(combo->findText(QStringLiteral("Z")));
        Q_EMIT combo->activated(combo->currentIndex());
    });
    auto* text1 = b->findChild<QLineEdit*>(QStringLiteral("Text1"));
    mesurer("search \"ERNA\"", b, [&] {
        text1->setText(QStringLiteral("ERNA"));
        Q_EMIT text1->returnPressed();
    });
    mesurer("search \"zzz\" (no row: whole scan)", b, [&] {
        text1->setText(QStringLiteral("zzz"));
        Q_EMIT text1->returnPressed();
    });
    auto* entete = b->findChild<QTableView*>(QStringLiteral("DataGrid1"))->horizontalHeader();
    mesurer("archived, then sort on DateN", b, [&] {
        b->liste()->filtrerArchives(false);
        Q_EMIT entete->sectionClicked(ListePatients::DateN);
    });
    mesurer("default list again", b, [&] { b->ChargerPatients(); });
    const double nom =
        mesurer("sort on Nom (reference)", b, [&] { Q_EMIT entete->sectionClicked(ListePatients::Nom); });
    const double dateN = mesurer("sort on DateN", b, [&] { Q_EMIT entete->sectionClicked(ListePatients::DateN); });
    double sansIndex = 0;
    try {
        {
            const Base::Connexion c(chaine);
            c.executer(QStringLiteral("DROP INDEX PATIENT_DateN"));
        }
        sansIndex =
            mesurer("sort on DateN without its index", b, [&] { Q_EMIT entete->sectionClicked(ListePatients::DateN); });
        QElapsedTimer chrono;
        chrono.start();
        Schema::creerIndex(chaine);
        std::printf("  %-40s %9.1f ms\n", "index of DateN built again", chrono.nsecsElapsed() / 1e6);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("  sort on DateN / sort on Nom: %.2f; without index / with index: %.1f\n", dateN / nom,
                sansIndex / dateN);
    b->ChargerPatients();
    auto* grille = b->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    const double avant = memoireMo();
    mesurer("Ctrl+End (every row read)", b, [&] {
        QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grille, &fin);
    });
    std::printf("  last row current: %s; resident memory %.0f MB -> %.0f MB\n",
                grille->currentIndex().row() == b->liste()->rowCount() - 1 ? "yes" : "no", avant, memoireMo());
    QTreeWidgetItem* mvt = nullptr;
    auto* arbre = b->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    if (arbre->topLevelItemCount() > 0 && arbre->topLevelItem(0)->childCount() > 0)
        mvt = arbre->topLevelItem(0)->child(0);
    if (mvt) {
        mesurer("expand a movement (summaries)", b, [&] { b->TreeView1_Expand(mvt); });
        std::printf("  summaries listed under the movement: %d\n", mvt->childCount() - 2);
    }
    if (args.size() > 3) {
        b->resize(1000, 680);
        if (arbre->topLevelItemCount() > 0) {
            arbre->topLevelItem(0)->setExpanded(true);
            if (mvt)
                mvt->setExpanded(true);
        }
        b->grab().save(args.at(3));
    }
    b->close();
    return 0;
}
