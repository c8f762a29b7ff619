/*
 * Tests the week and date helpers of Module6 and Semaines. Weeks are six-character "WWYYYY" texts
 * that follow ISO weeks, and dates are dd/MM/yyyy texts. The tests cover the Monday of a week or
 * of a date in several output formats, the ordering of weeks, dates as eight digits, splitting a
 * key on a separator, activity labels read from cfg_mvt.ini, and weeks shown with a slash.
 * Refusals come as Erreur: number 6 for a week outside its year or a Monday past 9999, 13 for text
 * that is not a week. lundiDeDate sets a clock through Environnement::definirHorloge, and cleanup
 * clears it.
 */
#include "Ansi.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Semaines.h"

#include "DossierProgramme.h"
#include <QTest>

class TstSemaines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void toutesLesDates();
    void numeroSemaine_data();
    void numeroSemaine();
    void lundiDeSemaine_data();
    void lundiDeSemaine();
    void lundiDeSemaine_refusee_data();
    void lundiDeSemaine_refusee();
    void lundiDeDate_data();
    void lundiDeDate();
    void ordre();
    void enHuitChiffres_data();
    void enHuitChiffres();
    void decouperCle_data();
    void decouperCle();
    void libelleTypeActivite();
    void semaineAvecBarre_data();
    void semaineAvecBarre();
};

void TstSemaines::cleanup()
{
    // Runs after every test, failed ones too, so later tests see the real date.
    Environnement::definirHorloge({});
}

// Every day from 1990 to 2040: the week agrees with Qt's ISO week, and the Monday of that week is the
// Monday of the date.
void TstSemaines::toutesLesDates()
{
    // About 18,600 days. QDate::weekNumber returns the ISO year, so 31/12/2002 must give 012003.
    // The second check needs LundiDeSemaine in mode "0" and LundiDeDate with the "00/00/0000"
    // format to write the same dd/MM/yyyy text.
    for (QDate d(1990, 1, 1); d <= QDate(2040, 12, 31); d = d.addDays(1)) {
        const QString texte = d.toString("dd/MM/yyyy");
        int annee = 0;
        const int semaine = d.weekNumber(&annee);
        const QString numSem = Module6::NumeroSemaine(texte);
        // Week 1 is padded to "01", so the expected text is, for example, "012003".
        if (numSem != QString("%1%2").arg(semaine, 2, 10, QChar('0')).arg(annee))
            QFAIL(qPrintable(texte + " -> " + numSem));
        if (Module6::LundiDeSemaine(numSem, "0") != Module6::LundiDeDate(texte, "00/00/0000"))
            QFAIL(qPrintable(texte + " : lundis différents"));
    }
}

void TstSemaines::numeroSemaine_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("semaine");
    // 31/12/2002 is a Tuesday, in week 1 of 2003; 01/01/2005 is a Saturday, still in week 53 of
    // 2004.
    QTest::newRow("31_12_2002") << "31/12/2002"
                                << "012003";
    QTest::newRow("01_01_2005") << "01/01/2005"
                                << "532004";
    QTest::newRow("29_12_2008") << "29/12/2008"
                                << "012009";
    QTest::newRow("01_01_2010") << "01/01/2010"
                                << "532009";
    QTest::newRow("04_01_2007") << "04/01/2007"
                                << "012007";
    // Any text that is not a valid date written exactly as dd/MM/yyyy gives an empty week.
    QTest::newRow("date_31_fevrier") << "31/02/2005"
                                     << "";
    QTest::newRow("mois_13") << "01/13/2005"
                             << "";
    QTest::newRow("sans_zeros") << "1/1/2005"
                                << "";
    QTest::newRow("tirets") << "01-01-2005"
                            << "";
    QTest::newRow("huit_chiffres") << "01012005"
                                   << "";
    QTest::newRow("vide") << ""
                          << "";
}

void TstSemaines::numeroSemaine()
{
    QFETCH(QString, date);
    QFETCH(QString, semaine);
    QCOMPARE(Module6::NumeroSemaine(date, "x"), semaine);
}

void TstSemaines::lundiDeSemaine_data()
{
    QTest::addColumn<QString>("semaine");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("lundi");
    // Week 1 of 2004 starts on Monday 29/12/2003, in the year before.
    QTest::newRow("s01_2004") << "012004"
                              << "0"
                              << "29/12/2003";
    QTest::newRow("s53_2004") << "532004"
                              << "0"
                              << "27/12/2004";
    QTest::newRow("s01_2005") << "012005"
                              << "0"
                              << "03/01/2005";
    QTest::newRow("s01_2007") << "012007"
                              << "0"
                              << "01/01/2007";
    // Mode "1" gives the next Monday: 29/12/2003 + 7 days = 05/01/2004, and week 53 of 2004,
    // Monday 27/12/2004, gives 03/01/2005.
    QTest::newRow("mode_1_semaine_suivante") << "012004"
                                             << "1"
                                             << "05/01/2004";
    QTest::newRow("mode_1_passe_l_annee") << "532004"
                                          << "1"
                                          << "03/01/2005";
}

