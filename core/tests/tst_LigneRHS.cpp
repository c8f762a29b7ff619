/*
 * Checks that summary lines are built, read back and grouped at the right columns. init gives each
 * test function a fresh program folder, a settings file holding the Finess, and a base with two
 * PATIENT rows. construire then calls Module6::ConstruireLigneRHS on that base and collects any
 * user message into m_messages. The golden cases are assembled from Morceau lists whose positions
 * must join end to end. Each built line is compared to its golden line, read back with lire, and,
 * when grouped, rewritten with ecrireGroupee. Refused input must throw Erreur and produce no line.
 */
#include "Avis.h"
#include "Base.h"
#include "Erreur.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "LigneRHS.h"

#include "DossierProgramme.h"
#include <QDir>
#include <QFile>
#include <QTest>

using namespace FormatsRHS;

namespace {

// Field texts at the positions the line layouts give (1-based), checked on the line itself.
using Attendus = QList<QPair<int, QString>>;

// Stay record with an empty exit side and an eight-digit DateEnt; the type 1 row of lignes expects
// its empty Provenance, DateSor and ModeSor written as blanks at 64, 65 and 73.
FicheSM ficheSM()
{
    FicheSM sm;
    sm.TypeActiv = "9";
    sm.IdSejour = "     42";
    sm.Um = "U1  ";
    sm.DateEnt = "02012006";
    sm.ModeEnt = "8";
    sm.Provenance = "";
    sm.DateSor = "";
    sm.ModeSor = "";
    sm.Destination = "";
    return sm;
}

// A summary of the week of 09/01/2006 (week 02 of 2006), CdAM, two acts of four characters.
FicheRHS ficheRHS()
{
    // Record arrays are indexed from 1, so slot 0 of Jours, Code, Diag, Tmp, Dependance and Actes
    // is never filled here.
    FicheRHS r;
    r.Catalogue = "0";
    r.Lundi = "09/01/2006";
    // Gives "1111100" at position 81 of the reference line.
    const int jours[] = {1, 1, 1, 1, 1, 0, 0};
    for (int i = 1; i <= 7; ++i)
        r.Jours[i] = static_cast<std::uint8_t>(jours[i - 1]);
    r.DateC = "05/01/2006";
    r.Code[1] = "A01 ";
    r.Code[2] = " B02";
    r.Code[3] = "C03";
    r.Diag[1] = "D1";
    r.Diag[2] = "D2 ";
    // Times 10, 20, …, 120, matching what temps() spells out.
    for (int i = 1; i <= 12; ++i)
        r.Tmp[i] = static_cast<std::int16_t>(10 * i);
    // Written as "123412" just before FauteuilR in the reference line.
    const int dep[] = {1, 2, 3, 4, 1, 2};
    for (int i = 1; i <= 6; ++i)
        r.Dependance[i] = static_cast<std::uint8_t>(dep[i - 1]);
    r.FauteuilR = 2;
    r.NbActes = 2;
    r.Actes[1] = "AB12";
    r.Actes[2] = "CD34";
    return r;
}

// Twelve times, each right-justified to four characters ("  10  20 …  120"), 48 characters in all,
// as the line holds them.
QString temps()
{
    QString s;
    for (int i = 1; i <= 12; ++i)
        s += QString::number(10 * i).rightJustified(4);
    return s;
}

// One field of a golden line: its position, typed from the national layouts (1-based), and its text.
struct Morceau
{
    // Expected 1-based start column; lignesEtalons requires it to equal the length of all earlier
    // pieces plus one.
    int position;
    // Field the reader must return this text for.
    Champ champ;
    QString texte;
};

// A summary, the line typed by hand for it, and how it is written.
struct Etalon
{
    // Record handed to the builder together with sm and type.
    FicheRHS rhs;
    FicheSM sm;
    QString type;
    // Format the reader must report for the golden line.
    Format format;
    // True only for "M14": the golden line then starts with the grouping head.
    bool groupee = false;
    // Pieces in line order; concatenating their texts gives the golden line.
    QList<Morceau> morceaux;
};

// Values chosen so that no two fields hold the same text: a field written in another's place shows. The
// wheelchair use of the activity-type-1 lines is 9, outside its codes, only to differ from the
// activity type and the sex.
const int kTemps[12] = {15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 1234, 7};
// Lengths differ ("L89" has three characters, "M8199" five), so padding to the code width is
// exercised.
const char* const kDiags[20] = {"R260", "M179", "E119", "J449", "N180",  "I251", "K219", "F329", "G409", "H259",
                                "L89",  "C509", "D649", "E785", "M8199", "Z950", "Z993", "B182", "A419", "Q211"};

// Builds the record and its golden line for one case; any case other than M01, M02 and M03 takes
// the M04 branch, and "M14" is its grouped form.
Etalon etalon(const QString& cas)
{
    Etalon e;
    FicheRHS& r = e.rhs;
    FicheSM& sm = e.sm;
    // Each movement value here reappears unchanged in the pieces that mouvement and semaine add.
    sm.IdSejour = "   4217";
    sm.Um = "U12 ";
    sm.ModeEnt = "6";
    sm.Provenance = "4";
    sm.ModeSor = "7";
    sm.Destination = "3";
    // Typed as "1101110" by semaine.
    const int jours[] = {1, 1, 0, 1, 1, 1, 0};
    for (int i = 1; i <= 7; ++i)
        r.Jours[i] = static_cast<std::uint8_t>(jours[i - 1]);
    r.Code[1] = "Z501";
    r.Code[2] = "I639";
    r.Code[3] = "I10";
    for (int i = 1; i <= 20; ++i)
        r.Diag[i] = QString::fromLatin1(kDiags[i - 1]);
    for (int i = 1; i <= 12; ++i)
        r.Tmp[i] = static_cast<std::int16_t>(kTemps[i - 1]);
    const int dep[] = {2, 3, 4, 1, 2, 3};
    for (int i = 1; i <= 6; ++i)
        r.Dependance[i] = static_cast<std::uint8_t>(dep[i - 1]);
    // Out of its codes on purpose, so that its text differs from TypeActiv "1" and Sexe "2" (see
    // the comment above kTemps).
    r.FauteuilR = 9;
    e.type = "1";

    QList<Morceau>& m = e.morceaux;
    // The part common to every format, up to the exit side, which each case completes.
    const auto debut = [&](const char* nvf) {
        // Widths 9+3+7+1+20+8+1+5 end at column 54, so mouvement starts at 55; Finess and the
        // patient values are the ones init writes.
        m << Morceau{1, Finess, "123456789"} << Morceau{10, NVF, nvf} << Morceau{13, IdSejour, "   4217"}
          << Morceau{20, TypeActiv, e.type} << Morceau{21, Identifiant, "P001                "}
          << Morceau{41, DateN, "15031950"} << Morceau{49, Sexe, "2"} << Morceau{50, CodeGeo, "75001"};
    };
    const auto mouvement = [&](const char* entree, const char* sortie) {
        // Widths 8+1+1+8+1+1 end at 74, so semaine starts at 75.
        m << Morceau{55, DateEnt, entree} << Morceau{63, ModeEnt, "6"} << Morceau{64, Provenance, "4"}
          << Morceau{65, DateSor, sortie} << Morceau{73, ModeSor, "7"} << Morceau{74, Destination, "3"};
    };
    const auto semaine = [&](const char* numSem, const char* dateC) {
        // Widths 6+7+4+8 end at 99, so codes start at 100.
        m << Morceau{75, NumSem, numSem} << Morceau{81, Jours, "1101110"} << Morceau{88, Um, "U12 "}
          << Morceau{92, DateC, dateC};
    };
    // Main codes and diagnoses from position 100, w characters each; then the rest from the dependence on.
    const auto codes = [&](int w, int nbDiag) {
        // Three main codes and nbDiag diagnoses, each left-justified to w: 8×6 ends before 148
        // (M01), 8×8 before 164, and 23×8 before 284 (M04).
        m << Morceau{100, CodeP, QString("Z501").leftJustified(w)}
          << Morceau{100 + w, CodeM, QString("I639").leftJustified(w)}
          << Morceau{100 + 2 * w, CodeE, QString("I10").leftJustified(w)};
        for (int i = 0; i < nbDiag; ++i)
            m << Morceau{100 + (3 + i) * w, Champ(Diag1 + i), QString::fromLatin1(kDiags[i]).leftJustified(w)};
    };
    const auto fin = [&](int dependance, const char* fauteuil, const QStringList& actes) {
        // Dependance (6) and FauteuilR (1), then twelve times of four, so NbActes sits at
        // dependance+55 and the acts start at dependance+57.
        m << Morceau{dependance, Dependance, "234123"} << Morceau{dependance + 6, FauteuilR, fauteuil};
        for (int i = 0; i < 12; ++i)
            m << Morceau{dependance + 7 + 4 * i, Champ(Tmp1 + i), QString::number(kTemps[i]).rightJustified(4)};
        // Two zero-padded digits, e.g. three acts give "03".
        m << Morceau{dependance + 55, NbActes, QString::number(actes.size()).rightJustified(2, '0')};
        // Acts are laid end to end at their own length: M01 with 148+57=205 and 3×4 characters
        // ends at 216, the expected length.
        int position = dependance + 57;
        for (int i = 0; i < actes.size(); ++i) {
            m << Morceau{position, Champ(Acte1 + i), actes[i]};
            position += int(actes[i].size());
        }
    };

    // The record holds dates with slashes, but the golden line expects them as eight digits.
    if (cas == "M01") {
        // Week 02 of 1999, CdAM: codes of six, acts of four. Movement dates and DateC held with slashes.
        e.format = Format::M01;
        r.Lundi = "11/01/1999";
        r.Catalogue = "0";
        r.DateC = "05/01/1999";
        sm.DateEnt = "04/01/1999";
        sm.DateSor = "15/01/1999";
        r.NbActes = 3;
        r.Actes[1] = "AB12";
        r.Actes[2] = "CD34";
        r.Actes[3] = "EF56";
        debut("M01");
        mouvement("04011999", "15011999");
        semaine("021999", "05011999");
        codes(6, 5);
        fin(148, "9", {"AB12", "CD34", "EF56"});
    } else if (cas == "M02") {
        // Week 02 of 2004, CdAM: codes of eight, acts of four. Dates and DateC already eight digits.
        e.format = Format::M02;
        r.Lundi = "05/01/2004";
        r.Catalogue = "0";
        r.DateC = "02012004";
        sm.DateEnt = "29122003";
        sm.DateSor = "16012004";
        r.NbActes = 2;
        r.Actes[1] = "GH78";
        r.Actes[2] = "IJ90";
        debut("M02");
        mouvement("29122003", "16012004");
        semaine("022004", "02012004");
        codes(8, 5);
        // 164+57=221, plus two acts of four, gives a line of 228.
        fin(164, "9", {"GH78", "IJ90"});
    } else if (cas == "M03") {
        // Week 02 of 2006, CCAM: codes and acts of eight.
        e.format = Format::M03;
        r.Lundi = "09/01/2006";
        r.Catalogue = "2";
        r.DateC = "06/01/2006";
        sm.DateEnt = "02/01/2006";
        sm.DateSor = "20012006";
        r.NbActes = 3;
        r.Actes[1] = "ABCD0010";
        r.Actes[2] = "EFGH0020";
        r.Actes[3] = "IJKL0030";
        debut("M03");
        mouvement("02012006", "20012006");
        semaine("022006", "06012006");
        codes(8, 5);
        // 221 plus three acts of eight gives 244.
        fin(164, "9", {"ABCD0010", "EFGH0020", "IJKL0030"});
    } else {
        // Week 02 of 2008, rehabilitation domain (type 5): twenty diagnoses and the reserved zone.
        e.format = Format::M04;
        e.type = "5";
        // Grouped or not, the format stays M04; only the head differs.
        e.groupee = cas == "M14";
        r.FauteuilR = 1;
        r.Lundi = "07/01/2008";
        r.Catalogue = "2";
        r.DateC = "03/01/2008";
        sm.DateEnt = "31122007";
        // Exit date with slashes while the entry date is already eight digits; both must come out
        // as eight digits.
        sm.DateSor = "18/01/2008";
        r.NbActes = 3;
        r.Actes[1] = "ABCD0010";
        r.Actes[2] = "EFGH0020";
        r.Actes[3] = "MNOP0040";
        // Head widths 2+2+3+2+3 fill columns 1 to 12.
        if (e.groupee)
            m << Morceau{1, VClassif, "04"} << Morceau{3, Cmc, "08"} << Morceau{5, Ghj, "123"}
              << Morceau{8, CodeRet, "05"} << Morceau{10, NVFGrp, "M14"};
        // Marks where the head ends, so that the shift below moves only the pieces after it.
        const qsizetype tete = m.size();
        debut("M04");
        mouvement("31122007", "18012008");
        semaine("022008", "03012008");
        codes(8, 20);
        // Blank three-character zone after the twenty diagnoses (100+23×8=284), so fin starts at
        // 287.
        m << Morceau{284, ZoneReservee, "   "};
        // 287+57=344, plus three acts of eight, gives 367; with the head, 379.
        fin(287, "1", {"ABCD0010", "EFGH0020", "MNOP0040"});
        // Behind its head every position of the ungrouped line moves twelve places.
        if (e.groupee)
            for (qsizetype i = tete; i < m.size(); ++i)
                m[i].position += kLongueurEntete;
    }
    return e;
}

} // namespace

class TstLigneRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ligneDeReference();
    void lignesEtalons_data();
    void lignesEtalons();
    void lignes_data();
    void lignes();
    void dossierTables_data();
    void dossierTables();
    void dossierTablesNonEcrit();
    void refus_data();
    void refus();
    void acteTropLongSansRecepteur();
    void allerRetourGroupee();
    void nomCatalogue();

private:
    // Builds with the fixed patient "P001" and the test base; type defaults to "2".
    QString construire(FicheRHS& r, FicheSM& sm, const QString& type = "2");
    // Owns the temporary folder holding the settings file and base; reset in cleanup.
    std::unique_ptr<DossierProgramme> m_programme;
    QString m_ini;
    QString m_base;
    // Messages the builder passes to the receiver given by construire, instead of a box.
    QStringList m_messages;
};

// Runs before every test function, so each case starts from the same Finess and patient rows.
void TstLigneRHS::init()
{
    m_programme = std::make_unique<DossierProgramme>();
    m_ini = m_programme->chemin("Vantor.ini");
    m_base = m_programme->chemin("Bdio.mdb");
    // The file is created before the connection, which then only adds the table.
    Base::creerFichierBase(m_base);
    QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "123456789"));
    const Base::Connexion c(m_base);
    // IdPat is compared without case and stored padded to 20, as construire passes it.
    c.executer("CREATE TABLE PATIENT (IdPat TEXT COLLATE NOCASE, DateN TEXT, Sexe TEXT, CodeGeo TEXT)");
    c.executer("INSERT INTO PATIENT VALUES (?, ?, ?, ?)",
               {QString("P001").leftJustified(20), "15031950", "2", "75001"});
    // P002 has no birth date; refus expects "manque" for it.
    c.executer("INSERT INTO PATIENT VALUES (?, ?, ?, ?)", {QString("P002").leftJustified(20), "", "1", "75001"});
    m_messages.clear();
}

