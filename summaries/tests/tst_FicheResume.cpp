/*
 * Tests the summary entry form: which Mondays it offers, the seven-day presence mask of a week,
 * how a typed Monday is checked, opening from the stay card or the browser, stepping through
 * stored summaries, resetting sections, adjusting the activity type, and reading what was typed
 * back into the record. init gives every test a new database fixture, a fresh recording
 * interlocutor and a form holder bound to that interlocutor, and cleanup releases them. Forms come
 * either from fiche(), a new movement fed with a card record, or from ouvrir(), which opens
 * through the holder on the fixture's stored movement. Each test then sets screen fields, calls
 * one form method, and checks the screen, the record and the recorded messages.
 */
#include "Class1.h"
#include "FenetreResume.h"
#include "FicheResume.h"
#include "FixtureResume.h"

#include "OutilsTest.h"

#include <QTest>

#include <memory>

namespace {

// Builds a card record where only activity type, entry and exit dates, exit mode and destination
// vary. Stay, unit, movement key, entry mode, provenance and administrative number are fixed, so
// every form built from it belongs to the same stay and unit.
TableauSM tableau(const QString& type, const QString& ent, const QString& sor, const QString& modeSor,
                  const QString& dest)
{
    TableauSM t;
    t[IndexSM::DateEnt] = ent;
    t[IndexSM::DateSor] = sor;
    t[IndexSM::Destination] = dest;
    // The movement key is the padded stay number of the next line followed by the unit set below,
    // so all three fields agree.
    t[IndexSM::IdMvt] = QStringLiteral("     99U09 ");
    t[IndexSM::IdSejour] = QStringLiteral("     99");
    t[IndexSM::ModeEnt] = QStringLiteral("8");
    t[IndexSM::ModeSor] = modeSor;
    t[IndexSM::Provenance] = QStringLiteral(" ");
    t[IndexSM::TypeActiv] = type;
    t[IndexSM::Um] = QStringLiteral("U09 ");
    t[IndexSM::NumAdminSejour] = QStringLiteral("ADM99");
    return t;
}

// Turns the screen's Jours flags into one character each, '1' for present and '0' for absent, in
// Jours order. Tests can then compare a whole week against a literal such as "0011111".
QString masque(const EcranResume& e)
{
    QString m;
    for (const bool j : e.Jours)
        m += j ? u'1' : u'0';
    return m;
}

} // namespace

class TestFicheResume : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureResume> m_f;
    // Records every message and question the forms raise, so tests can check text, title and icon
    // and confirm that nothing was said.
    InterlocuteurTest m_interlocuteur;
    // Holds the forms. It is built from m_interlocuteur, so init creates it only after the
    // interlocutor has been reset.
    std::unique_ptr<FeuillesResume> m_feuilles;

    // The form as the service leaves it after opening.
    FicheResume& ouvrir(const QString& cleRhs, int methode, const TableauSM* carte = nullptr,
                        const QString& patient = DossierProgramme::idPat(QStringLiteral("P1")))
    {
        // Opens through the holder with the fixture's connection string and its movement m_f->mvt.
        // An empty cleRhs means no stored summary is chosen; methode is 1 to create and 2 to
        // modify, as the browser rows below use them.
        return m_feuilles->ouvrir(m_f->chaine(), patient, m_f->mvt, cleRhs, methode, carte);
    }

    // A form on a new movement of that kind, its records filled as the card hands them over.
    FicheResume& fiche(const TableauSM& t)
    {
        // DeclarSM must run before LireInfosSM so that the read finds the card record already in
        // place.
        FicheResume& f = m_feuilles->nouvelle()->fiche;
        f.DeclarSM(t);
        f.LireInfosSM(std::nullopt);
        return f;
    }

