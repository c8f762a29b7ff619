/*
 * Exercises the period export: how a year and a period code become a week range, how that range
 * picks a file format, how companion file names and fixed-width lines are built, and how the
 * export file and its two companions are replaced as one set. Each export slot builds its own
 * FixturePeriode and an ExportPeriode over that fixture's connection string. The slots that
 * install a hook with LotFichiers::definirTemoin put an empty one back before going on, so later
 * exports run unhooked. The failure paths are judged both by the Erreur text or the messages told
 * and by the bytes left in the folder.
 */
#include "Erreur.h"
#include "ExportPeriode.h"
#include "FauxGroupeur.h"
#include "FichierCorrespondance.h"
#include "FixturePeriode.h"
#include "JournalForge.h"
#include "LotFichiers.h"
#include "OutilsTest.h"

#include <QDir>
#include <QTest>

using Semaines = ExportPeriode::Semaines;

class TestExportPeriode : public QObject
{
    Q_OBJECT

    static Semaines enAAAASS(const Semaines& s)
    {
        // Converts each end of the range to year-then-week form, so the data rows can be written
        // year first; for example "102008" becomes "200810".
        return {ExportPeriode::enAAAASS(s.premiere), ExportPeriode::enAAAASS(s.derniere)};
    }

private Q_SLOTS:
    // Semesters before 2007 (the second one cumulative from 2004), cumulative quarters from 2007; a year's last
    // week may be its 53rd.
    void semainesDeLaPeriode_data()
    {
        // Each row gives a year, a period code and the expected first and last week in
        // year-then-week form.
        QTest::addColumn<int>("annee");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("premiere");
        QTest::addColumn<QString>("derniere");
        // Cumulative, so the second semester of 2006 starts at week 01; the 2003 row below, before
        // 2004, starts at week 27.
        QTest::newRow("2006_semestre2_cumule") << 2006 << 2 << "200601"
                                               << "200652";
        QTest::newRow("2003_semestre2") << 2003 << 2 << "200327"
                                        << "200352";
        QTest::newRow("2001_semestre1") << 2001 << 1 << "200101"
                                        << "200126";
        QTest::newRow("2008_trimestre3") << 2008 << 3 << "200801"
                                         << "200839";
        QTest::newRow("2008_trimestre4") << 2008 << 4 << "200801"
                                         << "200852";
        // 2004 has a 53rd week, so its cumulative second semester ends at 200453.
        QTest::newRow("2004_semaine53") << 2004 << 2 << "200401"
                                        << "200453";
        QTest::newRow("2009_semaine53") << 2009 << 4 << "200901"
                                        << "200953";
        // From 2007 quarters are cumulative from week 01; the first ends at week 13.
        QTest::newRow("2007_trimestre1") << 2007 << 1 << "200701"
                                         << "200713";
    }
    void semainesDeLaPeriode()
    {
        QFETCH(int, annee);
        QFETCH(int, code);
        QFETCH(QString, premiere);
        QFETCH(QString, derniere);
        const auto s = ExportPeriode::SemainesDeLaPeriode(code, annee);
        // The result can be empty; the test requires a range here before reading its ends.
        QVERIFY(s);
        const Semaines a = enAAAASS(*s);
        QCOMPARE(a.premiere, premiere);
        QCOMPARE(a.derniere, derniere);
    }

    void periodeInconnue()
    {
        // Before 2007 only semesters 1 and 2 exist, so code 3 gives no range; codes 0 and 5 fall
        // outside quarters 1 to 4.
        QVERIFY(!ExportPeriode::SemainesDeLaPeriode(3, 2005));
        QVERIFY(!ExportPeriode::SemainesDeLaPeriode(0, 2008));
        QVERIFY(!ExportPeriode::SemainesDeLaPeriode(5, 2008));
    }