void TstLigneRHS::cleanup()
{
    m_programme.reset();
}

QString TstLigneRHS::construire(FicheRHS& r, FicheSM& sm, const QString& type)
{
    // The year is the last four characters of Lundi, e.g. "09/01/2006" gives "2006".
    return Module6::ConstruireLigneRHS(Base::chaineConnexion(m_base), r, sm, QString("P001").leftJustified(20), type,
                                       r.Lundi.right(4), [this](const QString& m) { m_messages << m; });
}

// The whole line of one summary, written out field by field.
void TstLigneRHS::ligneDeReference()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    // With type "2" the twenty movement columns at 55 are blank; codes and diagnoses are trimmed
    // then padded to eight (" B02" becomes "B02     "), and 24 blanks stand for three empty
    // diagnoses. CdAM with a 2006 Monday gives "M02".
    const QString attendu = QString("123456789") + "M02" + "     42" + "2" + QString("P001").leftJustified(20) +
                            "15031950" + "2" + "75001" + QString(20, ' ') + "022006" + "1111100" + "U1  " + "05012006" +
                            "A01     " + "B02     " + "C03     " + "D1      " + "D2      " + QString(24, ' ') +
                            "123412" + "2" + temps() + "02" + "AB12" + "CD34";
    QCOMPARE(construire(r, sm), attendu);
    // The builder writes the type it was given into the caller's stay record.
    QCOMPARE(sm.TypeActiv, QString("2"));
    QVERIFY(m_messages.isEmpty());
}