private Q_SLOTS:
    void init()
    {
        // A fresh fixture, a fresh interlocutor with empty records, and a new holder for every
        // test function.
        m_f = std::make_unique<FixtureResume>();
        m_interlocuteur = InterlocuteurTest();
        m_feuilles = std::make_unique<FeuillesResume>(m_interlocuteur);
    }
    void cleanup()
    {
        // The holder and its forms are released before the fixture they were opened from.
        m_feuilles.reset();
        m_f.reset();
    }

    // Each row gives the first and last dates, the exit mode and the Mondays expected. 10/01/2007
    // is a Wednesday, so its week starts 08/01; 25/01 is a Thursday in the week of 22/01, which
    // gives three Mondays.
    void lundis_data()
    {
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<QString>("sortie");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("sejour") << "10/01/2007"
                                << "25/01/2007"
                                << "81" << QStringList{"08/01/2007", "15/01/2007", "22/01/2007"};
        // The row named for a transfer ends on Monday 22/01 with mode "62" and loses that last
        // week. The row below ends on the same Monday with "81" and keeps it.
        QTest::newRow("transfert_un_lundi") << "10/01/2007"
                                            << "22/01/2007"
                                            << "62" << QStringList{"08/01/2007", "15/01/2007"};
        QTest::newRow("sortie_un_lundi") << "10/01/2007"
                                         << "22/01/2007"
                                         << "81" << QStringList{"08/01/2007", "15/01/2007", "22/01/2007"};
        // An end before the start gives no Monday at all, and so does a start typed without
        // slashes.
        QTest::newRow("fin_avant_debut") << "25/01/2007"
                                         << "10/01/2007"
                                         << "81" << QStringList();
        QTest::newRow("pas_une_date") << "10012007"
                                      << "25/01/2007"
                                      << "81" << QStringList();
    }
    void lundis()
    {
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(QString, sortie);
        QFETCH(QStringList, attendus);
        // The card's own dates are blank here; ListerLundis works only from the dates passed to
        // it.
        QCOMPARE(fiche(tableau("2", "", "", "", "")).ListerLundis(debut, fin, sortie), attendus);
    }

    // Without dates: the last 90 days, through the current week.
    void lundisSansDates()
    {
        // With blank dates the list runs through the current week; the expected ends set that week
        // as the one of 12/03/2007. From 11/12/2006 to 12/03/2007 is thirteen weeks, which gives
        // fourteen Mondays.
        const QStringList l = fiche(tableau("2", "", "", "", "")).ListerLundis(" ", "", "");
        QCOMPARE(l.first(), QStringLiteral("11/12/2006"));
        QCOMPARE(l.last(), QStringLiteral("12/03/2007"));
        QCOMPARE(l.size(), 14);
    }

    // Masks run Monday first. An entry on Wednesday 10/01 marks the week of 08/01 from its third
    // day ("0011111"). An exit on Thursday 25/01 marks the week of 22/01 up to its fourth day
    // ("1111000").
    void joursPresence_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("sortie");
        QTest::addColumn<QString>("modeSor");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("lundi");
        QTest::addColumn<QString>("jours");
        QTest::newRow("semaine_entree") << "1"
                                        << "10012007"
                                        << "25012007"
                                        << "8"
                                        << "1"
                                        << "08/01/2007"
                                        << "0011111";
        QTest::newRow("semaine_pleine") << "1"
                                        << "10012007"
                                        << "25012007"
                                        << "8"
                                        << "1"
                                        << "15/01/2007"
                                        << "1111111";
        QTest::newRow("semaine_sortie") << "1"
                                        << "10012007"
                                        << "25012007"
                                        << "8"
                                        << "1"
                                        << "22/01/2007"
                                        << "1111000";
        // In the rows with mode "6" and destination "2", named for a transfer, the exit day is not
        // counted: "1110000" instead of "1111000". On a single day the mask is then all absent.
        QTest::newRow("sortie_transfert") << "1"
                                          << "10012007"
                                          << "25012007"
                                          << "6"
                                          << "2"
                                          << "22/01/2007"
                                          << "1110000";
        QTest::newRow("meme_semaine") << "1"
                                      << "09012007"
                                      << "11012007"
                                      << "8"
                                      << "1"
                                      << "08/01/2007"
                                      << "0111000";
        QTest::newRow("meme_semaine_transfert") << "1"
                                                << "09012007"
                                                << "11012007"
                                                << "6"
                                                << "2"
                                                << "08/01/2007"
                                                << "0110000";
        QTest::newRow("meme_jour_transfert") << "1"
                                             << "09012007"
                                             << "09012007"
                                             << "6"
                                             << "2"
                                             << "08/01/2007"
                                             << "0000000";
        // With no exit, the current week of 12/03/2007 is marked only through its Wednesday.
        QTest::newRow("sans_sortie") << "1"
                                     << "10012007"
                                     << ""
                                     << ""
                                     << ""
                                     << "12/03/2007"
                                     << "1110000";
        // Type "2" marks the whole entry week even though entry is on a Wednesday; type "5"
        // follows the entry day as type "1" does.
        QTest::newRow("type_2") << "2"
                                << "10012007"
                                << "25012007"
                                << "8"
                                << "1"
                                << "08/01/2007"
                                << "1111111";
        QTest::newRow("type_5") << "5"
                                << "10012007"
                                << "25012007"
                                << "8"
                                << "1"
                                << "08/01/2007"
                                << "0011111";
    }
    void joursPresence()
    {
        QFETCH(QString, type);
        QFETCH(QString, entree);
        QFETCH(QString, sortie);
        QFETCH(QString, modeSor);
        QFETCH(QString, dest);
        QFETCH(QString, lundi);
        QFETCH(QString, jours);
        // CalculerJoursPresence takes the week's Monday and returns the seven-character mask built
        // from the card's dates and type.
        QCOMPARE(fiche(tableau(type, entree, sortie, modeSor, dest)).CalculerJoursPresence(lundi), jours);
    }

    // Each row gives the text typed in the Monday box and what validation should leave: the box
    // text, the chosen Monday, catalogue, year, the CCAM and domain switches, and the name of the
    // field returned as next.
    void validation_data()
    {
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("lundi");
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<QString>("annee");
        QTest::addColumn<bool>("ccam");
        QTest::addColumn<bool>("domaine");
        QTest::addColumn<QString>("suivant");
        // Eight digits are rewritten with slashes. A Wednesday typed with blanks around it is
        // trimmed and moved back to its Monday, 08/01/2007, in both the box and DateL.
        QTest::newRow("huit_chiffres") << "08012007"
                                       << "08/01/2007"
                                       << "08/01/2007" << 2 << "2007" << true << true << "CodeP";
        QTest::newRow("un_mercredi") << " 10/01/2007 "
                                     << "08/01/2007"
                                     << "08/01/2007" << 2 << "2007" << true << true << "CodeP";
        // 30/12/2002 is a Monday in the row named for a week of 2003, yet the year kept is 2002.
        // Catalogue 2 there and catalogue 1 for 31/12/2001 show the catalogue following the
        // Monday's date.
        QTest::newRow("semaine_de_2003") << "30/12/2002"
                                         << "30/12/2002"
                                         << "30/12/2002" << 2 << "2002" << true << false << "CodeP";
        QTest::newRow("semaine_de_2002") << "31/12/2001"
                                         << "31/12/2001"
                                         << "31/12/2001" << 1 << "2001" << true << false << "CodeP";
        // A Wednesday of 2001 moves to Monday 15/01/2001, with catalogue 0 and CCAM off.
        QTest::newRow("avant_2002") << "17/01/2001"
                                    << "15/01/2001"
                                    << "15/01/2001" << 0 << "2001" << false << false << "CodeP";
        // Text that is no date is left as typed. The Monday and year come back empty, and the
        // returned next field is empty too.
        QTest::newRow("pas_une_date") << "abc"
                                      << "abc"
                                      << "" << 0 << "" << true << true << "";
    }
    void validation()
    {
        QFETCH(QString, tape);
        QFETCH(QString, texte);
        QFETCH(QString, lundi);
        QFETCH(int, catalogue);
        QFETCH(QString, annee);
        QFETCH(bool, ccam);
        QFETCH(bool, domaine);
        QFETCH(QString, suivant);
        FicheResume& f = fiche(tableau("2", "", "", "", ""));
        f.ecran().texteLundi = tape;
        // cboLundi_Valider returns the name of the field that takes focus next, or an empty string
        // when the text is refused.
        QCOMPARE(f.cboLundi_Valider(), suivant);
        QCOMPARE(f.ecran().texteLundi, texte);
        QCOMPARE(f.ecran().DateL, lundi);
        QCOMPARE(int(f.iCatalogue()), catalogue);
        QCOMPARE(f.sAnnee(), annee);
        QCOMPARE(f.ecran().ccamActif, ccam);
        QCOMPARE(f.ecran().domaineActif, domaine);
        // CdAM is on exactly when the year is before 2007. An empty year converts to 0, which is
        // why the refused-text row expects it on.
        QCOMPARE(f.ecran().cdamActif, annee.toInt() < 2007);
    }

    // A Monday typed after another takes its year: 2007 brings the domain and leaves CdAM.
    void validationChangeAnnee()
    {
        // The first validation sets 2006; the second must replace it rather than keep it.
        FicheResume& f = fiche(tableau("2", "", "", "", ""));
        f.ecran().texteLundi = QStringLiteral("09/01/2006");
        (void)f.cboLundi_Valider();
        QCOMPARE(f.sAnnee(), QStringLiteral("2006"));
        f.ecran().texteLundi = QStringLiteral("10/01/2007");
        (void)f.cboLundi_Valider();
        QCOMPARE(f.sAnnee(), QStringLiteral("2007"));
        QVERIFY(f.ecran().domaineActif);
        QVERIFY(!f.ecran().cdamActif);
        // After moving to 2007, the catalogue option comes back as 1.
        QCOMPARE(f.ecran().optCatalog, 1);
    }

    // From the card: a movement not stored yet, only its unit shown, its first free Monday chosen.
    void ouvertureCarte()
    {
        // Method 1 with no summary key, fed with a card whose stay runs from 10/01 to 25/01/2007.
        const TableauSM t = tableau("1", "10012007", "25012007", "8", "1");
        FicheResume& f = ouvrir(QString(), 1, &t);
        QCOMPARE(f.ecran().txtUM, QStringLiteral("U09 "));
        QCOMPARE(f.ecran().lundis, (QStringList{"08/01/2007", "15/01/2007", "22/01/2007"}));
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
        // The first free Monday, 08/01, starts on the entry Wednesday, hence "0011111".
        QCOMPARE(masque(f.ecran()), QStringLiteral("0011111"));
        QCOMPARE(f.ecran().Code[0], QString());
        // The first name's trailing '<' appears raw in the title but is escaped as &lt; in the
        // HTML header.
        QCOMPARE(f.ecran().titre, QStringLiteral("R.H.S. de MARTIN Léa< (IPP : P1, n°.SSR : 99)"));
        QCOMPARE(f.entete(), QStringLiteral("<b>Nom :</b> MARTIN<br><b>Pr&eacute;nom :</b> Léa&lt;<br>"
                                            "<b>IPP :</b> P1<br><b>N° séjour SSR :</b> 99<br>"));
        QVERIFY(f.service() != nullptr);
        QVERIFY(m_interlocuteur.messages.empty());
    }

    // A stored movement of a type without dates, handed over by the card with the dates typed on it: its weeks run
    // from today back, as for any movement of that type, less the one stored.
    void ouvertureCarteSansDates()
    {
        // Stay 13 is of type 2. Its movement key is built with type "2" and no dates, and it gets
        // a stored summary for week 10 of 2007, whose Monday is 05/03/2007.
        m_f->sejourDe(QStringLiteral("P1"), 13, 2, QStringLiteral("ADM13"));
        const QString id = DossierProgramme::idMvt(13, QStringLiteral("U02 "), {}, {}, {}, {}, {}, {}, "2");
        m_f->cx->executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um) VALUES (?, ?, 'U02 ')"),
                          {id, DossierProgramme::sejour(13)});
        m_f->resumeComplet(QStringLiteral("102007"), 2, 0, QString(), QString(), QStringLiteral("2"), id);
        TableauSM t = tableau("2", "10012007", "25012007", "8", "1");
        // The card then points at that stored movement instead of the default one.
        t[IndexSM::IdMvt] = id;
        t[IndexSM::IdSejour] = DossierProgramme::sejour(13);
        t[IndexSM::Um] = QStringLiteral("U02 ");
        FicheResume& f = ouvrir(QString(), 1, &t);
        // The fourteen Mondays of the last 90 days, less 05/03/2007 which is already stored, leave
        // thirteen. The card's dates are not used.
        QCOMPARE(f.ecran().lundis.size(), 13);
        QCOMPARE(f.ecran().lundis.first(), QStringLiteral("11/12/2006"));
        QCOMPARE(f.ecran().lundis.last(), QStringLiteral("12/03/2007"));
        QVERIFY(!f.ecran().lundis.contains(QStringLiteral("05/03/2007")));
        // The first of those free Mondays is chosen.
        QCOMPARE(f.ecran().DateL, QStringLiteral("11/12/2006"));
        // The card typed an entry date, but the form keeps none for this type.
        QCOMPARE(f.ficheSM().DateEnt, QString());
        QVERIFY(m_interlocuteur.messages.empty());
    }

    // From the browser: create starts from the summary chosen on the first free Monday; modify shows it and
    // chooses none. Weeks already stored are not offered.
    void ouvertureNavigateur_data()
    {
        QTest::addColumn<int>("methode");
        QTest::addColumn<QString>("lundi");
        QTest::newRow("creation") << 1 << "08/01/2007";
        QTest::newRow("modification") << 2 << "15/01/2007";
    }
    void ouvertureNavigateur()
    {
        QFETCH(int, methode);
        QFETCH(QString, lundi);
        // Stores week 03 of 2007, whose Monday is 15/01/2007, for the fixture's movement. The key
        // opened is that week followed by a day mask.
        m_f->resumeComplet(QStringLiteral("032007"), 2, 1, QStringLiteral("DEMB0010"), QStringLiteral("05012007"));
        FicheResume& f = ouvrir(QStringLiteral("0320070011111"), methode);
        // 15/01 is stored, so only 08/01 and 22/01 are offered.
        QCOMPARE(f.ecran().lundis, (QStringList{"08/01/2007", "22/01/2007"}));
        QCOMPARE(f.ecran().DateL, lundi);
        QCOMPARE(f.ecran().Code[0], QStringLiteral("Z50"));
        QCOMPARE(f.ecran().Actes[0], QStringLiteral("DEMB0010"));
        QCOMPARE(f.ecran().DateC, QStringLiteral("05/01/2007"));
        QCOMPARE(f.ecran().txtUM, QStringLiteral("U01 "));
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC 01"));
        QCOMPARE(f.ecran().panneaux[3], QStringLiteral("Groupe de démonstration 011 de la catégorie 01"));
        // The status tooltip ends with the grouping return code and its wording.
        QVERIFY(f.ecran().bulleStatut.endsWith(QStringLiteral("|CODE RETOUR: 00 (Groupage effectué sans erreur)")));
        QCOMPARE(f.sAnnee(), QStringLiteral("2007"));
        // The movement's entry date comes back with slashes. The administrative number is padded,
        // which is why it is trimmed before comparing.
        QCOMPARE(f.ficheSM().DateEnt, QStringLiteral("10/01/2007"));
        QCOMPARE(f.ficheSM().NumAdminSejour.trimmed(), QStringLiteral("ADM12"));
    }

    // A patient the database does not hold: no header, no list, and stepping only says so.
    void patientInconnu()
    {
        // Method 2 with an identifier the patient table does not hold.
        FicheResume& f = ouvrir(QString(), 2, nullptr, QStringLiteral("INCONNU"));
        QCOMPARE(f.ecran().titre, QStringLiteral("R.H.S."));
        QVERIFY(f.entete().isEmpty());
        // Stepping forward with an empty list raises exactly one message, and the fins counter
        // stays at zero.
        f.Command1_Click(1);
        QCOMPARE(m_interlocuteur.messages.size(), size_t(1));
        QCOMPARE(m_interlocuteur.messages[0].texte, QStringLiteral("Fin de liste atteinte"));
        QCOMPARE(m_interlocuteur.fins, 0);
    }

    // The summaries in year then week order; each one stepped to is shown with its catalogue, acts, date and
    // diagnoses as its year wants them; the ends of the list say so and wrap.
    void parcours()
    {
        // Four summaries are stored out of order. 2007 gets three acts and a type "6"; 2006 gets
        // two short acts and the unreadable date "123"; 2004 gets one act.
        m_f->resumeComplet(QStringLiteral("012007"), 2, 3, QStringLiteral("DEMB0010DEMB0020DEMB0030"),
                           QStringLiteral("05012007"), QStringLiteral("6"));
        m_f->resumeComplet(QStringLiteral("102006"), 0, 2, QStringLiteral("DA01DA02"), QStringLiteral("123"));
        m_f->resumeComplet(QStringLiteral("522006"), 0, 0, QString());
        m_f->resumeComplet(QStringLiteral("102004"), 2, 1, QStringLiteral("DEMB0030"));
        // Opens the 2007 week in modify mode.
        FicheResume& f = ouvrir(QStringLiteral("0120071111111"), 2);
        QStringList ordre;
        // resumes() returns the stored summaries sorted by year, then by week within the year.
        for (const QSqlRecord& r : f.resumes())
            ordre << r.value(QStringLiteral("NumSem")).toString();
        QCOMPARE(ordre, (QStringList{"102004", "102006", "522006", "012007"}));
        QCOMPARE(f.semaineCourante(), QStringLiteral("012007"));
        // 2007: three acts of 8, twenty diagnoses, the rehabilitation domain of type 6.
        QCOMPARE(f.ecran().Actes[2], QStringLiteral("DEMB0030"));
        QCOMPARE(f.ecran().Actes[3], QString());
        // Nineteen separators mean twenty diagnosis slots.
        QCOMPARE(f.ecran().LibDiag.count(u'|'), 19);
        QVERIFY(f.ecran().LibDiag.endsWith(QStringLiteral("|Z54")));
        QVERIFY(f.ecran().ORF && !f.ecran().OSSM);

        // Sets modify mode before stepping; the check below confirms that wrapping does not change
        // it.
        f.iMethode(2);
        // Stepping forward from the last summary wraps to the first, week 10 of 2004, whose Monday
        // is 01/03/2004. The message has no icon.
        f.Command1_Click(1);
        QCOMPARE(m_interlocuteur.messages.back().texte, QStringLiteral("Fin de liste atteinte"));
        QCOMPARE(m_interlocuteur.messages.back().icone, Icone::Aucune);
        QCOMPARE(f.ecran().DateL, QStringLiteral("01/03/2004"));
        QCOMPARE(int(f.iCatalogue()), 2);
        QCOMPARE(f.ecran().optCatalog, 1);
        QCOMPARE(int(f.iMethode()), 2);
        // The interlocutor's debuts and fins counts must match after stepping.
        QCOMPARE(m_interlocuteur.debuts, m_interlocuteur.fins);

        // Next comes week 10 of 2006, Monday 06/03/2006. Its acts are four characters long, its
        // catalogue is 0, and the domain is off.
        f.Command1_Click(1);
        QCOMPARE(f.ecran().DateL, QStringLiteral("06/03/2006"));
        QCOMPARE(f.ecran().Actes[0], QStringLiteral("DA01"));
        QCOMPARE(f.ecran().Actes[1], QStringLiteral("DA02"));
        QCOMPARE(int(f.iCatalogue()), 0);
        // The unreadable date "123" shows as zeros on screen and is left empty in the record.
        QCOMPARE(f.ecran().DateC, QStringLiteral("00/00/0000"));
        QCOMPARE(f.ficheRHS().DateC, QString());
        QCOMPARE(f.ecran().LibDiag, QStringLiteral("I25|DM010|||"));
        QVERIFY(!f.ecran().domaineActif);
        QCOMPARE(f.ecran().Dependance[1], QStringLiteral("2"));
        QCOMPARE(f.ecran().Tmp[11], QStringLiteral("30"));
        QVERIFY(f.ecran().chkFauteuilR);

        // Back from 2006 to 2004, then back again past the start, which wraps to the 2007 week
        // with the start-of-list message.
        f.Command1_Click(0);
        f.Command1_Click(0);
        QCOMPARE(m_interlocuteur.messages.back().texte, QStringLiteral("Début de liste atteint"));
        QCOMPARE(f.semaineCourante(), QStringLiteral("012007"));
        QCOMPARE(f.ecran().DateL, QStringLiteral("01/01/2007"));
    }

    // A stored week its year lacks gives no Monday: the summary is shown all the same, and the week takes no
    // Monday from the free ones.
    void semaineSansLundi()
    {
        // 2005 has no week 53, so this stored week has no Monday.
        m_f->resumeComplet(QStringLiteral("532005"), 2, 0, QString());
        FicheResume& f = ouvrir(QStringLiteral("5320051111111"), 2);
        QCOMPARE(f.ficheRHS().Lundi, QString());
        QCOMPARE(f.ecran().DateL, QString());
        QCOMPARE(f.ecran().Code[0], QStringLiteral("Z50"));
        // The free Mondays are those of the fixture's movement and are not reduced by the stored
        // week.
        QCOMPARE(f.ecran().lundis, (QStringList{"08/01/2007", "15/01/2007", "22/01/2007"}));
        QVERIFY(m_interlocuteur.messages.empty());
    }

    // A key resets its section when it is a number that rounds to 1; anything else carries the section over.
    void reprise_data()
    {
        // Each row writes a value under the "Dependances" key of the "Variables" section and says
        // whether that key is then removed and whether the dependence section should be reset.
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<bool>("absente");
        QTest::addColumn<bool>("remise");
        QTest::newRow("un") << "1" << false << true;
        QTest::newRow("un_decimal") << "1.0" << false << true;
        // "0.6" rounds to 1, so it resets; "0", a word and an empty value do not.
        QTest::newRow("arrondi") << "0.6" << false << true;
        QTest::newRow("zero") << "0" << false << false;
        QTest::newRow("mot") << "abc" << false << false;
        QTest::newRow("vide") << "" << false << false;
        QTest::newRow("absente") << "" << true << false;
    }
    void reprise()
    {
        QFETCH(QString, valeur);
        QFETCH(bool, absente);
        QFETCH(bool, remise);
        // Every known key is set to "0" first, so only the dependence key can cause a reset.
        for (const char* cle : FixtureResume::kCles)
            m_f->ecrire("Variables", cle, QStringLiteral("0"));
        m_f->ecrire("Variables", "Dependances", valeur);
        // To make the key absent, the raw settings bytes are rewritten with the key renamed and
        // written back.
        if (absente) {
            QFile ini(m_f->ini);
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QByteArray texte = ini.readAll();
            ini.close();
            texte.replace("Dependances=", "Autre=");
            QVERIFY(OutilsTest::ecrireOctets(m_f->ini, texte));
        }
        FicheResume& f = fiche(tableau("2", "", "", "", ""));
        // Screen and record are filled with values no reset would give, so any reset shows up.
        f.ecran().Dependance.fill(QStringLiteral("3"));
        f.ecran().Tmp.fill(QStringLiteral("15"));
        f.ficheRHS().Dependance[2] = 3;
        f.ficheRHS().Tmp[2] = 15;
        f.ReinitControles();
        f.ReinitEnregistrement();
        // A reset puts "1" on screen and 1 in the record; otherwise the filled value 3 remains.
        QCOMPARE(f.ecran().Dependance[5], remise ? QStringLiteral("1") : QStringLiteral("3"));
        QCOMPARE(int(f.ficheRHS().Dependance[2]), remise ? 1 : 3);
        // The other sections, at "0", carry over.
        QCOMPARE(f.ecran().Tmp[0], QStringLiteral("15"));
        QCOMPARE(int(f.ficheRHS().Tmp[2]), 15);
    }

    void ajusterType_data()
    {
        QTest::addColumn<QString>("lundi");
        QTest::addColumn<bool>("orf");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attendu");
        // Each row gives a Monday, whether ORF is chosen, a type and the adjusted type expected.
        // Before 2007 the type is left alone. In 2007, with ORF, "1" becomes "5"; without it, "6"
        // becomes "2" and "2" stays.
        QTest::newRow("2006_inchange") << "09/01/2006" << true << "1"
                                       << "1";
        QTest::newRow("2007_reeducation") << "08/01/2007" << true << "1"
                                          << "5";
        QTest::newRow("2007_medical") << "08/01/2007" << false << "6"
                                      << "2";
        QTest::newRow("2007_deja_medical") << "08/01/2007" << false << "2"
                                           << "2";
    }
    void ajusterType()
    {
        QFETCH(QString, lundi);
        QFETCH(bool, orf);
        QFETCH(QString, type);
        QFETCH(QString, attendu);
        FicheResume& f = fiche(tableau("2", "", "", "", ""));
        // The Monday is validated first so the form's year is set before the type is adjusted.
        f.ecran().texteLundi = lundi;
        (void)f.cboLundi_Valider();
        f.ecran().ORF = orf;
        // ORF and OSSM are always set opposite to each other here.
        f.ecran().OSSM = !orf;
        QCOMPARE(f.AjusterTypeActiv(type), attendu);
    }

    // A section that cannot be read is named; what was read before stays, the rest keeps what it held.
    // Blank act boxes keep their place.
    void lireSaisie()
    {
        // A modify-mode form with no summary chosen. The screen gets a Monday, a date and acts in
        // boxes 0 and 2, and the fifth time box is emptied so that its section cannot be read.
        FicheResume& f = ouvrir(QString(), 2);
        f.ecran().DateL = QStringLiteral("08/01/2007");
        f.ecran().DateC = QStringLiteral("05/01/2007");
        f.ecran().Actes[0] = QStringLiteral("DEMB0010");
        f.ecran().Actes[2] = QStringLiteral("DEMB0020");
        f.ecran().Tmp[4].clear();
        // Set beforehand to check that a section after the failing one keeps its value.
        f.ficheRHS().Dependance[1] = 4;
        // LireSaisie returns false, names the failing section, and keeps what was read before it.
        QVERIFY(!f.LireSaisie());
        QCOMPARE(m_interlocuteur.messages.back().texte, QStringLiteral("Problème rencontré sur Temps intervenants"));
        QCOMPARE(m_interlocuteur.messages.back().titre, QStringLiteral("Problème"));
        // The date is stored without its slashes.
        QCOMPARE(f.ficheRHS().DateC, QStringLiteral("05012007"));
        // Two acts are counted. The record is indexed from 1, so screen boxes 0 and 2 land in
        // slots 1 and 3, and slot 2 stays blank.
        QCOMPARE(f.ficheRHS().NbActes, 2);
        QCOMPARE(f.ficheRHS().Actes[3], QStringLiteral("DEMB0020"));
        QCOMPARE(f.ficheRHS().Actes[2], QString());
        QCOMPARE(int(f.ficheRHS().Dependance[1]), 4);

        // Once the time box is fixed, the next failure is the diagnoses: twenty-one entries are
        // one more than the twenty slots.
        f.ecran().Tmp[4] = QStringLiteral("0");
        // The last sheet in the holder is the one opened by this test.
        FeuilleLogique& feuille = *m_feuilles->feuilles.back();
        feuille.diagnostics.liste = QStringList(21, QStringLiteral("I10")).join(u'|');
        QVERIFY(!f.LireSaisie());
        QCOMPARE(m_interlocuteur.messages.back().texte,
                 QStringLiteral("Problème rencontré sur Diagnostics associés significatifs"));
        // One padded code and one blank entry are accepted. The code keeps its padding to eight
        // characters, and its label is looked up.
        feuille.diagnostics.liste = QStringLiteral("I10     |        ");
        QVERIFY(f.LireSaisie());
        QCOMPARE(f.ficheRHS().Diag[1], QStringLiteral("I10     "));
        QCOMPARE(f.ficheRHS().LibDiag[1], QStringLiteral("Hypertension essentielle (primitive)"));
        QCOMPARE(int(f.ficheRHS().FauteuilR), 2);
        QCOMPARE(f.ficheRHS().DateC, QStringLiteral("05012007"));
        // A date of all zeros is stored as eight blanks.
        f.ecran().DateC = QStringLiteral("00/00/0000");
        QVERIFY(f.LireSaisie());
        QCOMPARE(f.ficheRHS().DateC, QStringLiteral("        "));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestFicheResume)
#include "tst_FicheResume.moc"
