// The patients and stays browser on a large main database (default 100,000 patients):
//   bench_navigateur [patients] [graine] [image.png] [--base <fichier>]
// Prints the generator's time, then each action of the browser (the window's own handling: list, first tree),
// best of three, with its ratio to the reference measured in the same run: one screen of patients (256 rows)
// read straight from SQLite by their key. The first letters and the searches are followed by the first screen of
// the former statement (the LIKE of the connection over the names or the five columns) read alone; the sort on
// birth dates is also timed without its index, and a search after patients were saved elsewhere (their changes
// are then written into the search index). Ctrl+End, a jump to the middle of the list and the reading of many
// rows in order show the rows held and the resident memory; the peak is printed at the end. With an image file,
// the browser is saved there at the end, its first stay opened down to the summaries. With --base, the database
// is that file: made there when it does not exist and kept, so that a large one is generated once (what a start
// would add to it, indexes and search index, is added first and timed).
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
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

// A line of /proc/self/status, in MB (Linux).
double memoireMo(const char* cle = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith(cle))
            return l.mid(static_cast<qsizetype>(qstrlen(cle))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The first screen of a statement's rows, read as a list reads them; the rows read.
int premierEcran(const Base::Connexion& c, const QString& sql, const QVariantList& valeurs = {})
{
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (qsizetype i = 0; i < valeurs.size(); ++i)
        q.bindValue(static_cast<int>(i), valeurs.at(i));
    if (!q.exec())
        throw Erreur(QStringLiteral("référence : ") + sql);
    int n = 0;
    while (n < ListePatients::kBloc && q.next()) {
        for (int i = 0; i < ListePatients::NombreColonnes; ++i)
            (void)q.value(i);
        ++n;
    }
    return n;
}

struct Banc
{
    Form6* b = nullptr;
    double reference = 0;

    [[nodiscard]] ListePatients* liste() const { return b->liste(); }
    [[nodiscard]] QTableView* grille() const { return b->findChild<QTableView*>(QStringLiteral("DataGrid1")); }
    [[nodiscard]] QTreeWidget* arbre() const { return b->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }

    // The best of three runs of the action, avant untimed before each; its line.
    double action(const char* etape, const std::function<void()>& avant, const std::function<void()>& faire,
                  int fois = 3) const
    {
        const double ms = Mesures::meilleur(fois, avant, faire);
        std::printf("  %-44s %9.1f ms  ratio %7.1f   rows %8d%s  held %5d  tree %d\n", etape, ms, ms / reference,
                    liste()->rowCount(), liste()->canFetchMore() ? "+" : " ", liste()->lignesGardees(),
                    arbre()->topLevelItemCount());
        return ms;
    }

    void touche(int cle, Qt::KeyboardModifiers etat = Qt::NoModifier) const
    {
        QKeyEvent k(QEvent::KeyPress, cle, etat);
        QApplication::sendEvent(grille(), &k);
    }
};

// The first screen of the same rows read by the former statement alone (no window), against the reference.
void ancienne(double ms, double reference)
{
    std::printf("    %-42s %9.1f ms  ratio %7.1f\n", "former statement (LIKE), first screen", ms, ms / reference);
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
    int patients = 0;
    try {
        if (!Reglages::definirBase(chemin))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        QElapsedTimer chrono;
        chrono.start();
        if (QFileInfo::exists(chemin)) {
            Schema::creerIndex(chaine);
            std::printf("database %s kept; what a start adds (indexes, search index) done in %.1f s\n",
                        qPrintable(chemin), static_cast<double>(chrono.nsecsElapsed()) / 1e9);
        } else {
            Mesures::generer(chemin, o);
        }
        const Base::Connexion c(chaine, Base::Acces::Lecture);
        patients = c.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toInt();
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%d patients; resident memory %.0f MB\n", patients, memoireMo());

    const Base::Connexion brute(chaine);
    Banc banc;
    banc.reference = Mesures::meilleur(5, {}, [&] {
        (void)premierEcran(brute, QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver "
                                                 "FROM PATIENT ORDER BY IdPat LIMIT 256"));
    });
    std::printf("  %-44s %9.1f ms  (reference: one screen of 256 patients by their key)\n", "reference",
                banc.reference);

    {
        QElapsedTimer chrono;
        chrono.start();
        Form6::partage();
        banc.b = Form6::ouvert();
        std::printf("  %-44s %9.1f ms  ratio %7.1f\n", "open (list + first tree)",
                    static_cast<double>(chrono.nsecsElapsed()) / 1e6,
                    static_cast<double>(chrono.nsecsElapsed()) / 1e6 / banc.reference);
    }
    Form6* b = banc.b;
    auto* combo = b->findChild<QComboBox*>(QStringLiteral("Combo1"));
    const auto lettre = [&](const char* l) {
        return [&, l] {
            combo->setCurrentIndex(combo->findText(QLatin1String(l)));
            Q_EMIT combo->activated(combo->currentIndex());
        };
    };
    auto* text1 = b->findChild<QLineEdit*>(QStringLiteral("Text1"));
    const auto chercher = [&](const QString& t) {
        return [&, t] {
            text1->setText(t);
            Q_EMIT text1->returnPressed();
        };
    };
    const QString colonnes = QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT ");
    const auto ancienneLettre = [&](const char* l) {
        return Mesures::meilleur(3, {}, [&] {
            (void)premierEcran(brute, colonnes + QStringLiteral("WHERE Nom LIKE ? ESCAPE '\\' ORDER BY Nom, Prenom"),
                               {QLatin1String(l) + u'%'});
        });
    };
    const auto ancienneRecherche = [&](const QString& t) {
        const QString m = u'%' + Base::motifLitteral(t) + u'%';
        return Mesures::meilleur(3, {}, [&] {
            (void)premierEcran(brute,
                               colonnes + QStringLiteral("WHERE Nom LIKE ? ESCAPE '\\' OR Prenom LIKE ? ESCAPE '\\' OR "
                                                         "IdPat LIKE ? ESCAPE '\\' OR DateN LIKE ? ESCAPE '\\' OR "
                                                         "CodeGeo LIKE ? ESCAPE '\\'"),
                               {m, m, m, m, m});
        });
    };

    for (const char* l : {"M", "Z", "S"}) {
        const QString nom = QStringLiteral("first letter \"%1\"").arg(QLatin1String(l));
        banc.action(qPrintable(nom), {}, lettre(l));
        ancienne(ancienneLettre(l), banc.reference);
    }
    for (const char* t : {"ERNA", "zzz", "Hélène", "75", "e", "zq", "w"}) {
        const QString texte = QString::fromUtf8(t);
        const QString nom = QStringLiteral("search \"%1\"").arg(texte);
        banc.action(qPrintable(nom), {}, chercher(texte));
        ancienne(ancienneRecherche(texte), banc.reference);
    }

    // Patients saved meanwhile by other windows wait for the search index: the next search writes them in.
    int ajoutes = 0;
    banc.action(
        "search \"zzz\" after 1,000 patients saved",
        [&] {
            Base::Transaction t(brute);
            for (int i = 0; i < 1000; ++i, ++ajoutes)
                brute.executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, 'BANC', 'Ajout', '01012000', 1, "
                                              "'75000', 0)"),
                               {QStringLiteral("BANC%1").arg(ajoutes, 7, 10, QLatin1Char('0'))});
            t.valider();
        },
        chercher(QStringLiteral("zzz")));
    brute.executer(QStringLiteral("DELETE FROM PATIENT WHERE IdPat LIKE 'BANC%'"));
    b->ChargerPatients();

    auto* entete = banc.grille()->horizontalHeader();
    banc.action(
        "archived, then sort on DateN", {},
        [&] {
            b->liste()->filtrerArchives(false);
            Q_EMIT entete->sectionClicked(ListePatients::DateN);
        },
        1);
    banc.action("default list again", {}, [&] { b->ChargerPatients(); });
    const double nom = banc.action("sort on Nom", {}, [&] { Q_EMIT entete->sectionClicked(ListePatients::Nom); });
    const double dateN = banc.action("sort on DateN", {}, [&] { Q_EMIT entete->sectionClicked(ListePatients::DateN); });
    double sansIndex = 0;
    try {
        {
            const Base::Connexion c(chaine);
            c.executer(QStringLiteral("DROP INDEX PATIENT_DateN"));
        }
        sansIndex = banc.action(
            "sort on DateN without its index", {}, [&] { Q_EMIT entete->sectionClicked(ListePatients::DateN); }, 1);
        QElapsedTimer chrono;
        chrono.start();
        Schema::creerIndex(chaine);
        std::printf("  %-44s %9.1f ms\n", "index of DateN built again",
                    static_cast<double>(chrono.nsecsElapsed()) / 1e6);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("  sort on DateN / sort on Nom: %.2f; without index / with index: %.1f\n", dateN / nom,
                sansIndex / dateN);

    const auto defaut = [&] { b->ChargerPatients(); };
    const double avant = memoireMo();
    banc.action("Ctrl+End (default list)", defaut, [&] { banc.touche(Qt::Key_End, Qt::ControlModifier); });
    std::printf("    last row current: %s; resident memory %.0f MB -> %.0f MB\n",
                banc.grille()->currentIndex().row() == b->liste()->rowCount() - 1 ? "yes" : "no", avant, memoireMo());
    const auto fin = [&] {
        b->ChargerPatients();
        banc.touche(Qt::Key_End, Qt::ControlModifier);
    };
    banc.action("Page Up x10 from the end", fin, [&] {
        for (int i = 0; i < 10; ++i)
            banc.touche(Qt::Key_PageUp);
    });
    banc.action("jump to the middle (after Ctrl+End)", fin,
                [&] { banc.grille()->setCurrentIndex(b->liste()->index(b->liste()->rowCount() / 2, 0)); });
    banc.action(
        "Ctrl+Home from the middle",
        [&] {
            fin();
            banc.grille()->setCurrentIndex(b->liste()->index(b->liste()->rowCount() / 2, 0));
        },
        [&] { banc.touche(Qt::Key_Home, Qt::ControlModifier); });
    {
        b->ChargerPatients();
        ListePatients* l = b->liste();
        const int lignes = std::min(200000, patients);
        QElapsedTimer chrono;
        chrono.start();
        for (int i = 0; i < lignes; ++i) {
            while (i >= l->rowCount() && l->canFetchMore())
                l->fetchMore();
            if (i >= l->rowCount())
                break;
            (void)l->idPat(i);
        }
        const double ms = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        std::printf("  %-44s %9.1f ms  (%.2f ms per screen)   held %d rows; resident memory %.0f MB\n",
                    qPrintable(QStringLiteral("every row read, %1 rows in order").arg(lignes)), ms,
                    ms / lignes * ListePatients::kBloc, l->lignesGardees(), memoireMo());
    }
    b->ChargerPatients();

    QTreeWidgetItem* mvt = nullptr;
    QTreeWidget* arbre = banc.arbre();
    if (arbre->topLevelItemCount() > 0 && arbre->topLevelItem(0)->childCount() > 0)
        mvt = arbre->topLevelItem(0)->child(0);
    if (mvt) {
        banc.action(
            "expand a movement (summaries)", {}, [&] { b->TreeView1_Expand(mvt); }, 1);
        std::printf("    summaries listed under the movement: %d\n", mvt->childCount() - 2);
    }
    std::printf("peak resident memory %.0f MB\n", memoireMo("VmHWM:"));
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
