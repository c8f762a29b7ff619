/*
 * Tests the file dialog Cdlg against the scripted dialogs of Dialogues::Test: each test queues the
 * answers of the coming dialogs, then checks what Cdlg returns and what each dialog was shown
 * (title, starting name, filter, filter index). They check how the "label|pattern" filter becomes
 * Qt's entries, how the chosen name carries over between uses, when the export folder of the
 * settings is proposed, how the default extension is added, and that CDLG() is one shared dialog.
 */
#include "Cdlg.h"
#include "DossierProgramme.h"
#include "GardeDialogues.h"

#include <QtTest>

class TestCdlg : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    // Each test starts from an empty record of dialogs seen, so vus() and textesVus() hold only
    // its own dialogs.
    void init() { Dialogues::Test::effacer(); }

    void entrees_qt_data()
    {
        QTest::addColumn<QString>("filtre");
        QTest::addColumn<QStringList>("entrees");
        // The default filter ends with "Tous (*.*)|*.*"; its "*.*" becomes "*" in Qt's entry, so
        // the entry reads "Tous (*)".
        QTest::newRow("defaut") << Cdlg::kFiltreDefaut
                                << QStringList{QStringLiteral("Texte (*.txt)"), QStringLiteral("Délimité (*.csv)"),
                                               QStringLiteral("Tous (*)")};
        // A label that already carries a pattern in parentheses is kept as written, even with no
        // space before them.
        QTest::newRow("motif_colle_au_libelle")
            << QStringLiteral("Fichier M11 - Ancien CdAM(*.txt)|*.txt|Fichier M14 - CCAM (*.txt)|*.txt")
            << QStringList{QStringLiteral("Fichier M11 - Ancien CdAM(*.txt)"),
                           QStringLiteral("Fichier M14 - CCAM (*.txt)")};
        // A label without a pattern gets its pattern appended: "Bases|*.mdb" gives "Bases
        // (*.mdb)".
        QTest::newRow("libelle_sans_motif")
            << QStringLiteral("Bases|*.mdb") << QStringList{QStringLiteral("Bases (*.mdb)")};
        // Patterns split on ';' are trimmed and joined by spaces, and they replace the pattern in
        // the label.
        QTest::newRow("libelle_et_motif_differents") << QStringLiteral("Texte (*.txt)|*.txt;*.TXT ; *.csv")
                                                     << QStringList{QStringLiteral("Texte (*.txt *.TXT *.csv)")};
        // A trailing label with no pattern after it makes no entry.
        QTest::newRow("entree_incomplete_ignoree")
            << QStringLiteral("Texte (*.txt)|*.txt|Seul") << QStringList{QStringLiteral("Texte (*.txt)")};
        QTest::newRow("vide") << QString() << QStringList();
    }

    void entrees_qt()
    {
        QFETCH(QString, filtre);
        QFETCH(QStringList, entrees);
        QCOMPARE(Cdlg::entreesQt(filtre), entrees);
    }

    // The dialog opens on the name last chosen, by any user; a cancel keeps it.
    void nom_garde_entre_les_usages()
    {
        Cdlg c;
        c.titre = QStringLiteral("Importer des patients");
        // Each repondreTexte answers the next dialog in order; an empty answer is a cancel, which
        // makes ouvrir or enregistrer return false.
        Dialogues::Test::repondreTexte(QStringLiteral("/tmp/a/patients.txt"));
        QVERIFY(c.ouvrir(nullptr));
        c.titre = QStringLiteral("Exporter les Patients");
        Dialogues::Test::repondreTexte(QString());
        QVERIFY(!c.enregistrer(nullptr));
        c.titre = QStringLiteral("Fusion");
        Dialogues::Test::repondreTexte(QStringLiteral("/tmp/b/rhs.txt"));
        QVERIFY(c.ouvrir(nullptr));

        QCOMPARE(c.nomFichier, QStringLiteral("/tmp/b/rhs.txt"));
        QStringList vus;
        for (const auto& v : Dialogues::Test::vus())
            vus << v.titre + QLatin1Char('|') + v.texte;
        // Each entry is the dialog's title and the name it opened on: empty first, then the first
        // name chosen, still kept after the cancel.
        QCOMPARE(vus, (QStringList{QStringLiteral("Importer des patients|"),
                                   QStringLiteral("Exporter les Patients|/tmp/a/patients.txt"),
                                   QStringLiteral("Fusion|/tmp/a/patients.txt")}));
    }

    // Before any file is chosen, a file to write is proposed in the export folder of the settings; a file to read
    // is not, and once a file is chosen the dialog opens on it.
    void premier_export_dans_le_dossier_export()
    {
        const DossierProgramme p;
        const QString exports = p.chemin(QStringLiteral("Export"));
        QVERIFY(QDir().mkpath(exports));
        p.reglage("Export", exports);
        Cdlg c;
        // Four answers in order: cancel the open, cancel a save, choose rhs.txt in a save, cancel
        // a last save.
        for (const QString& r : {QString(), QString(), exports + QStringLiteral("/rhs.txt"), QString()})
            Dialogues::Test::repondreTexte(r);
        QVERIFY(!c.ouvrir(nullptr));
        QVERIFY(!c.enregistrer(nullptr));
        QVERIFY(c.enregistrer(nullptr));
        QVERIFY(!c.enregistrer(nullptr));
        // The open showed no name, both first saves showed the export folder, and the save after
        // the choice opened on rhs.txt.
        QCOMPARE(Dialogues::Test::textesVus(),
                 (QStringList{QString(), exports, exports, exports + QStringLiteral("/rhs.txt")}));
    }

    // A name chosen without an extension gets the default one; a name with its own keeps it.
    void extension_par_defaut_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<QString>("nom");
        QTest::newRow("sans_extension") << "csv"
                                        << "/tmp/r/resultat"
                                        << "/tmp/r/resultat.csv";
        QTest::newRow("avec_la_sienne") << "csv"
                                        << "/tmp/r/resultat.txt"
                                        << "/tmp/r/resultat.txt";
        // The dot in "r.d" belongs to the folder, so the name still counts as having no extension.
        QTest::newRow("dossier_a_point") << "csv"
                                         << "/tmp/r.d/resultat"
                                         << "/tmp/r.d/resultat.csv";
        // With an empty default extension, the name stays as chosen.
        QTest::newRow("aucune_par_defaut") << ""
                                           << "/tmp/r/resultat"
                                           << "/tmp/r/resultat";
    }

    void extension_par_defaut()
    {
        QFETCH(QString, extension);
        QFETCH(QString, reponse);
        QFETCH(QString, nom);
        Cdlg c;
        c.extensionDefaut = extension;
        Dialogues::Test::repondreTexte(reponse);
        QVERIFY(c.enregistrer(nullptr));
        QCOMPARE(c.nomFichier, nom);
    }

    // The filter and its preset entry are seen; the entry chosen comes back, a cancel keeps the preset.
    void entree_du_filtre()
    {
        Cdlg c;
        c.filtre = QStringLiteral("A (*.txt)|*.txt|B (*.txt)|*.txt|C (*.txt)|*.txt");
        c.indexFiltre = 2;
        Dialogues::Test::repondreTexte(QStringLiteral("/tmp/r/a.txt"));
        Dialogues::Test::repondreFiltre(3);
        QVERIFY(c.enregistrer(nullptr));
        QCOMPARE(c.indexFiltre, 3);
        QCOMPARE(Dialogues::Test::vus().back().filtre, c.filtre);
        // The dialog was shown the preset index 2; the answered index 3 is what came back.
        QCOMPARE(Dialogues::Test::vus().back().indexFiltre, 2);

        Dialogues::Test::repondreTexte(QStringLiteral("/tmp/r/b.txt"));
        // No filter answer is queued for this dialog, and the index stays 3.
        QVERIFY(c.enregistrer(nullptr));
        QCOMPARE(c.indexFiltre, 3);
        Dialogues::Test::repondreTexte(QString());
        Dialogues::Test::repondreFiltre(1);
        // A cancel leaves the index at 3, whatever filter answer was queued.
        QVERIFY(!c.ouvrir(nullptr));
        QCOMPARE(c.indexFiltre, 3);
    }

    void un_seul_dialogue_partage()
    {
        // CDLG() returns the same object each time, so a name set through it is seen by the next
        // call.
        CDLG().nomFichier = QStringLiteral("x.txt");
        QCOMPARE(&CDLG(), &CDLG());
        QCOMPARE(CDLG().nomFichier, QStringLiteral("x.txt"));
        // A new Cdlg starts with the default filter.
        QCOMPARE(Cdlg().filtre, QStringLiteral("Texte (*.txt)|*.txt|Délimité (*.csv)|*.csv|Tous (*.*)|*.*"));
    }
};

QTEST_MAIN(TestCdlg)
#include "tst_Cdlg.moc"