void TstSemaines::lundiDeSemaine()
{
    QFETCH(QString, semaine);
    QFETCH(QString, mode);
    QFETCH(QString, lundi);
    QCOMPARE(Module6::LundiDeSemaine(semaine, mode), lundi);
}

void TstSemaines::lundiDeSemaine_refusee_data()
{
    QTest::addColumn<QString>("semaine");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("mode");
    // Week numbers 00, 54, and 53 in 2005, a 52-week year, give 6; text that is not six digits, or
    // year 0000, gives 13.
    QTest::newRow("semaine_00") << "002004" << 6 << "0";
    QTest::newRow("semaine_54") << "542004" << 6 << "0";
    QTest::newRow("semaine_53_annee_de_52") << "532005" << 6 << "0";
    QTest::newRow("annee_non_numerique") << "01abcd" << 13 << "0";
    QTest::newRow("annee_0000") << "010000" << 13 << "0";
    QTest::newRow("trop_court") << "01200" << 13 << "0";
    QTest::newRow("vide") << "" << 13 << "0";
    // The Monday after the last week of 9999 would have a five-digit year.
    QTest::newRow("lundi_suivant_apres_9999") << "529999" << 6 << "1";
}

void TstSemaines::lundiDeSemaine_refusee()
{
    QFETCH(QString, semaine);
    QFETCH(int, numero);
    QFETCH(QString, mode);
    try {
        const QString l = Module6::LundiDeSemaine(semaine, mode);
        // Reached only when nothing was thrown.
        QFAIL(qPrintable("accepted: " + l));
    } catch (const Erreur& e) {
        QCOMPARE(e.numero(), numero);
    }
}

void TstSemaines::lundiDeDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("aujourdhui");
    QTest::addColumn<QString>("lundi");
    // The clock's "today"; only the "00000000" rows depend on it.
    const QDate mercredi(2007, 3, 14);
    QTest::newRow("dimanche") << "01/01/2006"
                              << "00/00/0000" << mercredi << "26/12/2005";
    // "yyyymmdd" writes the year first with no slashes; an empty format writes dd/MM/yyyy, as
    // "00/00/0000" does.
    QTest::newRow("dimanche_aaaammjj") << "01/01/2006"
                                       << "yyyymmdd" << mercredi << "20051226";
    QTest::newRow("lundi_meme") << "26/12/2005"
                                << "" << mercredi << "26/12/2005";
    // The masked empty date comes back unchanged, while an impossible date or plain text gives an
    // empty result.
    QTest::newRow("date_vide_masque") << "00/00/0000"
                                      << "00/00/0000" << mercredi << "00/00/0000";
    QTest::newRow("date_31_fevrier") << "31/02/2005"
                                     << "00/00/0000" << mercredi << "";
    QTest::newRow("texte") << "hier"
                           << "00/00/0000" << mercredi << "";
    // The stored empty date gives the Monday of the week before today. For Wednesday 14/03/2007,
    // that week's Monday is 12/03 and the one before is 05/03. Today as Monday 12/03 or Sunday
    // 18/03 gives the same 05/03.
    QTest::newRow("vide_stocke_mercredi") << "00000000"
                                          << "00/00/0000" << mercredi << "05/03/2007";
    QTest::newRow("vide_stocke_lundi") << "00000000"
                                       << "00/00/0000" << QDate(2007, 3, 12) << "05/03/2007";
    QTest::newRow("vide_stocke_dimanche") << "00000000"
                                          << "00/00/0000" << QDate(2007, 3, 18) << "05/03/2007";
}

void TstSemaines::lundiDeDate()
{
    QFETCH(QString, date);
    QFETCH(QString, format);
    QFETCH(QDate, aujourdhui);
    QFETCH(QString, lundi);
    // The date is captured by value, so the clock outlives the fetched variable.
    Environnement::definirHorloge([aujourdhui] { return aujourdhui; });
    QCOMPARE(Module6::LundiDeDate(date, format), lundi);
    // The call without a format must give what the "00/00/0000" format gives.
    if (format == "00/00/0000")
        QCOMPARE(Module6::LundiDeDate(date), lundi);
}

void TstSemaines::ordre()
{
    // As plain text "522006" sorts after "012007": weeks must not be compared so.
    QVERIFY(Semaines::ordre(u"522006") < Semaines::ordre(u"012007"));
    QVERIFY(Semaines::ordre(u"012007") < Semaines::ordre(u"022007"));
    // A week written with a slash is not ordered and gives -1.
    QCOMPARE(Semaines::ordre(u"52/2006"), -1);
}