void TstLigneRHS::lignesEtalons_data()
{
    QTest::addColumn<QString>("cas");
    QTest::addColumn<int>("longueur");
    // Lengths match the sums traced in etalon.
    QTest::newRow("M01_1999_cdam") << "M01" << 216;
    QTest::newRow("M02_2004_cdam") << "M02" << 228;
    QTest::newRow("M03_2006_ccam") << "M03" << 244;
    QTest::newRow("M04_2008_type_5") << "M04" << 367;
    QTest::newRow("M14_entete_de_groupage") << "M14" << 379;
}

// Lines typed field by field at the positions of the national layouts, every field filled and each
// different from the others: the builder must write exactly them and the reader must find each field
// where it was typed, so a column moved in the layout tables cannot go unseen.
void TstLigneRHS::lignesEtalons()
{
    QFETCH(QString, cas);
    QFETCH(int, longueur);
    Etalon e = etalon(cas);

    QString attendue;
    QStringList textes;
    for (const Morceau& m : e.morceaux) {
        // A gap or an overlap in the pieces fails here and names the field.
        QVERIFY2(m.position == attendue.size() + 1, qPrintable(nomChamp(m.champ)));
        attendue += m.texte;
        // The reserved zone is blank by design, so it is kept out of the blank and duplicate
        // checks.
        if (m.champ != ZoneReservee) {
            QVERIFY2(!m.texte.trimmed().isEmpty(), qPrintable(nomChamp(m.champ)));
            // Distinct texts make a field read from another's column fail instead of matching by
            // chance.
            QVERIFY2(!textes.contains(m.texte), qPrintable(nomChamp(m.champ)));
            textes << m.texte;
        }
    }
    QCOMPARE(attendue.size(), longueur);

    const QString construite = construire(e.rhs, e.sm, e.type);
    QVERIFY(m_messages.isEmpty());
    // The builder writes the ungrouped line; adding the head values to what lire reads must give
    // the golden grouped line, and dropping the head's characters must give the built line.
    if (e.groupee) {
        const std::optional<LigneLue> lue = lire(construite);
        QVERIFY(lue);
        Valeurs v = lue->valeurs();
        v[VClassif] = "04";
        v[Cmc] = "08";
        v[Ghj] = "123";
        v[CodeRet] = "05";
        QCOMPARE(ecrireGroupee(lue->format(), v), attendue);
        QCOMPARE(construite, attendue.mid(kLongueurEntete));
    } else {
        QCOMPARE(construite, attendue);
    }

    QString erreur;
    // The golden line is read on its own, so the reader is checked even where the builder agrees
    // with it.
    const std::optional<LigneLue> lue = lire(attendue, &erreur);
    QVERIFY2(lue, qPrintable(erreur));
    QCOMPARE(lue->format(), e.format);
    QCOMPARE(lue->groupee(), e.groupee);
    QCOMPARE(lue->nbActes(), int(e.rhs.NbActes));
    for (const Morceau& m : e.morceaux)
        QVERIFY2(lue->champ(m.champ) == m.texte,
                 qPrintable(nomChamp(m.champ) + " : " + lue->champ(m.champ).toString()));
}

