/*
 * Exercises the patient card against a fresh fixture database in each test. It covers the proposed
 * next identifier, the check of each field and where the focus goes next, reading the typed boxes
 * into a patient record, and saving in mode 1 (add) and mode 2 (modify). A recording interlocutor
 * collects every message the card shows. Assertions compare those messages with the PATIENT rows
 * and the NumAdmin column of SEJOUR. The saving tests give the card its mode and connection string
 * before calling Enregistrer; in modify mode the loaded patient arrives through DeclarPAT.
 */
#include "FauxGroupeur.h"
#include "FichePatient.h"
#include "Fixture.h"
#include "LignesBase.h"

#include <QTest>

namespace {

using Champ = FichePatient::Champ;
using Suite = FichePatient::Suite;

// Pads an identifier on the right with blanks to the 20 characters the tables hold, so "A5"
// becomes "A5" followed by 18 blanks. A longer text comes back unchanged, since leftJustified does
// not truncate unless asked.
QString id20(const QString& id)
{
    return id.leftJustified(20, u' ');
}

// Builds a typed card whose first name, female sex and postal code 75001 are fixed. The date
// defaults to the card's empty-date constant, which the ajouter test expects to be stored as
// 00000000 with sex 2.
FichePatient::Saisie saisie(const QString& nom, const QString& id, const QString& date = FichePatient::kDateVide)
{
    FichePatient::Saisie s;
    s.Nom = nom;
    s.Prenom = QStringLiteral("Jean");
    s.DateN = date;
    s.feminin = true;
    s.CodeP = QStringLiteral("75001");
    s.ID = id;
    return s;
}

} // namespace

