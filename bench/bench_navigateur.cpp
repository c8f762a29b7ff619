// The patients and stays browser on a large main database (default 100,000 patients):
//   bench_navigateur [patients] [graine] [image.png]
// Prints the generator's time, then the opening of the browser (default list shown, tree of the first
// patient built), a first-letter filter, a search and a header sort, with the rows actually read. With an
// image file, the browser is saved there at the end, its first stay opened down to the summaries.
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Form6.h"
#include "Generateur.h"
#include "ListePatients.h"
#include "Reglages.h"
#include "Schema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

void mesurer(const char* etape, Form6* b, const std::function<void()>& f)
{
    QElapsedTimer chrono;
    chrono.start();
    f();
    const double ms = chrono.nsecsElapsed() / 1e6;
    Form6* n = b ? b : Form6::ouvert();
    std::printf("  %-34s %9.1f ms   rows read %6d%s   tree nodes %d\n", etape, ms, n->liste()->rowCount(),
                n->liste()->canFetchMore() ? " (more on scroll)" : "",
                n->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Generateur::Options o;
    o.patients = args.size() > 1 ? args.at(1).toInt() : 100000;
    o.graine = args.size() > 2 ? args.at(2).toUInt() : 1;

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString chemin = dossier.filePath(QStringLiteral("Bdio.mdb"));
    QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), dossier.filePath(QStringLiteral("Cfg_Mvt.ini")));
    try {
        if (!Reglages::definirBase(chemin))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        QElapsedTimer chrono;
        chrono.start();
        Schema::creerBaseCourante(chemin);
        const Generateur::Bilan bilan = Generateur::remplir(Base::chaineConnexion(chemin), o);
        std::printf("generated %lld patients, %lld stays, %lld movements, %lld summaries in %.1f s\n", bilan.patients,
                    bilan.sejours, bilan.mouvements, bilan.rhs, chrono.nsecsElapsed() / 1e9);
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