    void periodes()
    {
        QCOMPARE(ExportPeriode::RemplirPeriodes(QStringLiteral("2005")).size(), size_t(2));
        // The label is compared character for character with the text the function returns.
        QCOMPARE(ExportPeriode::RemplirPeriodes(QStringLiteral("2005"))[1].first, QStringLiteral("2ème Semsetre"));
        const auto t = ExportPeriode::RemplirPeriodes(QStringLiteral("2007"));
        QCOMPARE(t.size(), size_t(4));
        QCOMPARE(t[3], std::make_pair(QStringLiteral("4ème Trimestre"), 4));
        // For a date in 2008 the year list runs from 1998 up to 2008; only its first and last
        // entries are checked.
        const auto a = ExportPeriode::RemplirAnnees(QDate(2008, 3, 15));
        QCOMPARE(a.front(), 1998);
        QCOMPARE(a.back(), 2008);
    }

    void semainesDesDates()
    {
        // Sunday 06/01/2008 belongs to the week of Monday 31/12/2007, week 01 of 2008.
        const Semaines s = ExportPeriode::SemainesDesDates(QDate(2008, 1, 6), QDate(2007, 12, 30));
        // The first date is in week 01 of 2008, the week of Monday 31/12/2007.
        QCOMPARE(s.premiere, QStringLiteral("012008"));
        // Sunday 30/12/2007 falls in the week of Monday 24/12/2007, week 52 of 2007; ends given in
        // reverse order come back as given, not swapped.
        QCOMPARE(s.derniere, QStringLiteral("522007"));
        QCOMPARE(ExportPeriode::LundiPrecedent(QStringLiteral("06/01/2008")), QStringLiteral("31/12/2007"));
        QCOMPARE(ExportPeriode::LundiPrecedent(QStringLiteral("07/01/2008")), QStringLiteral("07/01/2008"));
        // An impossible day gives an empty string rather than an exception.
        QCOMPARE(ExportPeriode::LundiPrecedent(QStringLiteral("31/02/2008")), QString());
        // An invalid QDate as either end makes the conversion throw Erreur.
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)ExportPeriode::SemainesDesDates(QDate(), QDate(2008, 1, 1)));
    }

    void choixFormat_data()
    {
        QTest::addColumn<QString>("premiere");
        QTest::addColumn<QString>("derniere");
        QTest::addColumn<int>("format");
        // A range lying wholly before 2002 gets format 1.
        QTest::newRow("avant_2002") << "200101"
                                    << "200126" << 1;
        QTest::newRow("depuis_2007") << "200801"
                                     << "200839" << 5;
        // A range crossing into 2002, or into 2007 below, gets the mixed format 4.
        QTest::newRow("a_cheval_2002") << "200150"
                                       << "200210" << 4;
        QTest::newRow("a_cheval_2007") << "200650"
                                       << "200710" << 4;
        // A first week in 2007 gives format 5 even though the last week lies in 2001.
        QTest::newRow("2007_gagne") << "200701"
                                    << "200101" << 5;
    }
    void choixFormat()
    {
        QFETCH(QString, premiere);
        QFETCH(QString, derniere);
        QFETCH(int, format);
        QCOMPARE(ExportPeriode::choixFormat(premiere, derniere), format);
    }

    void nomCompagnon_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("txt") << "Export.txt"
                             << "Export_HospPmsi.txt";
        // The ".txt" in the middle of the name is replaced by the suffix and ".bak" is kept.
        QTest::newRow("txt_au_milieu") << "a.txt.bak"
                                       << "a_HospPmsi.bak";
        // The extension is matched without regard to case, and its own case is kept.
        QTest::newRow("majuscules") << "Export.TXT"
                                    << "Export_HospPmsi.TXT";
        // A name without an extension gets the suffix followed by ".txt".
        QTest::newRow("sans_extension") << "Export"
                                        << "Export_HospPmsi.txt";
    }
    void nomCompagnon()
    {
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        QCOMPARE(ExportPeriode::nomCompagnon(nom, QStringLiteral("_HospPmsi")), attendu);
    }

    // A stay with several exported weeks gives one line; a stay out of the range none; without its SEJOUR row a
    // stay has no patient identifier, so no line where one is needed. Values come out trimmed, left-aligned.
    void compagnons()
    {
        FixturePeriode f;
        ExportPeriode e(f.p.chaine());
        Groupage::Interlocuteur interlocuteur;
        const Semaines s{QStringLiteral("200801"), QStringLiteral("200810")};
        // Three summaries fall in weeks 200801 to 200810; stay 2's SEJOUR row is deleted only
        // after this export, so the companions see a stay with summaries but no patient row.
        QCOMPARE(e.ExporterPeriode(QStringLiteral("Export.txt"), f.p.racine(), s, 0, interlocuteur).ecrits, 3);
        f.p.cx->executer(QStringLiteral("DELETE FROM SEJOUR WHERE IdSejour = ?"), {DossierProgramme::sejour(2)});

        // By admission number both stays appear, ADM2 included, although stay 2 has lost its
        // SEJOUR row.
        const QString h = e.CreerFichierHospPmsi(QStringLiteral("Export.txt"), f.p.racine(), s,
                                                 ExportPeriode::ColonneHospPmsi::NumAdminSejour);
        QCOMPARE(h, f.p.chemin(QStringLiteral("Export_HospPmsi.txt")));
        // Each line holds a seven-character right-aligned stay number, then a twenty-character
        // left-aligned field, ended by CRLF.
        QCOMPARE(OutilsTest::lireOctets(h), QByteArray("      1ADM1                \r\n"
                                                       "      2ADM2                \r\n"));
        (void)e.CreerFichierHospPmsi(QStringLiteral("Export.txt"), f.p.racine(), s,
                                     ExportPeriode::ColonneHospPmsi::Ipp);
        // The second call rewrites the same path; by IPP only stay 1 is left, since stay 2 has no
        // patient identifier.
        QCOMPARE(OutilsTest::lireOctets(h), QByteArray("      1P0001               \r\n"));
        const QString c = e.CreerFichierPatSej(QStringLiteral("Export.txt"), f.p.racine(), s);
        QCOMPARE(c, f.p.chemin(QStringLiteral("Export_PatSej.txt")));
        // The stay-patient file gives the number, then the IPP and the admission number, each
        // twenty wide, so stay 2 is left out.
        QCOMPARE(OutilsTest::lireOctets(c), QByteArray("      1P0001               ADM1                \r\n"));
        // The same line is kept in Table2 as well, without its CRLF.
        QCOMPARE(f.p.cx->valeur(QStringLiteral("SELECT group_concat(Ligne, '|') FROM Table2")).toString(),
                 QStringLiteral("      1P0001               ADM1                "));
    }

    // The companion files name the stays of the summaries the file holds: a stay whose every summary was left out
    // is in neither, one with a summary written is in both; each file as the base without those summaries gives it.
    void compagnonsDesResumesEcrits()
    {
        FixturePeriode f;
        // Stay 2's only week and a second week of stay 1 sit on movements without dates while typed 1.
        const QString cle2 =
            f.p.cx->valeur(QStringLiteral("SELECT IdMvt FROM MVT WHERE IdSejour = ?"), {DossierProgramme::sejour(2)})
                .toString();
        // Blanking the dates of stay 2's only movement leaves its single summary, week 022008, on
        // a movement without dates.
        f.p.cx->executer(QStringLiteral("UPDATE MVT SET DateEnt = '', DateSor = '', ModeEnt = '', Provenance = '', "
                                        "ModeSor = '', Destination = '' WHERE IdMvt = ?"),
                         {cle2});
        // A second movement for stay 1, without dates, gets a summary in week 032008.
        const QString sansDates = f.p.mouvementSansDates(1, QStringLiteral("U02 "));
        f.resume(sansDates, QStringLiteral("032008"));
        ExportPeriode e(f.p.chaine());
        const Semaines s{QStringLiteral("200801"), QStringLiteral("200810")};
        // Both companion files are asked for, the HospPmsi one by IPP.
        const ExportPeriode::Compagnons les2{true, ExportPeriode::ColonneHospPmsi::Ipp, true};
        const QStringList noms = {QStringLiteral("Export.txt"), QStringLiteral("Export_HospPmsi.txt"),
                                  QStringLiteral("Export_PatSej.txt")};
        const auto lire = [&] {
            QList<QByteArray> l;
            for (const QString& n : noms)
                l << OutilsTest::lireOctets(f.p.chemin(n));
            return l;
        };
        InterlocuteurTest i;
        // Of the four summaries only the two on dated movements are written.
        const ExportRHS::Bilan b = e.ExporterAvecCompagnons(noms[0], f.p.racine(), s, 0, les2, i);
        QCOMPARE(b.ecrits, 2);
        QStringList nommes;
        for (const ExportRHS::NonExporte& n : b.nonExportes)
            nommes << n.sejour + u'/' + n.semaine;
        // Each left-out summary is named by stay and week, stay 1 first.
        QCOMPARE(nommes, (QStringList{"1/032008", "2/022008"}));
        const QList<QByteArray> avec = lire();
        // Stay 2, whose only summary was left out, is in neither companion; stay 1 is in both.
        QCOMPARE(avec[1], QByteArray("      1P0001               \r\n"));
        QCOMPARE(avec[2], QByteArray("      1P0001               ADM1                \r\n"));

        // With the two left-out summaries deleted, an export of the same range must leave no
        // summary aside and give the very same bytes in all three files.
        f.p.cx->executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt IN (?, ?)"), {cle2, sansDates});
        QVERIFY(e.ExporterAvecCompagnons(noms[0], f.p.racine(), s, 0, les2, i).nonExportes.empty());
        QCOMPARE(lire(), avec);
    }

    // The set of three files is never left mixed. A rename refused after the first file was replaced (a folder
    // made under the correspondence file's name meanwhile) puts that file back, and the message says so; an export
    // stopped between the renames is undone by the next export before it writes anything.
    void ensembleJamaisMelange()
    {
        FixturePeriode f;
        const QString rhs = f.p.chemin(QStringLiteral("Export.txt"));
        const QString hosp = f.p.chemin(QStringLiteral("Export_HospPmsi.txt"));
        const QString patSej = f.p.chemin(QStringLiteral("Export_PatSej.txt"));
        // All three files start as "ancien", so a restored file is recognised by its content.
        for (const QString& c : {rhs, hosp, patSej})
            QVERIFY(OutilsTest::ecrireOctets(c, "ancien"));
        ExportPeriode e(f.p.chaine());
        const Semaines s{QStringLiteral("200801"), QStringLiteral("200810")};
        const ExportPeriode::Compagnons les2{true, ExportPeriode::ColonneHospPmsi::NumAdminSejour, true};
        InterlocuteurTest i;
        // The hook is called at numbered steps of the batch; at step 0 the stay-patient file is
        // swapped for a folder of the same name, so its rename is refused after the other two were
        // replaced.
        LotFichiers::definirTemoin([&](int etape) {
            if (etape == 0) {
                QVERIFY(QFile::remove(patSej));
                QVERIFY(QDir().mkdir(patSej));
            }
        });
        try {
            (void)e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(), s, 0, les2, i);
            // Reached only if the export returns without throwing Erreur.
            QFAIL("exportation faite");
        } catch (const Erreur& erreur) {
            // The message names the refused file first, then the two files that were put back.
            QCOMPARE(erreur.description(),
                     QStringLiteral("Le fichier %1 ne peut pas être remplacé : le nom désigne un dossier.\r\nLes "
                                    "fichiers %2 et %3, déjà modifiés, ont été remis dans leur état précédent : aucun "
                                    "fichier n'a été remplacé.")
                         .arg(patSej, rhs, hosp));
        }
        LotFichiers::definirTemoin({});
        QCOMPARE(OutilsTest::lireOctets(rhs), QByteArray("ancien"));
        QCOMPARE(OutilsTest::lireOctets(hosp), QByteArray("ancien"));
        // The folder is removed and the file rewritten, so the next part starts again from three
        // "ancien" files.
        QVERIFY(QDir().rmdir(patSej));
        QVERIFY(OutilsTest::ecrireOctets(patSej, "ancien"));

        // Stopped once the first file is in place, as a crash would.
        struct Arret
        {
        };
        // At step 5 the hook throws a type that is no Erreur, so the export stops with the set
        // half replaced, as a crash would leave it.
        LotFichiers::definirTemoin([](int etape) {
            if (etape == 5)
                throw Arret();
        });
        QVERIFY_THROWS_EXCEPTION(
            Arret, (void)e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(), s, 0, les2, i));
        LotFichiers::definirTemoin({});
        // The export file already holds the new content while the hospital file is still the old
        // one: the set on disk is mixed.
        QVERIFY(OutilsTest::lireOctets(rhs) != "ancien");
        QCOMPARE(OutilsTest::lireOctets(hosp), QByteArray("ancien"));

        // The next export first puts the set back, says so, then writes it whole.
        const QByteArray attendu = OutilsTest::lireOctets(rhs);
        InterlocuteurTest j;
        // A fresh interlocutor holds only what this export tells: the undoing of the stopped
        // batch.
        QCOMPARE(e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(), s, 0, les2, j).ecrits, 3);
        QCOMPARE(j.textes(), QStringList(QStringLiteral("L'écriture interrompue des fichiers %1, %2 et %3 a été "
                                                        "annulée : ils sont revenus à leur état précédent.")
                                             .arg(rhs, hosp, patSej)));
        QCOMPARE(OutilsTest::lireOctets(rhs), attendu);
        QVERIFY(OutilsTest::lireOctets(patSej).startsWith("      1"));
        // No hidden work file and no Lot-* journal may be left in the folder.
        QCOMPARE(
            QDir(f.p.racine()).entryList({QStringLiteral(".*"), QStringLiteral("Lot-*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // A journal the recovery refuses (restored with the program folder, it names the main database besides the
    // export) is never followed: it holds nothing back either, so that the export, which no question can free, goes.
    void journalRefuseNeRetientRien()
    {
        FixturePeriode f;
        const QString rhs = f.p.chemin(QStringLiteral("Export.txt"));
        QVERIFY(OutilsTest::ecrireOctets(rhs, "ancien"));
        const QString journal = f.p.chemin(QStringLiteral("Lot-restaure.jnl"));
        // The forged journal starts with an entry naming the main database, followed by entries
        // for the export file.
        QVERIFY(OutilsTest::ecrireOctets(journal, JournalForge::nommant(f.p.base, f.p.base) +
                                                      JournalForge::nommant(rhs, rhs).mid(13)));
        ExportPeriode e(f.p.chaine());
        const ExportPeriode::Compagnons les2{true, ExportPeriode::ColonneHospPmsi::NumAdminSejour, true};
        InterlocuteurTest i;
        // The export still writes its three summaries and asks no question.
        QCOMPARE(e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(),
                                          {QStringLiteral("200801"), QStringLiteral("200810")}, 0, les2, i)
                     .ecrits,
                 3);
        QVERIFY(i.questions.empty());
        QCOMPARE(i.textes().size(), qsizetype(1));
        // The single message says the journal was refused and no file was touched.
        QVERIFY2(i.textes()[0].contains(QStringLiteral("Il a été refusé, aucun fichier n'a été touché")),
                 qPrintable(i.textes()[0]));
        QVERIFY(OutilsTest::lireOctets(rhs) != "ancien");
        QVERIFY(OutilsTest::lireOctets(f.p.chemin(QStringLiteral("Export_PatSej.txt"))).startsWith("      1"));
        // The refused journal is left on disk, not deleted.
        QVERIFY(QFileInfo::exists(journal));
    }

    // A set of an earlier export waits (its files are under none of their names): an export of the file alone to one
    // of its names is refused as one with its companion files is, and goes once the set is given up.
    void fichierSeulAttendLeLot()
    {
        FixturePeriode f;
        const QString rhs = f.p.chemin(QStringLiteral("Export.txt"));
        const QByteArray h(64, 'a');
        const QString journal = f.p.chemin(QStringLiteral("Lot-attente0.jnl"));
        // The journal records the export file with two other names in the folder, and none of
        // these files exists.
        QVERIFY(OutilsTest::ecrireOctets(journal, "Vantor lot 3\nF 1 " + QFile::encodeName(rhs) + ' ' +
                                                      QFile::encodeName(f.p.chemin(".Export.txt~abcdefgh.anc")) + ' ' +
                                                      QFile::encodeName(f.p.chemin(".Export.txt~ijklmnop")) +
                                                      " 5:" + h + " 6:" + h + '\n'));
        ExportPeriode e(f.p.chaine());
        const Semaines s{QStringLiteral("200801"), QStringLiteral("200810")};
        InterlocuteurTest i;
        try {
            (void)e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(), s, 0, {}, i);
            QFAIL("exportation faite");
        } catch (const Erreur& erreur) {
            QVERIFY2(erreur.description().startsWith(
                         QStringLiteral("Le fichier %1 attend d'être remis dans son état précédent").arg(rhs)),
                     qPrintable(erreur.description()));
        }
        // Exactly one question is asked before the refusal, and the export file is not created.
        QCOMPARE(i.questions.size(), size_t(1));
        QVERIFY(!QFileInfo::exists(rhs));

        // Answering Oui gives up the waiting set, so the export goes and its journal is removed.
        i.reponses = {Groupage::Interlocuteur::Reponse::Oui};
        QCOMPARE(e.ExporterAvecCompagnons(QStringLiteral("Export.txt"), f.p.racine(), s, 0, {}, i).ecrits, 3);
        QVERIFY(QFileInfo::exists(rhs));
        QVERIFY(!QFileInfo::exists(journal));
    }

    // Dates in the wrong order select nothing: no summary, empty companion files.
    void periodeVide()
    {
        FixturePeriode f;
        ExportPeriode e(f.p.chaine());
        Groupage::Interlocuteur interlocuteur;
        // The ends are reversed, running from 200810 back to 200801.
        const Semaines s{ExportPeriode::enAAAASS(QStringLiteral("102008")),
                         ExportPeriode::enAAAASS(QStringLiteral("012008"))};
        // Nothing is selected, so no summary is written.
        QCOMPARE(e.ExporterPeriode(QStringLiteral("Export.txt"), f.p.racine(), s, 1, interlocuteur).ecrits, 0);
        // The stay-patient file is still created, but empty.
        QCOMPARE(OutilsTest::lireOctets(e.CreerFichierPatSej(QStringLiteral("Export.txt"), f.p.racine(), s)),
                 QByteArray());
    }

    // The layout's writer refuses a value longer than its field rather than shift the line (the export hands
    // it trimmed values).
    void valeurTropLongue()
    {
        // "12" is right-aligned in the seven-character first field; "P1" and "A" are left-aligned
        // in twenty-character fields.
        QCOMPARE(FichierCorrespondance::ecrire({QStringLiteral("12"), QStringLiteral("P1"), QStringLiteral("A")}),
                 QStringLiteral("     12P1                  A                   "));
        // Eight characters do not fit the seven-character first field, so the writer throws
        // Erreur.
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)FichierCorrespondance::ecrire(
                                             {QStringLiteral("12345678"), QStringLiteral("P1"), QStringLiteral("A")}));
    }
};

QTEST_GUILESS_MAIN(TestExportPeriode)
#include "tst_ExportPeriode.moc"
