// The SQL query tool on a large main database (default 100,000 weekly summaries):
//   bench_requetes [summaries] [graine]
// For two statements (every column of the summaries; a join written in the old dialect, with its functions and
// "&"), prints the viewer's opening (rows actually read: the grid fetches as it scrolls), the CSV file of the
// tool and, as the reference measured in the same run, a plain dump of the same rows to a file; then the whole
// "&Exécuter" of the window with the file asked for.
#include "Base.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Form7.h"
#include "FrmRequetes.h"
#include "Generateur.h"
#include "Ini.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Requetes.h"
#include "Schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using Mesures::mesurer;
using Mesures::vidageSimple;

namespace {

void comparer(const char* nom, const QString& base, const QString& tape, const QString& dossier)
{
    const QString sql = Requetes::traduire(Requetes::majuscules(tape));
    std::printf("\n%s\n", nom);

    Form7* vue = nullptr;
    const double ouverture = mesurer([&] {
        vue = new Form7;
        vue->LaBase(base);
        vue->desactiverRecherche();
        vue->show();
        if (!vue->ExecSQL(sql))
            throw Erreur(vue->derniereErreur());
    });
    const QAbstractItemModel* m = vue->findChild<QTableView*>(QStringLiteral("DataGrid1"))->model();
    std::printf("  viewer opened                 %9.1f ms   rows read %d of the result, %d columns\n", ouverture,
                m->rowCount(), m->columnCount());
    vue->close();

    const QString csv = dossier + QStringLiteral("/resultat.csv");
    qint64 ecrites = 0;
    const double tempsCsv = mesurer([&] {
        Requetes r;
        r.ouvrir(base);
        Requetes::Export e = r.exporter(sql);
        QElapsedTimer depuis;
        depuis.start();
        // As the window does: pending events every 50 ms.
        ecrites = e.ecrire(csv, [&depuis] {
            if (depuis.elapsed() >= 50) {
                QCoreApplication::processEvents();
                depuis.restart();
            }
        });
    });
    const QString brut = dossier + QStringLiteral("/vidage.txt");
    qint64 lignes = 0;
    const double reference = mesurer([&] { lignes = vidageSimple(base, sql, brut, u';', Mesures::Codage::Utf8); });
    std::printf("  CSV file of the tool          %9.1f ms   %lld records, %lld bytes\n", tempsCsv, ecrites,
                QFileInfo(csv).size());
    std::printf("  reference: plain dump         %9.1f ms   %lld records, %lld bytes\n", reference, lignes,
                QFileInfo(brut).size());
    std::printf("  ratio CSV / reference         %9.2f   (expected within 2)\n", tempsCsv / reference);
    QFile::remove(csv);
    QFile::remove(brut);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Resumes);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
    try {
        if (!Reglages::definirBase(base))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        Mesures::generer(base, o);

        comparer("every column of the summaries", base, QStringLiteral("select * from rhs"), dossier.path());
        comparer("a join in the old dialect", base,
                 QStringLiteral("select r.idmvt, mid(r.numsem, 3) & '-' & left(r.numsem, 2) as semaine, r.jours, "
                                "r.cmc & r.ghj as groupe, ucase(r.diag1), val(r.tmpmeca) / 60 as heures, m.um, "
                                "right(m.dateent, 4) from rhs r inner join mvt m on m.idmvt = r.idmvt"),
                 dossier.path());

        // The whole command, as the user runs it: checks, the file, then the viewer.
        Dialogues::Test::activer();
        const QString csv = dossier.filePath(QStringLiteral("fenetre.csv"));
        Dialogues::Test::repondreTexte(csv);
        const QString requetes = dossier.filePath(QStringLiteral("Requetes.sql"));
        if (!Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kSql,
                                requetes))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        FrmRequetes* outil = FrmRequetes::partage();
        outil->Connection(Base::chaineConnexion(base));
        outil->Fic_Sql(requetes);
        outil->afficher();
        outil->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        outil->findChild<QPlainTextEdit*>(QStringLiteral("txtFormule"))
            ->setPlainText(QStringLiteral("select * from rhs"));
        const double tout = mesurer([&] { outil->findChild<QPushButton*>(QStringLiteral("Command1_1"))->click(); });
        std::printf("\n\"&Exécuter\" with the file        %9.1f ms   %lld bytes written\n", tout,
                    QFileInfo(csv).size());
        for (const Dialogues::Vu& v : Dialogues::Test::vus()) {
            if (v.genre == Dialogues::Vu::Genre::Message)
                std::printf("  message: %s\n", qPrintable(v.texte));
        }
        outil->close();
        Dialogues::Test::desactiver();
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
