/*
 * Builds a program folder and database, optionally fills them with patients, stays, movements and
 * weekly summaries that land in each analysis, then loads the analysis window and compares its
 * tree, flattened to text by vider, with an expected listing. Each test makes its own
 * DossierProgramme and window. init clears the recorded dialogs and cleanup closes the windows, so
 * each check sees only its own test's boxes. Further tests check that closing gives back the
 * database connection, and that a base that cannot be read is told in one warning while the window
 * stays open with the roots it could fill.
 */
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "FrmAnalyser.h"
#include "GardeDialogues.h"

#include <QSqlDatabase>
#include <QTest>
#include <QTreeWidget>

namespace {

// One line per node, depth-first: indentation by level, [key] text (picture, colour). "-" where the node
// has no picture or keeps the tree's colour.
QString vider(const QTreeWidget& arbre)
{
    QStringList lignes;
    // std::function rather than auto because the lambda calls itself for each child, and a plain
    // lambda cannot name itself.
    std::function<void(const QTreeWidgetItem*, int)> parcourir = [&](const QTreeWidgetItem* n, int niveau) {
        const QString image = n->data(0, FrmAnalyser::kRoleImage).toString();
        // The icon and the picture name in kRoleImage must agree: an icon without a name, or a
        // name without an icon, adds an extra line, so the comparison with the expected text
        // fails.
        if (n->icon(0).isNull() != image.isEmpty())
            lignes << QStringLiteral("image incohérente : ") + n->text(0);
        // Only a foreground actually set on the node prints a colour; a node left to the tree's
        // colour prints "-". In the empty listing the roots print "-", in the filled one
        // "#000080".
        const QString couleur =
            n->data(0, Qt::ForegroundRole).isValid() ? n->foreground(0).color().name() : QStringLiteral("-");
        // For example, a child of a root with key p1$P01, text "N°.Ident.Patient: P01" and picture
        // b prints two blanks, then "[p1$P01] N°.Ident.Patient: P01 (b, #000080)".
        lignes << QString(niveau * 2, u' ') + QLatin1Char('[') + n->data(0, FrmAnalyser::kRoleCle).toString() +
                      QStringLiteral("] ") + n->text(0) + QStringLiteral(" (") +
                      (image.isEmpty() ? QStringLiteral("-") : image) + QStringLiteral(", ") + couleur +
                      QLatin1Char(')');
        for (int i = 0; i < n->childCount(); ++i)
            parcourir(n->child(i), niveau + 1);
    };
    for (int i = 0; i < arbre.topLevelItemCount(); ++i)
        parcourir(arbre.topLevelItem(i), 0);
    // Joined with no final newline, to match the raw strings once their leading newline is cut off
    // with mid(1).
    return lignes.join(u'\n');
}

// Patients without a stay (complete, without first name, birth date not given, birth date of seven digits),
// movements without a summary (two of one patient, one whose stay has no patient, one without stay),
// summaries in category 99, never grouped, both, or outside every analysis.
void remplir(DossierProgramme& p)
{
    // Every insert below runs under this one transaction, which valider closes at the end.
    Base::Transaction t(*p.cx);
    p.patient(QStringLiteral("P01"), QStringLiteral("Martin"), QStringLiteral("Léa"), QStringLiteral("01021950"), 2,
              QString(), 0);
    p.patient(QStringLiteral("P02"), QStringLiteral("Petit"), QStringLiteral(""), QStringLiteral("00000000"), 1,
              QString(), 0);
    // P03 is inserted by hand so its first name is NULL and its birth date has seven digits. The
    // expected tree shows an empty first name and the date as stored, without slashes.
    p.cx->executer(QStringLiteral("INSERT INTO PATIENT (IdPat, Nom, Prenom, DateN) VALUES (?, 'Roux', NULL, "
                                  "'1021950')"),
                   {DossierProgramme::idPat(QStringLiteral("P03"))});
    p.patient(QStringLiteral("P04"), QStringLiteral("Durand"), QStringLiteral("Paul"), QStringLiteral("12031960"), 1,
              QString(), 0);
    p.patient(QStringLiteral("P05"), QStringLiteral("Blanc"), QStringLiteral("Eve"), QStringLiteral("05051970"), 2,
              QString(), 0);
    // Stays 1 and 2 belong to P04 and P05. P01 to P03 get none, and those three are the orphan
    // patients.
    p.sejourDe(QStringLiteral("P04"), 1, 1, QStringLiteral("A1"));
    p.sejourDe(QStringLiteral("P05"), 2, 6, QStringLiteral("A2"));
    // Stay 9 names PX, a patient never inserted.
    p.sejourDe(QStringLiteral("PX"), 9, 1, QStringLiteral("A9"));
    const auto mouvement = [&](const char* id, int sejour, const char* um) {
        p.cx->executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um) VALUES (?, ?, ?)"),
                       {QLatin1String(id), DossierProgramme::sejour(sejour), QLatin1String(um)});
    };
    // Stay 1 gets two movements, MVT-A and MVT-B. MVT-9 is on the stay without a patient, and
    // MVT-8 and MVT-Y point at stays 8 and 7, which do not exist.
    mouvement("MVT-A", 1, "U001");
    mouvement("MVT-9", 9, "U009");
    mouvement("MVT-8", 8, "U008");
    mouvement("MVT-B", 1, "U002");
    mouvement("MVT-C", 2, "U003");
    mouvement("MVT-D", 2, "U004");
    mouvement("MVT-Y", 7, "U007");
    // Each summary is keyed by its movement, week and seven-character day string; the g2 and ng2
    // keys in the expected tree end with the week and the days.
    const auto resume = [&](const char* mvt, const char* semaine, const char* jours, const QVariant& cmc,
                            const char* ghj, const char* codeRet) {
        p.cx->executer(
            QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, Jours, Cmc, Ghj, CodeRet) VALUES (?, ?, ?, ?, ?, ?)"),
            {QLatin1String(mvt), QLatin1String(semaine), QLatin1String(jours), cmc, QLatin1String(ghj),
             QLatin1String(codeRet)});
    };
    // A category 99 summary with a blank Ghj: the expected tree lists it both under GRP_ERREUR and
    // under NOGRP.
    resume("MVT-C", "052003", "1111100", QStringLiteral("99"), "  ", "00");
    // Category 99 with a Ghj: listed under GRP_ERREUR only.
    resume("MVT-C", "062003", "1111111", QStringLiteral("99"), "123", "00");
    // A NULL Cmc: listed under NOGRP only.
    resume("MVT-D", "072003", "1111111", QVariant(QMetaType::fromType<QString>()), "456", "00");
    // The remaining three appear nowhere: ZZZ has no movement, the week 08 summary of MVT-D is in
    // category 01 with a Ghj, and MVT-Y's stay does not exist.
    resume("ZZZ", "082003", "1111111", QStringLiteral("99"), "", "");
    resume("MVT-D", "082003", "1111111", QStringLiteral("01"), "123", "00");
    resume("MVT-Y", "092003", "1111111", QStringLiteral(""), "", "");
    t.valider();
}