void TstLigneRHS::lignes_data()
{
    QTest::addColumn<QString>("lundi");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("actes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("longueur");
    QTest::addColumn<Attendus>("attendus");

    // Catalogue "0" gives M02 and "2" gives M03 for the same Monday; a CCAM act of four is padded
    // to eight ("AB12    ").
    QTest::newRow("m02_2006_cdam_deux_actes") << "09/01/2006"
                                              << "0" << QStringList{"AB12", "CD34"} << "2" << 228
                                              << Attendus{{10, "M02"}, {219, "02"}, {221, "AB12"}, {225, "CD34"}};
    QTest::newRow("m03_2006_ccam_un_acte_complete")
        << "09/01/2006"
        << "2" << QStringList{"AB12"} << "2" << 228 << Attendus{{10, "M03"}, {219, "01"}, {221, "AB12    "}};
    // An eight-character act under CdAM is dropped: NbActes "00" and no acts, so the line ends at
    // 220 instead of 228.
    QTest::newRow("cdam_2005_acte_trop_long")
        << "10/01/2005"
        << "0" << QStringList{"ABCD1234"} << "2" << 220 << Attendus{{10, "M02"}, {219, "00"}};
    // From this Monday the line is M04: type 2 leaves the movement blank, and NbActes moves to
    // 342.
    QTest::newRow("m04_2007_type_2_sans_mouvement")
        << "08/01/2007"
        << "2" << QStringList{"ABCD1234"} << "2" << 351
        << Attendus{{10, "M04"}, {55, QString(20, ' ')}, {75, "022007"}, {342, "01"}, {344, "ABCD1234"}};
    // Type 1 writes the movement from the stay record; with no acts the line ends at 343.
    QTest::newRow("m04_2007_type_1_mouvement")
        << "08/01/2007"
        << "2" << QStringList{} << "1" << 343
        << Attendus{{55, "02012006"}, {63, "8"}, {64, " "}, {65, QString(8, ' ')}, {73, "  "}, {342, "00"}};
    // Codes six wide; at 148 Dependance "123412" is followed by FauteuilR "2".
    QTest::newRow("m01_1999_codes_de_six")
        << "11/01/1999"
        << "0" << QStringList{"AB12", "CD34", "EF56"} << "2" << 216
        << Attendus{{10, "M01"},      {75, "021999"}, {100, "A01   B02   C03   D1    D2    "},
                    {148, "1234122"}, {203, "03"},    {205, "AB12CD34EF56"}};
    // An empty act is skipped (NbActes "02") and acts keep their spaces, while codes are trimmed
    // (" B02" becomes "B02").
    QTest::newRow("actes_non_coupes_codes_coupes")
        << "09/01/2006"
        << "0" << QStringList{"AB1 ", "", " CD3"} << "2" << 228
        << Attendus{{100, "A01     B02     "}, {219, "02"}, {221, "AB1  CD3"}};
}

void TstLigneRHS::lignes()
{
    QFETCH(QString, lundi);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, actes);
    QFETCH(QString, type);
    QFETCH(int, longueur);
    QFETCH(Attendus, attendus);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = lundi;
    r.Catalogue = catalogue;
    r.NbActes = static_cast<std::int16_t>(actes.size());
    // Slots 1 to 10 are all rewritten, so the two acts from ficheRHS cannot linger.
    for (int i = 1; i <= 10; ++i)
        r.Actes[i] = i <= actes.size() ? actes[i - 1] : QString();
    const QString ligne = construire(r, sm, type);
    QCOMPARE(ligne.size(), longueur);
    for (const auto& [position, texte] : attendus)
        QCOMPARE(ligne.mid(position - 1, texte.size()), texte);
    // The movement key of the same movement is what the line carries.
    Valeurs v;
    v[IdSejour] = sm.IdSejour;
    v[Um] = sm.Um;
    v[TypeActiv] = type;
    v[DateEnt] = sm.DateEnt;
    v[ModeEnt] = sm.ModeEnt;
    // mid is 0-based: IdSejour at columns 13–19, Um at 88–91, and the twenty movement columns at
    // 55–74.
    QCOMPARE(cleMouvement(v), ligne.mid(12, 7) + ligne.mid(87, 4) + ligne.mid(54, 20));
    // The line reads back through the layout with as many acts as it announces.
    QString erreur;
    const std::optional<LigneLue> lue = lire(ligne, &erreur);
    QVERIFY2(lue, qPrintable(erreur));
    QCOMPARE(lue->champ(NbActes).toInt(), lue->nbActes());
    // The dropped act is reported once, and the builder also removes it from the caller's record.
    if (QTest::currentDataTag() == QByteArray("cdam_2005_acte_trop_long")) {
        QCOMPARE(m_messages, QStringList{"CATALOGUE choisi : CdAM.\r\nLongueur attendue pour Acte(n°1) = 4,\r\n\r\n"
                                         "L' acte ne sera pas enregistrer."});
        QCOMPARE(r.NbActes, std::int16_t(0));
        QVERIFY(r.Actes[1].isEmpty());
    } else {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(r.NbActes, std::int16_t(actes.size()));
    }
}