class TestFichePatient : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Receives every message the card shows. It is replaced in init, so no test sees the messages
    // of an earlier one.
    InterlocuteurTest m_interlocuteur;

    // Gives one string per patient row in identifier order, with its fields separated by "|", as
    // the expected strings in ajouter and modifier show.
    [[nodiscard]] QStringList patients() const
    {
        return OutilsTest::lignes(
            *f->cx, QStringLiteral("SELECT IdPat, Nom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT ORDER BY IdPat"));
    }
    // Gives the NumAdmin of every stay in stay order. The stays are created with their patient's
    // padded identifier there, so this shows whether the stays followed a change of identifier.
    [[nodiscard]] QStringList numAdmins() const
    {
        QStringList r;
        QSqlQuery q = f->cx->executer(QStringLiteral("SELECT NumAdmin FROM SEJOUR ORDER BY IdSejour"));
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // Flattens each message to title|icon number|text, so a whole sequence of messages compares in
    // one QCOMPARE.
    [[nodiscard]] QStringList messages() const
    {
        QStringList r;
        for (const auto& m : m_interlocuteur.messages)
            r << m.titre + u'|' + QString::number(int(m.icone)) + u'|' + m.texte;
        return r;
    }

private Q_SLOTS:
    // Each test starts on a new fixture database, so rows written by one save never reach the next
    // test.
    void init()
    {
        f = std::make_unique<Fixture>();
        m_interlocuteur = InterlocuteurTest();
    }
    void cleanup() { f.reset(); }

    // The largest numeric identifier plus one, exactly at any length; other identifiers take no part.
    void proposer_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("propose");
        // With no patient at all, numbering starts at 1.
        QTest::newRow("vide") << QStringList{} << "1";
        // A letter, an empty identifier, an inner blank or a sign each count as no number, so the
        // proposal stays at 1.
        QTest::newRow("non_numeriques") << QStringList{"A5", "", "1 2", "-3"} << "1";
        // The letter identifier is ignored: 12 is the largest number, so 13 is proposed.
        QTest::newRow("melanges") << QStringList{"7", "12", "A5"} << "13";
        // 100 is the largest value among these, so 101 is proposed.
        QTest::newRow("zeros_en_tete") << QStringList{"0099", "100", "  98"} << "101";
        // Twenty nines is the widest value a 20-character identifier can hold, and
        // 99999999999999999998 still leaves room for it.
        QTest::newRow("vingt_chiffres") << QStringList{"99999999999999999998", "5"} << "99999999999999999999";
        // The 20-digit value lies beyond the signed 64-bit range, yet it is still compared exactly
        // with the 19-digit one and gains one.
        QTest::newRow("au_dela_de_19_chiffres")
            << QStringList{"10000000000000000000", "9999999999999999999"} << "10000000000000000001";
        // No 20-character number is left above twenty nines, so no identifier is proposed.
        QTest::newRow("plus_de_place") << QStringList{"99999999999999999999", "3"} << QString();
    }
    void proposer()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, propose);
        // Each identifier is stored padded to 20, with a placeholder name and a zero date.
        for (const QString& id : ids)
            f->patient(id20(id), QStringLiteral("X"), QString(), QStringLiteral("00000000"), 1, QString(), 0);
        FichePatient fiche;
        fiche.Connexion(f->chaine());
        // value_or turns an absent proposal into an empty string, so the plus_de_place row can
        // compare with QString().
        QCOMPARE(fiche.ProposerIdPat().value_or(QString()), propose);
    }

    // Each field's check: its messages in order with their icons, and the field the focus goes to.
    void controler_data()
    {
        QTest::addColumn<Champ>("champ");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<Champ>("suivant");
        const QString guillemets = QStringLiteral("Les caractères (' ou \") ne sont pas admis");
        // These prefix a message text with its icon number, in the form controler() writes it, so
        // rows can state the icon they expect.
        const auto info = [](const QString& t) { return QStringLiteral("1|") + t; };
        const auto avert = [](const QString& t) { return QStringLiteral("2|") + t; };
        QTest::newRow("nom") << Champ::Nom << "DUPONT" << QStringList{} << Champ::Prenom;
        // A quote in the name is only told as information, and the focus stays on Nom.
        QTest::newRow("nom_apostrophe") << Champ::Nom << "D'ARC" << QStringList{info(guillemets)} << Champ::Nom;
        // A name that both holds quotes and runs to 81 characters gets only the quote message,
        // with the focus kept on Nom.
        QTest::newRow("nom_guillemet_et_long")
            << Champ::Nom << QString(81, u'"') << QStringList{info(guillemets)} << Champ::Nom;
        QTest::newRow("nom_80") << Champ::Nom << QString(80, u'A') << QStringList{} << Champ::Prenom;
        // 81 letters bring the length warning and no next field at all (Aucun), unlike the quote
        // case.
        QTest::newRow("nom_81") << Champ::Nom << QString(81, u'A')
                                << QStringList{avert("Longueur du Nom > à 80 caractères")} << Champ::Aucun;
        QTest::newRow("prenom") << Champ::Prenom << "Jean" << QStringList{} << Champ::DateN;
        // For the first name the length warning comes alone: 41 apostrophes do not add the quote
        // message.
        QTest::newRow("prenom_41_et_guillemet")
            << Champ::Prenom << QString(41, u'\'') << QStringList{avert("Longueur du Prénom > à 40 caractères")}
            << Champ::Aucun;
        // A quote in an otherwise short first name is told, and no next field is given.
        QTest::newRow("prenom_guillemet") << Champ::Prenom << "J\"" << QStringList{info(guillemets)} << Champ::Aucun;
        // 2004 is a leap year, so 29/02/2004 passes to the sex box, while the same day in 2005
        // below is refused.
        QTest::newRow("date") << Champ::DateN << "29/02/2004" << QStringList{} << Champ::Sexe_1;
        // An impossible day, an empty mask, all zeros and a partly typed day all get the same
        // information message.
        for (const char* d : {"29/02/2005", "__/__/____", "00/00/0000", "1_/02/2005"})
            QTest::newRow(d) << Champ::DateN << QString::fromLatin1(d)
                             << QStringList{info("Veuillez saisir une date valide")} << Champ::Aucun;
        // An empty code gives no message but also no next field; five characters with trailing
        // blanks go on to ID, while six stop.
        QTest::newRow("code_vide") << Champ::CodeP << "" << QStringList{} << Champ::Aucun;
        QTest::newRow("code_5") << Champ::CodeP << "123  " << QStringList{} << Champ::ID;
        QTest::newRow("code_6") << Champ::CodeP << "123456" << QStringList{} << Champ::Aucun;
        QTest::newRow("id") << Champ::ID << "123" << QStringList{} << Champ::Enregistrer;
        // An identifier of blanks only counts as absent.
        QTest::newRow("id_blanc") << Champ::ID << "   " << QStringList{info("Le N°.Patient est obligatoire")}
                                  << Champ::Aucun;
        QTest::newRow("id_21") << Champ::ID << QString(21, u'1') << QStringList{avert("Longueur > à 20 caractères")}
                               << Champ::Aucun;
    }
    void controler()
    {
        QFETCH(Champ, champ);
        QFETCH(QString, texte);
        QFETCH(QStringList, messages);
        QFETCH(Champ, suivant);
        // controler is static: it works on the field and its text alone, with no card or
        // connection.
        const FichePatient::Verdict v = FichePatient::controler(champ, texte);
        QStringList lus;
        for (const auto& m : v.messages)
            lus << QString::number(int(m.icone)) + u'|' + m.texte;
        QCOMPARE(lus, messages);
        QCOMPARE(v.suivant, suivant);
    }

    // The boxes read back as a patient: the date's eight digits, the sex, a code of 5 and an identifier of 20.
    void lireFiche_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("masculin");
        QTest::addColumn<bool>("feminin");
        QTest::addColumn<QString>("attendu"); // DateN|Sexe, or "" when refused
        // An empty mask and an all-zero date both read as 00000000. The masculin box alone gives
        // sex 1, and the feminin box alone gives 2.
        QTest::newRow("date_vide") << "__/__/____" << true << false << "00000000|1";
        QTest::newRow("date_zero") << "00/00/0000" << false << true << "00000000|2";
        // With neither box ticked the sex stays empty.
        QTest::newRow("date") << "01/02/2005" << false << false << "01022005|";
        // With both boxes ticked the result is 2.
        QTest::newRow("deux_sexes") << "01/02/2005" << true << true << "01022005|2";
        // An impossible date makes LireFiche return no record at all.
        QTest::newRow("31_fevrier") << "31/02/2005" << true << false << "";
        QTest::newRow("date_partielle") << "01/02/20__" << true << false << "";
    }
    void lireFiche()
    {
        QFETCH(QString, date);
        QFETCH(bool, masculin);
        QFETCH(bool, feminin);
        QFETCH(QString, attendu);
        // Names lose the blanks around them, as the patient file gives them back.
        FichePatient::Saisie s = saisie(QStringLiteral(" N "), QStringLiteral("123"), date);
        s.Prenom = QStringLiteral("  Jean ");
        s.masculin = masculin;
        s.feminin = feminin;
        // A three-character code must come back padded to 5 as "123  ", and the identifier "123"
        // padded to 20.
        s.CodeP = QStringLiteral("123");
        const std::optional<EnrPatient> p = FichePatient::LireFiche(s);
        // An empty attendu marks the rows where no record is expected.
        QCOMPARE(p.has_value(), !attendu.isEmpty());
        if (!p)
            return;
        QCOMPARE(p->DateN + u'|' + p->Sexe, attendu);
        QCOMPARE(p->CodeGeo, QStringLiteral("123  "));
        QCOMPARE(p->IdPat.texte(), id20(QStringLiteral("123")));
        // A record read from the card is never archived: Archiver is "0".
        QCOMPARE(p->Archiver, QStringLiteral("0"));
        QCOMPARE(p->Nom, QStringLiteral("N"));
        QCOMPARE(p->Prenom, QStringLiteral("Jean"));
    }

    // A saved patient is told and the card cleared; a refusal is told with its number, nothing is written and
    // the card keeps what was typed; a date the box cannot hold stops the save.
    void ajouter()
    {
        FichePatient fiche;
        // Mode 1 adds a patient.
        fiche.Mode(1);
        fiche.Connexion(f->chaine());
        // A successful add asks the caller to clear the card (Vider), and its message carries icon
        // 2.
        QCOMPARE(fiche.Enregistrer(saisie(QStringLiteral("DUPONT"), QStringLiteral("A5")), m_interlocuteur),
                 Suite::Vider);
        QCOMPARE(patients(), (QStringList{id20("A5") + "|DUPONT|00000000|2|75001|0"}));
        QCOMPARE(messages(), (QStringList{"Enregistrer patient|2|Sauvegarde réussi"}));
        // A5 is not a number, so after saving it the next proposal is still 1.
        QCOMPARE(fiche.ProposerIdPat(), QStringLiteral("1"));

        m_interlocuteur.messages.clear();
        FichePatient::Saisie sansSexe = saisie(QStringLiteral("MARTIN"), QStringLiteral("6"));
        sansSexe.feminin = false;
        // Each refused card is paired with the error number its message must carry: "a5" clashes
        // with the stored "A5" whatever the case, the next card ticks no sex box, the third has an
        // 81-letter name, and the last two have a blank and an empty identifier.
        const QList<std::pair<FichePatient::Saisie, int>> refus = {
            {saisie(QStringLiteral("DURAND"), QStringLiteral("a5")), FichePatient::kIdentifiantExistant},
            {sansSexe, FichePatient::kSexeAbsent},
            {saisie(QString(81, u'N'), QStringLiteral("7")), FichePatient::kNomTropLong},
            {saisie(QStringLiteral("BLANC"), QStringLiteral("   ")), FichePatient::kIdentifiantAbsent},
            {saisie(QStringLiteral("VIDE"), QString()), FichePatient::kIdentifiantAbsent},
        };
        for (const auto& [s, numero] : refus) {
            m_interlocuteur.messages.clear();
            // A refusal keeps what was typed (Garder) and shows exactly one message. Only the
            // start of its text is checked: the heading, the error number and CRLF line ends.
            QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
            QCOMPARE(m_interlocuteur.messages.size(), size_t(1));
            const auto& m = m_interlocuteur.messages[0];
            QVERIFY2(
                m.texte.startsWith(QStringLiteral("Problème lors de la sauvegarde\r\nN° erreur:%1\r\n").arg(numero)),
                qPrintable(m.texte));
            QCOMPARE(m.titre, QStringLiteral("Enregistrer patient"));
            QCOMPARE(m.icone, Icone::Exclamation);
        }
        m_interlocuteur.messages.clear();
        // An impossible date gives DateInvalide and an information message before anything is
        // written, so the table still holds the one patient.
        QCOMPARE(fiche.Enregistrer(saisie(QStringLiteral("DURAND"), QStringLiteral("8"), QStringLiteral("31/02/2005")),
                                   m_interlocuteur),
                 Suite::DateInvalide);
        QCOMPARE(messages(), (QStringList{"Information|1|Veuillez saisir une date valide"}));
        QCOMPARE(patients().size(), 1);
    }

    // A new identifier takes the patient's stays with it, and a second save finds the row under it; the
    // identifier "123" is stored as 20 characters in both tables.
    void modifier()
    {
        // A5 owns stays 1 and 2 and B6 owns stay 3, so numAdmins shows that only A5's stays follow
        // its new identifier.
        f->patient(id20("A5"), QStringLiteral("DUPONT"), QStringLiteral("Jean"), QStringLiteral("01022005"), 1,
                   QStringLiteral("75001"), 0);
        f->patient(id20("B6"), QStringLiteral("AUTRE"), QString(), QStringLiteral("00000000"), 2, QString(), 0);
        f->sejourDe(id20("A5"), 1, 1, QStringLiteral("S1"));
        f->sejourDe(id20("A5"), 2, 1, QStringLiteral("S2"));
        f->sejourDe(id20("B6"), 3, 1, QStringLiteral("S3"));
        FichePatient fiche;
        TableauPatient t;
        EnrPatient charge;
        // The loaded record is given unpadded, with a slashed date; Afficher gives the identifier
        // back padded to 20 and the date as it was loaded.
        charge.IdPat = QStringLiteral("A5");
        charge.Nom = QStringLiteral("DUPONT");
        charge.DateN = QStringLiteral("01/02/2005");
        charge.CodeGeo = QStringLiteral("75001");
        // The record reaches the card as a TableauPatient through DeclarPAT, as the application
        // hands it over.
        Module6::PatientVersTableau(charge, t);
        fiche.DeclarPAT(t);
        // Mode 2 modifies the loaded patient.
        fiche.Mode(2);
        fiche.Connexion(f->chaine());
        FichePatient::Saisie s = FichePatient::Afficher(fiche.charge());
        QCOMPARE(s.ID, id20("A5"));
        QCOMPARE(s.DateN, QStringLiteral("01/02/2005"));
        // Only the identifier and the sex change, to a numeric identifier that no patient holds
        // yet.
        s.ID = QStringLiteral("123");
        s.masculin = true;
        s.feminin = false;
        // A modification keeps the card (Garder) and reports "Modification terminé". The row and
        // both A5 stays now hold "123" padded, and B6's stay is untouched.
        QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
        QCOMPARE(messages(), (QStringList{"Information|1|Modification terminé"}));
        QCOMPARE(patients(),
                 (QStringList{id20("123") + "|DUPONT|01022005|1|75001|0", id20("B6") + "|AUTRE|00000000|2||0"}));
        QCOMPARE(numAdmins(), (QStringList{id20("123"), id20("123"), id20("B6")}));
        // The card's loaded record keeps its slashed date after the save.
        QCOMPARE(fiche.charge().DateN, QStringLiteral("01/02/2005"));

        s.Nom = QStringLiteral("DUPONT-MARTIN");
        // This second save must update the row now keyed "123", so the card's loaded key has to
        // follow the first save.
        QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
        QCOMPARE(patients().constFirst(), id20("123") + "|DUPONT-MARTIN|01022005|1|75001|0");

        // Another patient's identifier is refused.
        m_interlocuteur.messages.clear();
        // Lower-case "b6" still clashes with B6.
        s.ID = QStringLiteral("b6");
        QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
        QVERIFY(m_interlocuteur.messages.at(0).texte.startsWith(
            QStringLiteral("Problème lors de la modification\r\nN° erreur:%1\r\n")
                .arg(FichePatient::kIdentifiantExistant)));
        QCOMPARE(numAdmins(), (QStringList{id20("123"), id20("123"), id20("B6")}));

        // A blank one too: the patient and his stays keep theirs.
        m_interlocuteur.messages.clear();
        s.ID = QString();
        QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
        QVERIFY(m_interlocuteur.messages.at(0).texte.startsWith(
            QStringLiteral("Problème lors de la modification\r\nN° erreur:%1\r\n")
                .arg(FichePatient::kIdentifiantAbsent)));
        QCOMPARE(numAdmins(), (QStringList{id20("123"), id20("123"), id20("B6")}));
    }

    // The patient's row and his stays change together or not at all.
    void modifierRefuse()
    {
        f->patient(id20("A5"), QStringLiteral("DUPONT"), QString(), QStringLiteral("00000000"), 1, QString(), 0);
        f->sejourDe(id20("A5"), 1, 1, QStringLiteral("S1"));
        // This trigger aborts any update of SEJOUR, so the stays cannot follow a new identifier.
        // The test then checks that the patient row is left as it was too.
        f->cx->executer(QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE ON SEJOUR "
                                       "BEGIN SELECT RAISE(ABORT, 'refus'); END"));
        const QStringList avant = patients();
        FichePatient fiche;
        TableauPatient t;
        // Only the identifier is loaded into the card.
        t[IndexPatient::IdPat] = QStringLiteral("A5");
        fiche.DeclarPAT(t);
        fiche.Mode(2);
        fiche.Connexion(f->chaine());
        FichePatient::Saisie s = saisie(QStringLiteral("MARTIN"), QStringLiteral("9"));
        QCOMPARE(fiche.Enregistrer(s, m_interlocuteur), Suite::Garder);
        QCOMPARE(m_interlocuteur.messages.size(), size_t(1));
        QVERIFY(m_interlocuteur.messages[0].texte.startsWith(QStringLiteral("Problème lors de la modification\r\n")));
        // A failure raised by the database carries the title Information, unlike the refusals in
        // ajouter, which carry "Enregistrer patient".
        QCOMPARE(m_interlocuteur.messages[0].titre, QStringLiteral("Information"));
        QCOMPARE(patients(), avant);
        // The stay, the patient row and the card's loaded key all still hold A5.
        QCOMPARE(numAdmins(), QStringList{id20("A5")});
        QCOMPARE(fiche.charge().IdPat.texte(), id20("A5"));
    }
};

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestFichePatient)
#include "tst_FichePatient.moc"
