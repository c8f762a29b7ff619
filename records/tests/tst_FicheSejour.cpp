/*
 * Exercises the stay card. Each card is built on a recording interlocutor and given the fixture's
 * connection string. The tests cover the Enter key in the code and date boxes, leaving the unit
 * and stay-number boxes, labels read from Cfg_Mvt.ini, filling the boxes from a stored movement,
 * the mode/partner combination lists, the checks before a command, the movement key the card
 * builds and its agreement with the RHS line builder, the recheck of the stay number, counting
 * changed fields, and connection failures. Each test gets a fresh Fixture, and the messages the
 * card shows are compared as texts, titles and icons. Several tests first give the card patient,
 * stay and movement keys, because what it reads depends on them.
 */
#include "FauxGroupeur.h"
#include "FicheSejour.h"
#include "Fixture.h"
#include "FormatsRHS.h"
#include "LigneRHS.h"
#include "Semaines.h"

#include <QTest>

using Champ = FicheSejour::Champ;
// Registers Champ with Qt's meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(FicheSejour::Champ)

namespace {

// Keeps only the text of each message, in the order they were shown.
QStringList textes(const InterlocuteurTest& i)
{
    QStringList r;
    for (const auto& m : i.messages)
        r << m.texte;
    return r;
}

} // namespace