void TstLigneRHS::dossierTables_data()
{
    QTest::addColumn<QString>("lundi");
    QTest::addColumn<QString>("dossier");
    QTest::newRow("1999") << "11/01/1999"
                          << "Kz12";
    QTest::newRow("2002") << "07/01/2002"
                          << "Kz23";
    QTest::newRow("2004") << "05/01/2004"
                          << "Kz24";
    QTest::newRow("2008") << "07/01/2008"
                          << "Kz34";
    // A Monday in December 2001 gets the same folder as the 2002 case.
    QTest::newRow("lundi_de_2001_semaine_de_2002") << "31/12/2001"
                                                   << "Kz23";
}

void TstLigneRHS::dossierTables()
{
    QFETCH(QString, lundi);
    QFETCH(QString, dossier);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = lundi;
    // Writes the tables folder for that Monday under "Fichiers"/"Tables" in the settings file,
    // checked against the program root.
    Module6::PointerTablesGroupage(r.Lundi);
    QCOMPARE(Module6::LireIni(m_ini, "Fichiers", "Tables"), m_programme->racine() + "/Groupage/" + dossier);
}

// Settings that cannot be written: the grouping must not go on with another year's tables.
void TstLigneRHS::dossierTablesNonEcrit()
{
    // A directory in place of the settings file makes writing fail.
    QVERIFY(QFile::remove(m_ini));
    QVERIFY(QDir().mkdir(m_ini));
    QVERIFY_THROWS_EXCEPTION(Erreur, Module6::PointerTablesGroupage("07/01/2008"));
    // An impossible Monday must throw as well.
    QVERIFY_THROWS_EXCEPTION(Erreur, Module6::PointerTablesGroupage("31/02/2008"));
}