// The listing expected for the filled base. The short identifiers P01 to P05 are widened in
// arbre_data before the comparison.
const char* const kArbreCas = R"(
[PAT_ORPHELIN] 3 Patient(s) orphelin(s) (a, #000080)
  [p1$P01] N°.Ident.Patient: P01 (b, #000080)
    [p2$P01] Nom: MARTIN; Prénom: LÉA; Date Naissance: 01/02/1950; (-, -)
  [p1$P02] N°.Ident.Patient: P02 (c, #000080)
    [p2$P02] Nom: PETIT; Prénom: ; Date Naissance: 00/00/0000; (-, -)
  [p1$P03] N°.Ident.Patient: P03 (c, #000080)
    [p2$P03] Nom: ROUX; Prénom: ; Date Naissance: 1021950; (-, -)
[SEJ_ERREUR] 4 Séjour(s) n'ayant pas de RHS(s) (a, #000080)
  [s1$P04] N°.Identifiant Patient: 'P04' (c, #000080)
    [$0] Durand Paul (d, -)
    [s2$      1] N°.Ident.Séjour: '      1'; Type Activité : Hospitalisation complète ou de semaine; Unité médicale : U001 (e, -)
    [$3] Durand Paul (d, -)
[GRP_ERREUR] 2 RHS(s) en erreur de groupage (Catégorie Majeure Clinique = 99) (a, #000080)
  [g1$MVT-C] Identifiant du séjour: '      2' (c, #000080)
    [$P05] Blanc Eve (N°.Identifiant Patient: 'P05') (d, -)
    [g2$10520031111100] Numéro de Semaine: 05/2003; Unité médicale: U003 (e, -)
    [g2$20620031111111] Numéro de Semaine: 06/2003; Unité médicale: U003 (e, -)
[NOGRP] 2 RHS(s) sans groupage (a, #000080)
  [ng1$MVT-C] Identifiant du séjour: '      2' (c, #000080)
    [n$P05] Blanc Eve (N°.Identifiant Patient: 'P05') (d, -)
    [ng2$10520031111100] Numéro de Semaine: 05/2003; Unité médicale: U003 (e, -)
  [ng1$MVT-D] Identifiant du séjour: '      2' (c, #000080)
    [ng2$30720031111111] Numéro de Semaine: 07/2003; Unité médicale: U004 (e, -))";

// The listing expected for an empty base: four roots counting zero, with no colour set.
const char* const kArbreVide = R"(
[PAT_ORPHELIN] 0 Patient(s) orphelin(s) (a, -)
[SEJ_ERREUR] 0 Séjour(s) n'ayant pas de RHS(s) (a, -)
[GRP_ERREUR] 0 RHS(s) en erreur de groupage (Catégorie Majeure Clinique = 99) (a, -)
[NOGRP] 0 RHS(s) sans groupage (a, -))";

} // namespace

class TstFrmAnalyser : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    // Clears the dialogs recorded by the previous test, so the checks on vus() count only this
    // test's boxes.
    void init() { Dialogues::Test::effacer(); }
    void cleanup() { fermerFenetres(); }

    void arbre_data()
    {
        QTest::addColumn<bool>("rempli");
        QTest::addColumn<QString>("attendu");
        // Identifiers are shown as stored, completed to 20 with blanks.
        QString cas = QString::fromUtf8(kArbreCas).mid(1);
        // Each short identifier in the text, keys included, becomes the stored form returned by
        // idPat.
        for (const char* id : {"P01", "P02", "P03", "P04", "P05"})
            cas.replace(QLatin1String(id), DossierProgramme::idPat(QLatin1String(id)));
        QTest::newRow("cas") << true << cas;
        QTest::newRow("base_vide") << false << QString::fromUtf8(kArbreVide).mid(1);
    }

    void arbre()
    {
        QFETCH(bool, rempli);
        QFETCH(QString, attendu);
        DossierProgramme p;
        // The base is created, given the movement configuration and opened before any rows are
        // written.
        p.creerBase();
        p.copierCfgMvt();
        p.ouvrirBase();
        if (rempli)
            remplir(p);

        FrmAnalyser f;
        f.setConnection(p.chaine());
        f.setRecordset(nullptr);
        f.show();
        // Form_Load is called after show, so the tree is filled in a visible window.
        f.Form_Load();

        QCOMPARE(f.windowTitle(), QStringLiteral("Analyser"));
        QCOMPARE(vider(*trouver<QTreeWidget>(f, QStringLiteral("TreeView1"))), attendu);
        // Neither listing may raise a box.
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // Closing empties the tree and lets the database go.
    void fermeture()
    {
        DossierProgramme p;
        p.creerBase();
        // The connection count before setConnection: the window must add exactly one and take it
        // away again on close.
        const int avant = QSqlDatabase::connectionNames().size();
        auto* f = new FrmAnalyser;
        f->setConnection(p.chaine());
        QCOMPARE(QSqlDatabase::connectionNames().size(), avant + 1);
        f->show();
        f->Form_Load();
        auto* arbre = trouver<QTreeWidget>(*f, QStringLiteral("TreeView1"));
        // Even an empty base gives the four roots.
        QCOMPARE(arbre->topLevelItemCount(), 4);
        QVERIFY(f->close());
        QCOMPARE(arbre->topLevelItemCount(), 0);
        QCOMPARE(QSqlDatabase::connectionNames().size(), avant);
        // The window was made with new, so the test deletes it itself.
        delete f;
    }

    void base_illisible_data()
    {
        QTest::addColumn<bool>("fichierPresent");
        QTest::addColumn<int>("racines");
        // With no file at all, no root is shown.
        QTest::newRow("fichier_absent") << false << 0;
        // Without the summaries' table, only the patients without a stay can be listed.
        QTest::newRow("table_absente") << true << 1;
    }

    // The failure is told; the window stays open with what it could show.
    void base_illisible()
    {
        QFETCH(bool, fichierPresent);
        QFETCH(int, racines);
        DossierProgramme p;
        // Two unreadable cases: a real base whose RHS table is dropped, or a base path pointing at
        // a file that never exists.
        if (fichierPresent) {
            p.creerBase();
            const Base::Connexion c(p.base);
            c.executer(QStringLiteral("DROP TABLE RHS"));
        } else {
            p.base = p.chemin(QStringLiteral("Absente.mdb"));
        }
        FrmAnalyser f;
        f.setConnection(p.chaine());
        f.show();
        f.Form_Load();

        // Exactly one box, a warning.
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().icone, QMessageBox::Warning);
        QVERIFY(f.isVisible());
        QCOMPARE(trouver<QTreeWidget>(f, QStringLiteral("TreeView1"))->topLevelItemCount(), racines);
        // Loading must not create the missing base file.
        QVERIFY(!QFileInfo::exists(p.chemin(QStringLiteral("Absente.mdb"))));
    }
};

QTEST_MAIN(TstFrmAnalyser)
#include "tst_FrmAnalyser.moc"
