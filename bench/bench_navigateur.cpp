// The patients and stays browser on a large main database (default 100,000 patients):
//   bench_navigateur [patients] [graine] [image.png] [--base <fichier>]
// Prints the generator's time, then each action of the browser (the window's own handling: list, first tree),
// median of three, with its ratio to the reference measured in the same run: one screen of patients (256 rows)
// read straight from SQLite by their key. The first letters and the searches are followed by the first screen of
// the former statement (the LIKE of the connection over the names or the five columns) read alone, and a search
// after patients were saved elsewhere (their changes are then written into the search index). Then, for the
// current and the archived patients sorted on each column: the sorted list opened, Ctrl+End, a jump to the middle
// and a page down, each row reached checked against the plain statement's row at that place. A letter typed in the
// list sorted by name, from the list just opened and after Ctrl+End, each row reached checked, then once the view's
// own search that the letter ran before. Ctrl+End, a jump to the middle of the list and the reading of many rows in
// order show the rows held and the resident memory. Then
// what the list's indexes cost 1,000 patient saves, each in its own transaction (against the same saves without
// them); three imports of 100,000 patients through the patient file with the browser open, each followed by a
// search (the first one after the import) and the size of the journal; a compaction with the browser open and the
// file's size before and after. The peak memory is printed at the end. With an image file, the browser is saved
// there at the end, its first stay opened down to the summaries. With --base, the database is that file: made
// there when it does not exist and kept, so that a large one is generated once (what a start would add to it,
// indexes and search index, is added first and timed); the imported patients are deleted again.
#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierPatients.h"
#include "Fichiers.h"
#include "Form6.h"
#include "Generateur.h"
#include "Ini.h"
#include "ListePatients.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"
#include "TransfertPatients.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char* const kColonnes[ListePatients::NombreColonnes] = {"IdPat", "Nom",     "Prenom",  "DateN",
                                                              "Sexe",  "CodeGeo", "Archiver"};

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

double mo(qint64 octets)
{
    return static_cast<double>(octets) / (1024.0 * 1024.0);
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

// The median of n runs, in milliseconds; avant runs untimed before each.
double mediane(int n, const std::function<void()>& avant, const std::function<void()>& faire)
{
    std::vector<double> temps;
    for (int i = 0; i < n; ++i) {
        if (avant)
            avant();
        temps.push_back(Mesures::mesurer(faire));
    }
    return Mesures::mediane(temps);
}

struct Banc
{
    Form6* b = nullptr;
    double reference = 0;

    [[nodiscard]] ListePatients* liste() const { return b->liste(); }
    [[nodiscard]] QTableView* grille() const { return b->findChild<QTableView*>(QStringLiteral("DataGrid1")); }
    [[nodiscard]] QTreeWidget* arbre() const { return b->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }

    // The median of three runs of the action, avant untimed before each; its line.
    double action(const char* etape, const std::function<void()>& avant, const std::function<void()>& faire,
                  int fois = 3, const char* suite = "") const
    {
        const double ms = mediane(fois, avant, faire);
        std::printf("  %-44s %9.1f ms  ratio %7.1f   rows %8d%s  held %5d  tree %d%s\n", etape, ms, ms / reference,
                    liste()->rowCount(), liste()->canFetchMore() ? "+" : " ", liste()->lignesGardees(),
                    arbre()->topLevelItemCount(), suite);
        return ms;
    }

    void touche(int cle, Qt::KeyboardModifiers etat = Qt::NoModifier) const
    {
        QKeyEvent k(QEvent::KeyPress, cle, etat);
        QApplication::sendEvent(grille(), &k);
    }
    // A capital letter typed in the list.
    void lettre(char c) const
    {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_A + (c - 'A'), Qt::NoModifier, QString(QLatin1Char(c)));
        QApplication::sendEvent(grille(), &k);
    }
};

// The first screen of the same rows read by the former statement alone (no window), against the reference.
void ancienne(double ms, double reference)
{
    std::printf("    %-42s %9.1f ms  ratio %7.1f\n", "former statement (LIKE), first screen", ms, ms / reference);
}

// The identifier at that place of the plain statement's rows.
QString ligneSimple(const Base::Connexion& c, const ListePatients::Condition& condition, int tri, int rang)
{
    const ListePatients::Requete r = ListePatients::construire(condition, tri);
    QSqlQuery q = c.executer(r.sql + QStringLiteral(" LIMIT 1 OFFSET ?"), QVariantList(r.valeurs) << rang);
    return q.next() ? q.value(0).toString() : QString();
}