void TstLigneRHS::refus_data()
{
    // Text that the Erreur description must contain.
    QTest::addColumn<QString>("message");
    QTest::newRow("finess_de_dix") << "FINESS";
    QTest::newRow("finess_de_huit") << "FINESS";
    // Never given (the first start asks none): the message says where to set it.
    QTest::newRow("finess_vide") << "menu 'Préférences'";
    QTest::newRow("finess_lettre") << "menu 'Préférences'";
    QTest::newRow("um_de_cinq") << "Um";
    QTest::newRow("dependance_de_deux_chiffres") << "Dependance";
    QTest::newRow("jour_de_deux_chiffres") << "Jours";
    QTest::newRow("fauteuil_de_deux_chiffres") << "FauteuilR";
    QTest::newRow("temps_de_cinq_chiffres") << "Tmp3";
    QTest::newRow("temps_negatif") << "Tmp3";
    QTest::newRow("code_trop_long") << "CodeM";
    QTest::newRow("sejour_de_huit") << "IdSejour";
    QTest::newRow("date_c_31_fevrier") << "DateC";
    QTest::newRow("date_ent_31_fevrier") << "DateEnt";
    QTest::newRow("lundi_31_fevrier") << "lundi";
    QTest::newRow("patient_inconnu") << "pas dans la base";
    QTest::newRow("patient_sans_date") << "manque";
    QTest::newRow("identifiant_de_21") << "20 caractères";
    QTest::newRow("caractere_hors_page") << "Ω";
    QTest::newRow("base_absente") << "introuvable";
}

// Each failure leaves no line, whatever the step it comes from.
void TstLigneRHS::refus()
{
    const QString cas = QString::fromLatin1(QTest::currentDataTag());
    QFETCH(QString, message);
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    QString id = "P001";
    QString type = "2";
    QString base = m_base;
    if (cas == "finess_de_dix")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "1234567890"));
    else if (cas == "finess_de_huit")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "12345678"));
    else if (cas == "finess_vide")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", ""));
    else if (cas == "finess_lettre")
        QVERIFY(Module6::EcrireIni(m_ini, "Etablissement", "Finess", "12345678X"));
    else if (cas == "um_de_cinq")
        sm.Um = "U1234";
    else if (cas == "dependance_de_deux_chiffres")
        r.Dependance[4] = 12;
    else if (cas == "jour_de_deux_chiffres")
        r.Jours[2] = 10;
    else if (cas == "fauteuil_de_deux_chiffres")
        r.FauteuilR = 10;
    else if (cas == "temps_de_cinq_chiffres")
        r.Tmp[3] = 10000;
    else if (cas == "temps_negatif")
        r.Tmp[3] = -5;
    else if (cas == "code_trop_long")
        r.Code[2] = " ABCDEFGHI ";
    else if (cas == "sejour_de_huit")
        sm.IdSejour = "12345678";
    else if (cas == "date_c_31_fevrier")
        r.DateC = "31/02/2006";
    else if (cas == "date_ent_31_fevrier") {
        // Type 1, because type 2 lines leave the movement blank (see lignes_data), which would
        // bypass the entry date.
        sm.DateEnt = "31/02/2006";
        type = "1";
    } else if (cas == "lundi_31_fevrier")
        r.Lundi = "31/02/2006";
    else if (cas == "patient_inconnu")
        id = "P999";
    else if (cas == "patient_sans_date")
        id = "P002";
    else if (cas == "identifiant_de_21")
        id = QString(21, 'X');
    else if (cas == "caractere_hors_page")
        r.Diag[1] = "DΩ";
    else if (cas == "base_absente")
        base = m_programme->chemin("absente.mdb");
    try {
        // No receiver and a fixed year of "2006".
        const QString ligne = Module6::ConstruireLigneRHS(Base::chaineConnexion(base), r, sm, id, type, "2006");
        // Reaching here means nothing was thrown, which fails the case.
        QFAIL(qPrintable("line produced: " + ligne));
    } catch (const Erreur& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
    // The caller's record takes the type first, line or no line.
    QCOMPARE(sm.TypeActiv, type);
}