class TestFicheSejour : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Passed to every card built in this test; it is replaced in init so messages never carry over
    // between tests.
    InterlocuteurTest i;

    // A card on the fixture's database.
    std::unique_ptr<FicheSejour> fiche()
    {
        // Every call builds a new card, so tests that call fiche() twice share no card state.
        auto r = std::make_unique<FicheSejour>(i);
        r->Connection(f->chaine());
        return r;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        i = InterlocuteurTest();
    }
    void cleanup() { f.reset(); }

    // Enter in a code box: the list shows the code's label (empty when it has none), entry mode 8 and exit mode 9
    // give their partner one space, and the rule names the next field.
    void codes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<bool>("libelle");
        QTest::addColumn<bool>("espace");
        QTest::addColumn<Champ>("suivant");
        // Entry mode 8 has a label, asks for one space in the provenance box and jumps to the exit
        // date.
        QTest::newRow("entree_8") << 1 << QStringList{"8", "", "", ""} << true << true << Champ::MaskEdBox1_1;
        // Entry mode 6 has a label and goes on to the provenance box, with no space given.
        QTest::newRow("entree_6") << 1 << QStringList{"6", "", "", ""} << true << false << Champ::Text2_2;
        // Code 5 has no label in the file, so the rule names no next field.
        QTest::newRow("entree_sans_libelle") << 1 << QStringList{"5", "", "", ""} << false << false << Champ::Aucun;
        // Provenance 1 after mode 6 has a label and moves to the exit date.
        QTest::newRow("provenance") << 2 << QStringList{"6", "1", "", ""} << true << false << Champ::MaskEdBox1_1;
        // The space given after 8 has no label of its own, yet the focus still moves to the exit
        // date.
        QTest::newRow("provenance_espace_apres_8")
            << 2 << QStringList{"8", " ", "", ""} << false << false << Champ::MaskEdBox1_1;
        QTest::newRow("provenance_sans_libelle")
            << 2 << QStringList{"6", "9", "", ""} << false << false << Champ::Aucun;
        // Exit mode 9 has a label, gives the destination box one space and goes to the command.
        QTest::newRow("sortie_9") << 3 << QStringList{"", "", "9", ""} << true << true << Champ::Command1_0;
        QTest::newRow("sortie_6") << 3 << QStringList{"", "", "6", ""} << true << false << Champ::Text2_4;
        QTest::newRow("sortie_sans_libelle") << 3 << QStringList{"", "", "5", ""} << false << false << Champ::Aucun;
        // After exit 8, a destination with no label still moves to the command.
        QTest::newRow("destination_sans_libelle_apres_8")
            << 4 << QStringList{"", "", "8", "5"} << false << false << Champ::Command1_0;
        QTest::newRow("destination_espace_apres_9")
            << 4 << QStringList{"", "", "9", " "} << false << false << Champ::Command1_0;
        // The rule is not symmetric: after 8 a destination that has a label names no next field,
        // and after 6 an unlabelled one does not either.
        QTest::newRow("destination_libelle_apres_8")
            << 4 << QStringList{"", "", "8", "1"} << true << false << Champ::Aucun;
        QTest::newRow("destination_sans_libelle_apres_6")
            << 4 << QStringList{"", "", "6", "5"} << false << false << Champ::Aucun;
    }
    void codes()
    {
        QFETCH(int, index);
        QFETCH(QStringList, boites);
        QFETCH(bool, libelle);
        QFETCH(bool, espace);
        QFETCH(Champ, suivant);
        FicheSejour::Saisie s;
        s.Text2_1 = boites[0];
        s.Text2_2 = boites[1];
        s.Text2_3 = boites[2];
        s.Text2_4 = boites[3];
        // Index 1 to 4 picks the box among Text2_1 to Text2_4; an empty result means the key did
        // nothing.
        const auto r = fiche()->Text2_KeyDown(index, s);
        QVERIFY(r);
        // The sections of Cfg_Mvt.ini in box order, so index 1 reads ModeEntree and index 4 reads
        // Destination.
        const char* sections[] = {"ModeEntree", "Provenance", "ModeSortie", "Destination"};
        const QString attendu =
            libelle ? Module6::LireIni(f->chemin("Cfg_Mvt.ini"), QLatin1String(sections[index - 1]), boites[index - 1])
                    : QString();
        // Keeps a row that claims a label from passing on an empty lookup compared with an empty
        // result.
        QVERIFY(!libelle || !attendu.isEmpty());
        QCOMPARE(r->libelle, attendu);
        QCOMPARE(r->partenaireEspace, espace);
        QCOMPARE(r->suivant, suivant);
        QVERIFY(i.messages.empty());
    }

    // An empty code box does nothing.
    void codeVide()
    {
        FicheSejour::Saisie s;
        s.Text2_1 = QStringLiteral("8");
        // The provenance box is empty, so nothing happens even though entry mode 8 is typed.
        QVERIFY(!fiche()->Text2_KeyDown(2, s));
    }

    // Enter in a date box: the order of the two dates, the same day passing; a text that is no date clears that
    // side, with a message unless the box is empty; the focus goes back to the box.
    void dates_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("sortie");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<bool>("effacer");
        QTest::addColumn<Champ>("suivant");
        // The mask an untouched date box holds.
        const QString vide = FicheSejour::kDateVide;
        // Index 0 is the entry box and 1 the exit box. Dates in the wrong order are told as
        // information; the box is not cleared and keeps the focus.
        QTest::newRow("entree_apres_sortie") << 0 << "15/03/2005"
                                             << "10/03/2005"
                                             << "Date saisie > Date de Sortie"
                                             << "Information" << false << Champ::MaskEdBox1_0;
        QTest::newRow("sortie_avant_entree") << 1 << "15/03/2005"
                                             << "10/03/2005"
                                             << "Date saisie < Date d'Entrée"
                                             << "Information" << false << Champ::MaskEdBox1_1;
        // Dates in order move the focus to the code box that follows the date.
        QTest::newRow("entree_avant_sortie") << 0 << "10/03/2005"
                                             << "15/03/2005"
                                             << ""
                                             << "" << false << Champ::Text2_1;
        QTest::newRow("sortie_apres_entree") << 1 << "10/03/2005"
                                             << "15/03/2005"
                                             << ""
                                             << "" << false << Champ::Text2_3;
        // The same day on both sides passes as being in order.
        QTest::newRow("meme_jour") << 1 << "10/03/2005"
                                   << "10/03/2005"
                                   << ""
                                   << "" << false << Champ::Text2_3;
        // When the other side is not a valid date nothing is compared, and the entry box passes
        // on.
        QTest::newRow("entree_sortie_invalide") << 0 << "10/03/2005"
                                                << "31/02/2005"
                                                << ""
                                                << "" << false << Champ::Text2_1;
        // The box's own date is impossible: it is cleared and told under the title "Champ Date".
        QTest::newRow("sortie_31_fevrier") << 1 << "10/03/2005"
                                           << "31/02/2005"
                                           << "Saisir une date valide"
                                           << "Champ Date" << true << Champ::MaskEdBox1_1;
        QTest::newRow("entree_incomplete") << 0 << "10/03/20__" << vide << "Saisir une date valide"
                                           << "Champ Date" << true << Champ::MaskEdBox1_0;
        // An empty exit mask is cleared without a message.
        QTest::newRow("sortie_videe") << 1 << "10/03/2005" << vide << ""
                                      << "" << true << Champ::MaskEdBox1_1;
    }
    void dates()
    {
        QFETCH(int, index);
        QFETCH(QString, entree);
        QFETCH(QString, sortie);
        QFETCH(QString, message);
        QFETCH(QString, titre);
        QFETCH(bool, effacer);
        QFETCH(Champ, suivant);
        FicheSejour::Saisie s;
        s.MaskEdBox1_0 = entree;
        s.MaskEdBox1_1 = sortie;
        const auto r = fiche()->MaskEdBox1_KeyDown(index, s);
        QCOMPARE(r.effacer, effacer);
        QCOMPARE(r.suivant, suivant);
        if (message.isEmpty()) {
            QCOMPARE(textes(i), QStringList());
        } else {
            QCOMPARE(textes(i), QStringList{message});
            QCOMPARE(i.messages[0].titre, titre);
            QCOMPARE(i.messages[0].icone, Icone::Information);
        }
    }

    // Keys are whole numbers ("01" is 1); a key that is no number, or a label missing, fills nothing, while a
    // typed code still finds its label in the file.
    void listes()
    {
        QStringList cles;
        QStringList valeurs;
        // Reads the test data copy of Cfg_Mvt.ini, not the fixture's file.
        const QString cfg = QStringLiteral(VANTOR_TEST_DATA "/Cfg_Mvt.ini");
        Module6::LireSectionIni(QStringLiteral("ModeEntree"), cles, valeurs, cfg);
        // Keys are read as whole numbers: the first entry of ModeEntree in that file comes back
        // with code 1 and the label Mutation.
        const auto entrees = FicheSejour::entreesListe(cles, valeurs);
        QVERIFY(entrees);
        QCOMPARE(entrees->size(), size_t(2));
        QCOMPARE((*entrees)[0].libelle, QStringLiteral("Mutation"));
        QCOMPARE((*entrees)[0].code, 1);

        Module6::LireSectionIni(QStringLiteral("ModeSortie"), cles, valeurs, cfg);
        // The ModeSortie section of that file holds a key or label the list refuses, so no list is
        // built.
        QVERIFY(!FicheSejour::entreesListe(cles, valeurs));
        // Three keys with only two labels, one of them a blank key, also give no list.
        QVERIFY(!FicheSejour::entreesListe({"", "1", "2"}, {"", "un"}));

        // The data copy then replaces the fixture's file, whose ModeSortie could not fill the list
        // above.
        QVERIFY(QFile::remove(f->chemin("Cfg_Mvt.ini")));
        QVERIFY(QFile::copy(cfg, f->chemin("Cfg_Mvt.ini")));
        FicheSejour::Saisie s;
        s.Text2_3 = QStringLiteral("9");
        const auto r = fiche()->Text2_KeyDown(3, s);
        QVERIFY(r);
        QCOMPARE(r->libelle, QStringLiteral("Deces"));
        QCOMPARE(r->suivant, Champ::Command1_0);
    }

    // Leaving the unit list: completed to four, refused from five characters, a blank one told.
    void unite_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retour");
        QTest::addColumn<QString>("resultat");
        // Two characters are padded to four, and the box does not ask for the focus back.
        QTest::newRow("deux") << "AB"
                              << "" << false << "AB  ";
        QTest::newRow("quatre") << "ABCD"
                                << "" << false << "ABCD";
        // Five characters are told, returned as typed, and retour asks for the focus back.
        QTest::newRow("cinq") << "ABCDE"
                              << "Longueur du champ dépasse 4 caractères." << true << "ABCDE";
        // A trailing blank counts as a character, so "ABCD " is refused like five letters.
        QTest::newRow("quatre_et_espace") << "ABCD "
                                          << "Longueur du champ dépasse 4 caractères." << true << "ABCD ";
        // Blanks only are told, but the text is not padded and the focus is not asked back.
        QTest::newRow("blanc") << "  "
                               << "Unité Médicale non renseigné" << false << "  ";
    }
    void unite()
    {
        QFETCH(QString, texte);
        QFETCH(QString, message);
        QFETCH(bool, retour);
        QFETCH(QString, resultat);
        const auto r = fiche()->quitterUnite(texte);
        QCOMPARE(r.retour, retour);
        QCOMPARE(r.texte, resultat);
        QCOMPARE(textes(i), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The administrative stay number is right-aligned and kept; another patient's stay holding it is told (and
    // nothing is refused), the patient's own stays are not; a blank one is asked for and keeps the number.
    void idSejour_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cle");
        // Three characters right-aligned in 20 need 17 leading blanks, and that padded text
        // becomes the card's key.
        QTest::newRow("nouveau") << "123"
                                 << "A0001"
                                 << "" << QString(17, u' ') + "123";
        // A number held by another patient's stay is told, but the key still takes it.
        QTest::newRow("autre_patient") << "ADM5"
                                       << "A0001"
                                       << "Identifiant Séjour déjà alloué pour un autre patient."
                                       << QString(16, u' ') + "ADM5";
        // A stay of the same patient holding the number raises no message.
        QTest::newRow("meme_patient") << "ADM10"
                                      << "A0001"
                                      << "" << QString(15, u' ') + "ADM10";
        // A blank number is asked for, and the key keeps the earlier "avant".
        QTest::newRow("blanc") << "   "
                               << "A0001"
                               << "Compléter l'identifiant séjour"
                               << "avant";
    }
    void idSejour()
    {
        QFETCH(QString, texte);
        QFETCH(QString, patient);
        QFETCH(QString, message);
        QFETCH(QString, cle);
        // remplir loads the fixture's sample patients and stays, which these rows look up.
        f->remplir();
        auto c = fiche();
        c->ClePatient(Fixture::idPat(patient));
        // A known earlier key lets the blank row show that the key is kept.
        c->CleAdmSejour(QStringLiteral("avant"));
        const QString r = c->quitterIdSejour(texte);
        // The text returned for the box is always 20 wide and holds the typed content, trimmed
        // alike.
        QCOMPARE(r.size(), 20);
        QCOMPARE(r.trimmed(), texte.trimmed());
        QCOMPARE(c->cleAdmSejour(), cle);
        QCOMPARE(textes(i), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A stored type shows the label of its type less four from 5 on; a code that is no number shows nothing.
    void typeActivite()
    {
        auto c = fiche();
        const QString cfg = f->chemin("Cfg_Mvt.ini");
        // Codes from 5 on look up the code less four: 5 gives key 1, 6 gives 2 and 8 gives 4,
        // while 1 and 4 read their own key.
        for (const auto& [code, cle] : {std::pair{"1", "1"}, {"5", "1"}, {"6", "2"}, {"4", "4"}, {"8", "4"}})
            QCOMPARE(c->libelleTypeActivite(QLatin1String(code)),
                     Module6::LireIni(cfg, QStringLiteral("TypeActivite"), QLatin1String(cle)));
        // An empty code and a letter both give no label.
        QVERIFY(!c->libelleTypeActivite(QString()));
        QVERIFY(!c->libelleTypeActivite(QStringLiteral("A")));
    }

    // A movement shown as it is (its exit part only at level 0), or as the start of the next one: the exit of
    // 12/03/2005 with 6 and 2 becomes the entry, with the unit and the note, and no exit.
    void mouvements()
    {
        // One patient with stay 7 and one movement in unit U7: it enters on 01/03/2005 with mode 8
        // and a blank provenance, and leaves on 12/03/2005 with mode 6 and destination 2.
        f->patient("P1", "MARTIN", "Paul", "01011950", 1, "75001", 0);
        f->sejourDe("P1", 7, 1, "70");
        const QString id = f->mouvement(7, "U7  ", "01032005", "8", " ", "12032005", "6", "2");
        // The movement's Opt2 holds a note, which the movement built to follow it must carry in
        // Text4.
        f->cx->executer("UPDATE MVT SET Opt2 = 'note' WHERE IdMvt = ?", {id});
        auto c = fiche();
        c->ClePatient(Fixture::idPat("P1"));
        c->CleSejour(DossierProgramme::sejour(7));
        c->CleMvt(id);
        // The name is the family name and first name joined by one space.
        QCOMPARE(c->nomPatient(), QStringLiteral("MARTIN Paul"));
        // The stay was created with type 1, read back as the text "1", and its Opt1 is unset.
        QCOMPARE(c->sejour()->TypeActiv, QStringLiteral("1"));
        QVERIFY(!c->sejour()->Opt1);

        // Level 0 fills both sides, with slashes put into the stored eight-digit dates.
        const auto tel = FicheSejour::RemplirMouvement(*c->mouvement(), 0);
        QCOMPARE(*tel.cboUM, QStringLiteral("U7  "));
        QCOMPARE(*tel.MaskEdBox1_0, QStringLiteral("01/03/2005"));
        QCOMPARE(*tel.Text2_2, QStringLiteral(" "));
        QCOMPARE(*tel.MaskEdBox1_1, QStringLiteral("12/03/2005"));
        QCOMPARE(*tel.Text2_4, QStringLiteral("2"));
        // At level 1 the exit part is left out.
        QVERIFY(!FicheSejour::RemplirMouvement(*c->mouvement(), 1).MaskEdBox1_1);

        // The following movement takes the unit and the note, its entry date is the earlier exit
        // date, and its mode and provenance are the earlier exit mode and destination.
        const auto suivant = FicheSejour::RemplirMouvement(*c->mouvementPrecedent(), 1);
        QCOMPARE(*suivant.cboUM, QStringLiteral("U7  "));
        QCOMPARE(*suivant.Text4, QStringLiteral("note"));
        QCOMPARE(*suivant.MaskEdBox1_0, QStringLiteral("12/03/2005"));
        QCOMPARE(*suivant.Text2_1, QStringLiteral("6"));
        QCOMPARE(*suivant.Text2_2, QStringLiteral("2"));
        QVERIFY(!suivant.MaskEdBox1_1 && !suivant.Text2_3 && !suivant.Text2_4);

        // A blank stored date leaves the box as it is.
        f->cx->executer("UPDATE MVT SET DateEnt = '        ' WHERE IdMvt = ?", {id});
        QVERIFY(!FicheSejour::RemplirMouvement(*c->mouvement(), 0).MaskEdBox1_0);
    }

    // The units in the order of their codes whatever their case, blank codes left out, each with its label.
    void unites()
    {
        // The rows are B2, a lower-case a1 with a NULL label, a blank code, and C3 without
        // padding.
        f->cx->executer("INSERT INTO UM VALUES ('B2  ', 'Bé deux'), ('a1  ', NULL), ('    ', 'blanc'), ('C3', 'C')");
        const auto u = fiche()->unites();
        // The blank code is left out and a1 comes before B2 whatever the case; a NULL label reads
        // as empty, and C3 stays unpadded.
        QCOMPARE(u.size(), size_t(3));
        QCOMPARE(u[0].code, QStringLiteral("a1  "));
        QCOMPARE(u[0].libelle, QString());
        QCOMPARE(u[1].code, QStringLiteral("B2  "));
        QCOMPARE(u[1].libelle, QStringLiteral("Bé deux"));
        QCOMPARE(u[2].code, QStringLiteral("C3"));
    }

    // Mode and partner joined: a pair of digits refused by its list, anything holding another character refused,
    // both boxes empty accepted.
    void combinaisons_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("partenaire");
        QTest::addColumn<bool>("sortie");
        QTest::addColumn<bool>("refusee");
        // Entry mode 8 with a blank provenance is allowed.
        QTest::newRow("entree_8_espace") << "8"
                                         << " " << false << false;
        // Entry mode 6 with an empty provenance is refused, while 6 with 1 below is allowed.
        QTest::newRow("entree_6_seul") << "6"
                                       << "" << false << true;
        QTest::newRow("entree_61") << "6"
                                   << "1" << false << false;
        // 9 with an empty partner is refused on entry but allowed on exit, since each side has its
        // own list.
        QTest::newRow("entree_9") << "9"
                                  << "" << false << true;
        QTest::newRow("sortie_9") << "9"
                                  << "" << true << false;
        // 8 with 1 is refused on exit.
        QTest::newRow("sortie_81") << "8"
                                   << "1" << true << true;
        // A letter in either box refuses the pair.
        QTest::newRow("lettre") << "6"
                                << "A" << true << true;
        QTest::newRow("vides") << ""
                               << "" << false << false;
        // Two blanks pass on exit.
        QTest::newRow("blancs") << " "
                                << " " << true << false;
    }
    void combinaisons()
    {
        QFETCH(QString, mode);
        QFETCH(QString, partenaire);
        QFETCH(bool, sortie);
        QFETCH(bool, refusee);
        QCOMPARE(FicheSejour::CombinaisonInterdite(
                     mode, partenaire, sortie ? FicheSejour::kSortiesInterdites : FicheSejour::kEntreesInterdites),
                 refusee);
    }

    // The checks before a command: every failing one says so in turn; dates and modes only for type 1.
    void validation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("um");
        QTest::addColumn<QStringList>("boites"); // entry date, 4 codes, exit date
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("resultat");
        QTest::addColumn<bool>("effacerEntree");
        QTest::addColumn<bool>("effacerSortie");
        QTest::addColumn<Champ>("champ");
        // The mask of an untouched date box.
        const QString vide = FicheSejour::kDateVide;
        // A new stay's first summary cannot be built without a type, nor a movement stored with a longer unit than
        // its key holds: the card refuses them, whatever key started the command.
        QTest::newRow("type_absent") << ""
                                     << "U1  " << QStringList{vide, "", "", "", "", vide}
                                     << QStringList{"Saisir le type d'activité"} << -1 << false << false
                                     << Champ::cboTypeActivite;
        // Type 2 checks no dates or modes here; only the five-character unit fails, and the focus
        // goes to cboUM.
        QTest::newRow("unite_trop_longue")
            << "2"
            << "ABCDE" << QStringList{vide, "", "", "", "", vide}
            << QStringList{"Longueur du champ dépasse 4 caractères."} << -1 << false << false << Champ::cboUM;
        // A type of one blank counts as absent. Both messages come in order, and the focus goes to
        // the first failing field, the type.
        QTest::newRow("type_absent_unite_trop_longue")
            << " "
            << "ABCD " << QStringList{vide, "", "", "", "", vide}
            << QStringList{"Saisir le type d'activité", "Longueur du champ dépasse 4 caractères."} << -1 << false
            << false << Champ::cboTypeActivite;
        // An impossible entry date is told and the entry box is asked to be cleared.
        QTest::newRow("entree_invalide") << "1"
                                         << "U1  " << QStringList{"31/02/2005", "", "", "", "", vide}
                                         << QStringList{"Saisir une date valide"} << -1 << true << false
                                         << Champ::MaskEdBox1_0;
        // An empty unit and an empty entry date give two messages; the focus goes to the unit, the
        // first of them.
        QTest::newRow("tout_vide") << "1"
                                   << "" << QStringList{vide, "", "", "", "", vide}
                                   << QStringList{"L'unité médicale n'est pas remplie", "Saisir une date valide"} << -1
                                   << true << false << Champ::cboUM;
        // A week of type 5 sits only on a movement that has an entry date, as one of type 1.
        QTest::newRow("type_5_sans_date")
            << "5"
            << "U1  " << QStringList{vide, "", "", "", "", vide} << QStringList{"Saisir une date valide"} << -1 << true
            << false << Champ::MaskEdBox1_0;
        // Type 2 still checks the pairs: entry 9 with an empty provenance and exit 7 with an empty
        // destination. The result is -2, as in every row here that refuses a combination, and -1
        // for the other failures.
        QTest::newRow("deux_paires_refusees")
            << "2"
            << "U1  " << QStringList{vide, "9", "", "7", "", vide}
            << QStringList{"La combinaison (Mode d'Entrée + Provenance) n'est pas admise",
                           "La combinaison (Mode de Sortie + Destination) n'est pas admise"}
            << -2 << false << false << Champ::Text2_2;
        // Both dates without modes: two messages, and the focus goes to the entry mode box.
        QTest::newRow("modes_absents") << "1"
                                       << "U1  " << QStringList{"01/03/2005", "", "", "", "", "10/03/2005"}
                                       << QStringList{"Saisir le Mode d'entrée", "Saisir le Mode de sortie"} << -1
                                       << false << false << Champ::Text2_1;
        // A blank in each of the four code boxes counts as given and passes with result 0.
        QTest::newRow("espaces_admis") << "1"
                                       << "U1  " << QStringList{"01/03/2005", " ", " ", " ", " ", "10/03/2005"}
                                       << QStringList() << 0 << false << false << Champ::Aucun;
        // Exit 8 with destination 1 is refused first, then the reversed dates are told; the focus
        // goes to the exit mode box.
        QTest::newRow("sortie_avant_entree")
            << "1"
            << "U1  " << QStringList{"10/03/2005", "8", " ", "8", "1", "01/03/2005"}
            << QStringList{"La combinaison (Mode de Sortie + Destination) n'est pas admise",
                           "Date de sortie < Date d'Entrée"}
            << -2 << false << false << Champ::Text2_3;
        // The same day on both sides with allowed pairs passes.
        QTest::newRow("meme_jour") << "1"
                                   << "U1  " << QStringList{"10/03/2005", "8", " ", "9", " ", "10/03/2005"}
                                   << QStringList() << 0 << false << false << Champ::Aucun;
        // An impossible exit date does not stop the command (result 0) but asks for the exit box
        // to be cleared.
        QTest::newRow("sortie_invalide") << "1"
                                         << "U1  " << QStringList{"10/03/2005", "8", " ", "9", " ", "1_/03/2005"}
                                         << QStringList() << 0 << false << true << Champ::Aucun;
    }
    void validation()
    {
        QFETCH(QString, type);
        QFETCH(QString, um);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, messages);
        QFETCH(int, resultat);
        QFETCH(bool, effacerEntree);
        QFETCH(bool, effacerSortie);
        QFETCH(Champ, champ);
        FicheSejour::Saisie s;
        s.Text3 = type;
        s.cboUM = um;
        s.MaskEdBox1_0 = boites[0];
        s.Text2_1 = boites[1];
        s.Text2_2 = boites[2];
        s.Text2_3 = boites[3];
        s.Text2_4 = boites[4];
        s.MaskEdBox1_1 = boites[5];
        const auto v = fiche()->ValiderSaisie(s);
        QCOMPARE(textes(i), messages);
        // Every message here is titled Information and shows the Exclamation icon.
        for (const auto& m : i.messages) {
            QCOMPARE(m.titre, QStringLiteral("Information"));
            QCOMPARE(m.icone, Icone::Exclamation);
        }
        QCOMPARE(v.resultat, resultat);
        QCOMPARE(v.effacerEntree, effacerEntree);
        QCOMPARE(v.effacerSortie, effacerSortie);
        QCOMPARE(v.champ, champ);
    }

    // The key the card makes is the one its summary lines carry: stay 13-19, unit 88-91, movement 55-74 of the
    // builder's line for the same record.
    void cles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("um");
        QTest::addColumn<QStringList>("boites"); // entry date, 4 codes, exit date
        QTest::addColumn<QString>("lundi");
        QTest::addColumn<QString>("cle");
        const QString vide = FicheSejour::kDateVide;
        // Stay 123 right-aligned to 7 gives "    123", then U1 padded to 4, the entry date
        // 05012004, mode 6, provenance 1, and ten blanks for the missing exit.
        QTest::newRow("entree_seule") << "1"
                                      << "U1  " << QStringList{"05/01/2004", "6", "1", "", "", vide} << "05/01/2004"
                                      << "    123U1  0501200461" + QString(10, u' ');
        // A unit typed as "U1" is padded in the key; the exit adds 20012004, mode 9 and the blank
        // destination.
        QTest::newRow("deux_cotes") << "1"
                                    << "U1" << QStringList{"05/01/2004", "6", "1", "9", " ", "20/01/2004"}
                                    << "12/01/2004"
                                    << "    123U1  0501200461200120049 ";
        // Type 2 puts no date or code in the key: twenty blanks follow the unit.
        QTest::newRow("type_2") << "2"
                                << "U2  " << QStringList{"05/01/2004", "8", "1", "8", "1", "20/01/2004"} << "12/01/2004"
                                << "    123U2  " + QString(20, u' ');
        // Type 5 keeps entry 8 and its blank provenance; the 2008 week is built with catalogue
        // "2".
        QTest::newRow("entree_8_espace") << "5"
                                         << "U5  " << QStringList{"02/01/2008", "8", " ", "", "", vide} << "07/01/2008"
                                         << "    123U5  020120088 " + QString(10, u' ');
        // An entry date with no mode leaves the whole movement part blank.
        QTest::newRow("date_sans_mode") << "1"
                                        << "U1  " << QStringList{"05/01/2004", "", "", "", "", "20/01/2004"}
                                        << "05/01/2004"
                                        << "    123U1  " + QString(20, u' ');
    }
    void cles()
    {
        QFETCH(QString, type);
        QFETCH(QString, um);
        QFETCH(QStringList, boites);
        QFETCH(QString, lundi);
        QFETCH(QString, cle);
        f->patient("P1", "MARTIN", "Paul", "01011950", 1, "75001", 0);
        // The establishment's Finess is written under Etablissement before the RHS line is built.
        f->ecrire("Etablissement", "Finess", QStringLiteral("123456789"));
        FicheSejour::Saisie s;
        s.Text3 = type;
        s.cboUM = um;
        // The administrative number 55 must come back right-aligned in 20 characters.
        s.txtIdSejour = QStringLiteral("55");
        s.MaskEdBox1_0 = boites[0];
        s.Text2_1 = boites[1];
        s.Text2_2 = boites[2];
        s.Text2_3 = boites[3];
        s.Text2_4 = boites[4];
        s.MaskEdBox1_1 = boites[5];
        auto c = fiche();
        c->CleSejour(QStringLiteral("123"));
        const FicheSM sm = c->LireSaisie(s);
        QCOMPARE(sm.IdMvt, cle);
        QCOMPARE(sm.IdSejour, QStringLiteral("    123"));
        // What a movement stores is what its key says: the unit as the key holds it, no date nor code the key
        // leaves out.
        QCOMPARE(sm.Um, um.leftJustified(4, u' '));
        // Rebuilding the key from the stored unit, dates and codes gives the same key, so the
        // stored fields and the key agree.
        QCOMPARE(FormatsRHS::cleMouvement(sm.IdSejour, sm.Um,
                                          sm.DateEnt + sm.ModeEnt + sm.Provenance + sm.DateSor + sm.ModeSor +
                                              sm.Destination),
                 sm.IdMvt);
        QCOMPARE(sm.NumAdminSejour, QString(18, u' ') + "55");

        FicheRHS r;
        r.Lundi = lundi;
        // Catalogue "2" for the 2008 week and "0" for the others.
        r.Catalogue = lundi.endsWith(QLatin1String("2008")) ? "2" : "0";
        FicheSM pourLigne = sm;
        const QString ligne =
            Module6::ConstruireLigneRHS(f->chaine(), r, pourLigne, QStringLiteral("P1"), type, lundi.right(4));
        // mid counts from zero, so columns 13-19 start at index 12, 88-91 at 87 and 55-74 at 54.
        QCOMPARE(ligne.mid(12, 7) + ligne.mid(87, 4) + ligne.mid(54, 20), sm.IdMvt);
    }

    // A unit of more than four characters cannot be read into a movement.
    void uniteTropLongue()
    {
        FicheSejour::Saisie s;
        s.Text3 = QStringLiteral("2");
        s.cboUM = QStringLiteral("ABCDE");
        auto c = fiche();
        c->CleSejour(QStringLiteral("7"));
        // LireSaisie throws Erreur rather than cutting the unit down to four.
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)c->LireSaisie(s));
    }

    // A new stay's number is checked again at "Suivant": taken by another stay meanwhile (a card of another
    // patient saved first, an import of stays), the next free one becomes the card's; at the largest number the
    // command stops, told. A stored stay or a following movement keep theirs.
    void numeroSejour_data()
    {
        QTest::addColumn<QStringList>("stockes");
        QTest::addColumn<QString>("mvt");
        QTest::addColumn<bool>("accepte");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QStringList>("messages");
        // Stay 13 is free beside a stored 12, so it is kept.
        QTest::newRow("libre") << QStringList{"12"} << "" << true << "13" << QStringList();
        // With 13 taken the next free number is 14.
        QTest::newRow("pris") << QStringList{"12", "13"} << "" << true << "14" << QStringList();
        // With 13 and 40 taken the card takes 41, one past the largest stored number, not 14.
        QTest::newRow("pris_plus_loin") << QStringList{"13", "40"} << "" << true << "41" << QStringList();
        // 9999999 fills all seven places of the stay key, so the command is refused with a message
        // and 13 is kept.
        QTest::newRow("maximum") << QStringList{"13", "9999999"} << "" << false << "13"
                                 << QStringList{"Vous avez atteint le Numéro de séjour maximum"};
        // With a movement key set the number is not checked again, even though 13 is taken.
        QTest::newRow("mouvement_suivant") << QStringList{"12", "13"} << "cle" << true << "13" << QStringList();
    }
    void numeroSejour()
    {
        QFETCH(QStringList, stockes);
        QFETCH(QString, mvt);
        QFETCH(bool, accepte);
        QFETCH(QString, numero);
        QFETCH(QStringList, messages);
        f->patient("P2", "DURAND", "Luc", "02021960", 1, "75002", 0);
        // The stored stays belong to P2, and the card works for P1, so each of them is another
        // patient's stay.
        for (const QString& n : stockes)
            f->sejourDe("P2", n.toInt(), 2, n);
        auto c = fiche();
        c->ClePatient(DossierProgramme::idPat(QStringLiteral("P1")));
        c->CleSejour(QStringLiteral("13"));
        c->CleMvt(mvt);
        c->iView(0);
        QCOMPARE(c->verifierNumeroSejour(), accepte);
        QCOMPARE(c->cleSejour(), numero);
        QCOMPARE(textes(i), messages);
    }

    // Twelve fields compared exactly; the unit changes the key too.
    void differences()
    {
        FicheSejour::Saisie s;
        s.Text3 = QStringLiteral("1");
        s.cboUM = QStringLiteral("U1  ");
        s.MaskEdBox1_0 = QStringLiteral("05/01/2004");
        s.Text2_1 = QStringLiteral("8");
        s.Text2_2 = QStringLiteral(" ");
        s.MaskEdBox1_1 = FicheSejour::kDateVide;
        s.Text4 = QStringLiteral("note");
        auto c = fiche();
        c->CleSejour(QStringLiteral("7"));
        // Definir_Struct records this reading as the old one, so the same boxes then differ in no
        // field.
        c->Definir_Struct(s);
        QCOMPARE(FicheSejour::CompterDifferences(c->LireSaisie(s), c->ancienne()), 0);
        s.cboUM = QStringLiteral("U2  ");
        // Changing the unit changes both the unit field and the key built from it: 2 differences.
        QCOMPARE(FicheSejour::CompterDifferences(c->LireSaisie(s), c->ancienne()), 2);
        s.Text4 = QStringLiteral("Note");
        // The note is compared with its case, adding a third difference.
        QCOMPARE(FicheSejour::CompterDifferences(c->LireSaisie(s), c->ancienne()), 3);
    }

    // An empty connection string is told and kept; a missing file is not created, and the card reads nothing.
    void connexion()
    {
        FicheSejour c(i);
        c.Connection(QString());
        // An empty connection string is told once, titled Echec with the Exclamation icon.
        QCOMPARE(textes(i), QStringList{"Echec de connexion à la base de données."});
        QCOMPARE(i.messages[0].titre, QStringLiteral("Echec"));
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
        QVERIFY(!c.connectee());

        const QString absente = f->chemin("absente.mdb");
        // A string to a file that does not exist is kept as given, yet the card is not connected
        // and shows no further message.
        c.Connection(Base::chaineConnexion(absente));
        QCOMPARE(c.connection(), Base::chaineConnexion(absente));
        QVERIFY(!c.connectee());
        QVERIFY(!QFile::exists(absente));
        // Without a connection the stay reads as absent and the unit list is empty.
        c.CleSejour(QStringLiteral("1"));
        QVERIFY(!c.sejour());
        QVERIFY(c.unites().empty());
        QCOMPARE(i.messages.size(), size_t(1));
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestFicheSejour)
#include "tst_FicheSejour.moc"