// A patient file of n patients taken from the database, their identifiers made new with the prefix.
void fichierPatients(const Base::Connexion& c, const QString& chemin, int n, const QString& prefixe)
{
    QSqlQuery q = c.executer(QStringLiteral("SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver FROM PATIENT "
                                            "WHERE IdPat NOT LIKE 'I%' LIMIT ?"),
                             {n});
    QStringList lignes;
    while (q.next()) {
        FichierPatients::Valeurs v;
        for (int i = 0; i < FichierPatients::NbChamps; ++i)
            v[i] = q.value(i).toString();
        v[FichierPatients::IdPat] = prefixe + v[FichierPatients::IdPat].trimmed();
        lignes << FichierPatients::ecrire(v);
    }
    if (!Ansi::ecrireLignes(chemin, lignes))
        throw Erreur(QStringLiteral("écriture impossible : %1").arg(chemin));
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
    const QString journal = chemin + QStringLiteral("-wal");
    const QString temp = dossier.filePath(QStringLiteral("Temp"));
    QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Cfg_Mvt.ini"), dossier.filePath(QStringLiteral("Cfg_Mvt.ini")));
    const QString chaine = Base::chaineConnexion(chemin);
    int patients = 0;
    try {
        QDir().mkpath(temp);
        if (!Reglages::definirBase(chemin) ||
            !Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kTemp, temp))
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
        return mediane(3, {}, [&] {
            (void)premierEcran(brute, colonnes + QStringLiteral("WHERE Nom LIKE ? ESCAPE '\\' ORDER BY Nom, Prenom"),
                               {QLatin1String(l) + u'%'});
        });
    };
    const auto ancienneRecherche = [&](const QString& t) {
        const QString m = u'%' + Base::motifLitteral(t) + u'%';
        return mediane(3, {}, [&] {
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

    // Every sort of the current and the archived patients: the sorted list opened, Ctrl+End, a jump to the middle
    // and a page down, each from the state the action before leaves; the row reached is the plain statement's.
    auto* entete = banc.grille()->horizontalHeader();
    auto* archives = b->findChild<QCheckBox*>(QStringLiteral("Check1"));
    double pire = 0;
    QString actionPire;
    int differentes = 0;
    for (const bool archive : {false, true}) {
        const ListePatients::Condition condition{ListePatients::Condition::Genre::Archiver,
                                                 archive ? QStringLiteral("1") : QStringLiteral("0")};
        for (int tri = 0; tri < ListePatients::NombreColonnes; ++tri) {
            const auto filtre = [&] {
                if (archives->isChecked() != archive)
                    archives->click();
                else
                    b->liste()->filtrerArchives(archive);
            };
            const auto ouvrir = [&] { Q_EMIT entete->sectionClicked(tri); };
            const auto fin = [&] { banc.touche(Qt::Key_End, Qt::ControlModifier); };
            const auto milieu = [&] {
                banc.grille()->setCurrentIndex(b->liste()->index(b->liste()->rowCount() / 2, 0));
            };
            const auto page = [&] { banc.touche(Qt::Key_PageDown); };
            // Whether the current row is the plain statement's row at its place.
            const auto verifier = [&] {
                const int rang = banc.grille()->currentIndex().row();
                const bool meme = b->liste()->idPat(rang) == ligneSimple(brute, condition, tri, rang);
                differentes += meme ? 0 : 1;
                return meme ? "" : "   ROW DIFFERS FROM THE PLAIN STATEMENT'S";
            };
            struct Etape
            {
                const char* nom;
                std::function<void()> avant;
                std::function<void()> faire;
            };
            const Etape etapes[] = {
                {"open", filtre, ouvrir},
                {"Ctrl+End",
                 [&] {
                     filtre();
                     ouvrir();
                 },
                 fin},
                {"middle",
                 [&] {
                     filtre();
                     ouvrir();
                     fin();
                 },
                 milieu},
                {"page down",
                 [&] {
                     filtre();
                     ouvrir();
                     fin();
                     milieu();
                 },
                 page},
            };
            for (const Etape& e : etapes) {
                const QString nom = QStringLiteral("%1, %2: %3")
                                        .arg(archive ? QStringLiteral("archived") : QStringLiteral("current"),
                                             QLatin1String(kColonnes[tri]), QLatin1String(e.nom));
                const double ms = mediane(3, e.avant, e.faire);
                std::printf("  %-44s %9.1f ms  ratio %7.1f   rows %8d%s  held %5d  row %8d%s\n", qPrintable(nom), ms,
                            ms / banc.reference, b->liste()->rowCount(), b->liste()->canFetchMore() ? "+" : " ",
                            b->liste()->lignesGardees(), banc.grille()->currentIndex().row(), verifier());
                if (ms > pire) {
                    pire = ms;
                    actionPire = nom;
                }
            }
        }
    }
    if (archives->isChecked())
        archives->click();
    std::printf("  slowest of the sorts' actions: %.1f ms (%s), goal under 100 ms; rows not the plain "
                "statement's: %d\n",
                pire, qPrintable(actionPire), differentes);

    // A letter typed in the list sorted by name: the first current patient whose name begins with it, from the list
    // just opened (its first screen read) and after Ctrl+End, near its start, its middle and its end; a letter no
    // name begins with; the list sorted by birth date, where a letter does nothing. The row reached is checked:
    // its name begins with the letter, and the rows before it are those the plain statement puts before.
    {
        const auto ouverte = [&] { b->ChargerPatients(); };
        const auto finie = [&] {
            b->ChargerPatients();
            banc.touche(Qt::Key_End, Qt::ControlModifier);
        };
        double pireLettre = 0;
        int fausses = 0;
        struct Cas
        {
            char lettre;
            bool apresFin;
        };
        for (const Cas c :
             {Cas{'B', false}, Cas{'M', false}, Cas{'V', false}, Cas{'Q', false}, Cas{'M', true}, Cas{'V', true}}) {
            const QString l(QLatin1Char(c.lettre));
            const double ms =
                mediane(3, c.apresFin ? std::function<void()>(finie) : ouverte, [&] { banc.lettre(c.lettre); });
            pireLettre = std::max(pireLettre, ms);
            const int rang = banc.grille()->currentIndex().row();
            const QString nom = b->liste()->data(b->liste()->index(rang, ListePatients::Nom)).toString();
            const int avantLui =
                brute
                    .valeur(
                        QStringLiteral("SELECT count(*) FROM PATIENT WHERE Archiver = 0 AND (Nom IS NULL OR Nom < ?)"),
                        {l})
                    .toInt();
            const bool aucune = brute
                                    .valeur(QStringLiteral("SELECT count(*) FROM PATIENT WHERE Archiver = 0 AND "
                                                           "Nom LIKE ?"),
                                            {l + u'%'})
                                    .toInt() == 0;
            const bool juste = aucune ? rang == (c.apresFin ? b->liste()->rowCount() - 1 : 0)
                                      : rang == avantLui && nom.startsWith(l, Qt::CaseInsensitive);
            fausses += juste ? 0 : 1;
            std::printf("  %-44s %9.1f ms  ratio %7.1f   rows %8d%s  held %5d  row %8d%s\n",
                        qPrintable(QStringLiteral("letter \"%1\"%2%3")
                                       .arg(l, c.apresFin ? QStringLiteral(" after Ctrl+End") : QString(),
                                            aucune ? QStringLiteral(" (no name)") : QString())),
                        ms, ms / banc.reference, b->liste()->rowCount(), b->liste()->canFetchMore() ? "+" : " ",
                        b->liste()->lignesGardees(), rang, juste ? "" : "   NOT THE FIRST ROW OF THAT LETTER");
        }
        auto* entete = banc.grille()->horizontalHeader();
        banc.action(
            "letter \"M\", list sorted by birth date (nothing)",
            [&] {
                b->ChargerPatients();
                Q_EMIT entete->sectionClicked(ListePatients::DateN);
            },
            [&] { banc.lettre('M'); });
        std::printf("  slowest letter: %.1f ms, goal under 100 ms; rows not the first of their letter: %d\n",
                    pireLettre, fausses);
        // The view's own search, which the letter ran before: once the rows are read (Ctrl+End), it reads them one
        // at a time, from the current row round to the letter's first.
        finie();
        banc.grille()->setCurrentIndex(b->liste()->index(b->liste()->rowCount() - 1, ListePatients::Nom));
        const double vue = Mesures::mesurer([&] { banc.grille()->keyboardSearch(QStringLiteral("V")); });
        std::printf("    %-42s %9.1f ms  ratio %7.1f   held %5d\n", "former handling: the view's own search, \"V\"",
                    vue, vue / banc.reference, b->liste()->lignesGardees());
    }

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

    try {
        // What the list's indexes cost a save: 1,000 patients saved one at a time, each committed as the card
        // commits it, then deleted, with and without them.
        int sauves = 0;
        const auto sauver = [&] {
            for (int i = 0; i < 1000; ++i, ++sauves) {
                Base::Transaction t(brute);
                brute.executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, 'SAUVE', 'Patient', '01012000', 1, "
                                              "'75000', 0)"),
                               {QStringLiteral("SAUVE%1").arg(sauves, 7, 10, QLatin1Char('0'))});
                t.valider();
            }
        };
        const auto retirer = [&] { brute.executer(QStringLiteral("DELETE FROM PATIENT WHERE IdPat LIKE 'SAUVE%'")); };
        const char* const indexListe[] = {"PATIENT_Archiver_IdPat",   "PATIENT_Archiver_Prenom",
                                          "PATIENT_Archiver_DateN",   "PATIENT_Archiver_Sexe",
                                          "PATIENT_Archiver_CodeGeo", "PATIENT_Archiver_Rang"};
        // In turns, so that the load of the machine weighs on both alike.
        std::vector<double> avec;
        std::vector<double> sans;
        double construction = 0;
        for (int i = 0; i < 3; ++i) {
            retirer();
            avec.push_back(Mesures::mesurer(sauver));
            retirer();
            for (const char* index : indexListe)
                brute.executer(QStringLiteral("DROP INDEX ") + QLatin1String(index));
            sans.push_back(Mesures::mesurer(sauver));
            retirer();
            construction = Mesures::mesurer([&] { Schema::creerIndex(chaine); });
        }
        std::printf("  %-44s %9.1f ms  against %.1f ms without the %d indexes of the sorts: ratio %.2f "
                    "(indexes built again in %.1f s)\n",
                    "1,000 patient saves", Mesures::mediane(avec), Mesures::mediane(sans),
                    static_cast<int>(std::size(indexListe)), Mesures::mediane(avec) / Mesures::mediane(sans),
                    construction / 1000);

        // A bulk change with the browser open: the first search after it, and the journal once it has committed.
        const int importes = std::min(100000, patients);
        const qint64 pagePoint = 1000 * brute.valeur(QStringLiteral("PRAGMA page_size")).toLongLong();
        std::vector<double> recherches;
        qint64 journalMax = 0;
        for (int i = 1; i <= 3; ++i) {
            const QString patientsTxt = dossier.filePath(QStringLiteral("Patients.txt"));
            fichierPatients(brute, patientsTxt, importes, QStringLiteral("I%1_").arg(i));
            b->ChargerPatients();
            banc.touche(Qt::Key_End, Qt::ControlModifier);
            int echecs = -1;
            const double import = Mesures::mesurer([&] { TransfertPatients(chaine).Importer(patientsTxt, echecs); });
            const qint64 apresImport = QFileInfo(journal).size();
            journalMax = std::max(journalMax, apresImport);
            const double ms = Mesures::mesurer(chercher(QStringLiteral("ERNA")));
            recherches.push_back(ms);
            std::printf("  import %d of %d patients (%d not inserted) in %.0f ms, browser open: journal %.1f MB "
                        "after it (checkpoint size %.1f MB); first search then %.1f ms\n",
                        i, importes, echecs, import, mo(apresImport), mo(pagePoint), ms);
        }
        const double premiere = Mesures::mediane(recherches);
        std::printf("  %-44s %9.1f ms  ratio %7.1f   (goal under 100 ms; journal at most %.1f MB, goal under "
                    "%.1f MB)\n",
                    "first search after an import (median)", premiere, premiere / banc.reference, mo(journalMax),
                    mo(pagePoint));

        // A compaction with the browser open: the imported patients deleted, then "Compacter".
        b->ChargerPatients();
        banc.touche(Qt::Key_End, Qt::ControlModifier);
        banc.grille()->setCurrentIndex(b->liste()->index(b->liste()->rowCount() / 2, 0));
        brute.executer(QStringLiteral("DELETE FROM PATIENT WHERE IdPat LIKE 'I%'"));
        Schema::mettreAJourRecherche(brute);
        const qint64 avantCompactage = QFileInfo(chemin).size();
        const qint64 journalAvant = QFileInfo(journal).size();
        const double compactage = Mesures::mesurer([&] {
            if (!Module6::CompacterBase(chemin, QString()))
                throw Erreur(QStringLiteral("compactage impossible"));
        });
        std::printf("  %-44s %9.1f ms  file %.1f MB (journal %.1f MB) -> %.1f MB (journal %.1f MB)\n",
                    "Compacter, browser open", compactage, mo(avantCompactage), mo(journalAvant),
                    mo(QFileInfo(chemin).size()), mo(QFileInfo(journal).size()));
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    b->ChargerPatients();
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