// Without a receiver the message about a dropped act still reaches the user, as the box it stands for.
void TstLigneRHS::acteTropLongSansRecepteur()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = "10/01/2005";
    r.NbActes = 1;
    r.Actes[1] = "ABCD1234";
    r.Actes[2].clear();
    // Clears the record of notices so that the single notice checked below is the builder's.
    Avis::effacer();
    const QString ligne = Module6::ConstruireLigneRHS(Base::chaineConnexion(m_base), r, sm, "P001", "2", "2005");
    // Columns from 219 onward hold only NbActes "00": the act was dropped and nothing follows.
    QCOMPARE(ligne.mid(218), QString("00"));
    QCOMPARE(Avis::vus().size(), size_t(1));
    QCOMPARE(Avis::vus()[0].texte, QString("CATALOGUE choisi : CdAM.\r\nLongueur attendue pour Acte(n°1) = 4,\r\n\r\n"
                                           "L' acte ne sera pas enregistrer."));
    QCOMPARE(Avis::vus()[0].titre, QString("Information"));
    QCOMPARE(Avis::vus()[0].icone, Avis::Icone::Information);
}

// Builder line -> grouped line with a head -> reader: the same fields; without its head the grouped
// line is the builder's line again.
void TstLigneRHS::allerRetourGroupee()
{
    FicheRHS r = ficheRHS();
    FicheSM sm = ficheSM();
    r.Lundi = "08/01/2007";
    r.Catalogue = "2";
    r.Actes[1] = "ABCD1234";
    for (int i = 1; i <= 20; ++i)
        r.Diag[i] = QString("D%1").arg(i);
    // Type 1 line for a 2007 Monday with all twenty diagnoses filled.
    const QString ligne = construire(r, sm, "1");
    QCOMPARE(ligne.mid(283, 3), QString("   "));
    // The twentieth diagnosis starts at 100+22×8=276, just before the blank reserved zone.
    QCOMPARE(ligne.mid(275, 8), QString("D20     "));
    const std::optional<LigneLue> lue = lire(ligne);
    QVERIFY(lue);
    Valeurs v = lue->valeurs();
    v[VClassif] = "04";
    v[Cmc] = "08";
    v[Ghj] = "012";
    v[CodeRet] = "00";
    const QString groupee = ecrireGroupee(lue->format(), v);
    // Head "04"+"08"+"012"+"00"+"M14" takes exactly twelve characters.
    QCOMPARE(groupee.left(12), QString("040801200M14"));
    QVERIFY(estGroupee(groupee, Paires::Assorties));
    const std::optional<LigneLue> relue = lire(groupee);
    QVERIFY(relue && relue->groupee());
    // Every field before VClassif in the Champ order must read the same from the grouped line as
    // from the ungrouped one.
    for (int c = 0; c < VClassif; ++c)
        QCOMPARE(relue->champ(Champ(c)), lue->champ(Champ(c)));
    QCOMPARE(relue->champ(Ghj).toString(), QString("012"));
    QCOMPARE(groupee.mid(12), ligne);
    // Columns 77–80 of the built line (the year in NumSem "022007") sit twelve places further on
    // in the grouped line.
    QCOMPARE(groupee.mid(88, 4), QString("2007"));
}

void TstLigneRHS::nomCatalogue()
{
    // 0 and 1 name CdAM and 2 names CCAM; any other number gives an empty name.
    QCOMPARE(Module6::NomCatalogueActes(0), QString("CdAM"));
    QCOMPARE(Module6::NomCatalogueActes(1), QString("CdAM"));
    QCOMPARE(Module6::NomCatalogueActes(2), QString("CCAM"));
    QCOMPARE(Module6::NomCatalogueActes(3), QString());
    QCOMPARE(Module6::NomCatalogueActes(-1), QString());
}

QTEST_GUILESS_MAIN(TstLigneRHS)
#include "tst_LigneRHS.moc"