void TstSemaines::enHuitChiffres_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<bool>("valide");
    // Both dd/MM/yyyy and ddMMyyyy are accepted, and both empty forms become "00000000"; an
    // impossible date or a leading space gives no value.
    QTest::newRow("barres") << "05/03/2007"
                            << "05032007" << true;
    QTest::newRow("huit_chiffres") << "05032007"
                                   << "05032007" << true;
    QTest::newRow("vide_masque") << "00/00/0000"
                                 << "00000000" << true;
    QTest::newRow("vide_stocke") << "00000000"
                                 << "00000000" << true;
    QTest::newRow("huit_chiffres_31_fevrier") << "31022005"
                                              << "" << false;
    QTest::newRow("barres_31_fevrier") << "31/02/2005"
                                       << "" << false;
    QTest::newRow("espaces") << " 5/03/2007"
                             << "" << false;
}

void TstSemaines::enHuitChiffres()
{
    QFETCH(QString, texte);
    QFETCH(QString, attendu);
    QFETCH(bool, valide);
    const std::optional<QString> r = Semaines::enHuitChiffres(texte);
    QCOMPARE(r.has_value(), valide);
    if (valide)
        QCOMPARE(*r, attendu);
}

void TstSemaines::decouperCle_data()
{
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("separateur");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefixe");
    QTest::addColumn<QString>("resultat");
    const QString mvt = "     42U1  0201200681   ";
    // Mode 0 returns what follows the first separator, and mode 1 what precedes it. In every row,
    // p receives the key's first character, whether or not the separator is found: "r", a space,
    // "s" or "a".
    QTest::newRow("resume_apres_dollar") << "r$" + mvt + "#0120061111100"
                                         << "$" << 0 << "r" << mvt + "#0120061111100";
    QTest::newRow("resume_avant_diese") << mvt + "#0120061111100"
                                        << "#" << 1 << " " << mvt;
    QTest::newRow("resume_apres_diese") << mvt + "#0120061111100"
                                        << "#" << 0 << " "
                                        << "0120061111100";
    // With no separator, mode 0 returns the whole key and mode 1 returns empty.
    QTest::newRow("sans_separateur_mode_0") << "s42"
                                            << "$" << 0 << "s"
                                            << "s42";
    QTest::newRow("sans_separateur_mode_1") << "s42"
                                            << "$" << 1 << "s"
                                            << "";
    QTest::newRow("premier_separateur") << "a$b$c"
                                        << "$" << 0 << "a"
                                        << "b$c";
}

void TstSemaines::decouperCle()
{
    QFETCH(QString, cle);
    QFETCH(QString, separateur);
    QFETCH(int, mode);
    QFETCH(QString, prefixe);
    QFETCH(QString, resultat);
    // p is given a value first, so the check shows that the call overwrites it.
    QString p = "avant";
    QCOMPARE(Module6::DecouperCle(cle, separateur, p, mode), resultat);
    QCOMPARE(p, prefixe);
}

void TstSemaines::libelleTypeActivite()
{
    const DossierProgramme p;
    // The [Mode] section also has a key 1, so "1" must be read from [TypeActivite] alone and give
    // "Hospitalisation complète", not "Autre".
    QVERIFY(Ansi::ecrireLignes(p.chemin("cfg_mvt.ini"),
                               {"[Mode]", "1=Autre", "[TypeActivite]", "1=Hospitalisation complète", "2=Jour"}));
    QCOMPARE(Module6::LibelleTypeActivite("1"), QString("Hospitalisation complète"));
    QCOMPARE(Module6::LibelleTypeActivite("2"), QString("Jour"));
    // A code with no line gives an empty text.
    QCOMPARE(Module6::LibelleTypeActivite("9"), QString());
}

void TstSemaines::semaineAvecBarre_data()
{
    QTest::addColumn<QString>("semaine");
    QTest::addColumn<QString>("affichee");
    QTest::newRow("semaine_5") << "052003"
                               << "05/2003";
    QTest::newRow("semaine_52") << "522001"
                                << "52/2001";
    // Five digits are read as a week that lost its leading zero: "52001" is week 5 of 2001, shown
    // as "05/2001". Empty text and text that is not a number come back unchanged.
    QTest::newRow("zero_de_tete_perdu") << "52001"
                                        << "05/2001";
    QTest::newRow("zeros") << "000000"
                           << "00/0000";
    QTest::newRow("vide") << ""
                          << "";
    QTest::newRow("pas_un_nombre") << "ab2003"
                                   << "ab2003";
}

void TstSemaines::semaineAvecBarre()
{
    QFETCH(QString, semaine);
    QFETCH(QString, affichee);
    QCOMPARE(Semaines::semaineAvecBarre(semaine), affichee);
}

QTEST_GUILESS_MAIN(TstSemaines)
#include "tst_Semaines.moc"
