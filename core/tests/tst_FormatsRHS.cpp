/*
 * Tests the fixed-width line formats M01 to M04. The layout tables must be contiguous. A line
 * written from Valeurs with ecrire or ecrireGroupee must read back through lire into a LigneLue
 * with every field intact. Grouped lines must be recognised by the codes at their fixed places,
 * and malformed lines and out-of-width values must be refused with a telling message. The tests
 * also cover which format is chosen for building and exporting by year and catalogue, and the
 * 31-character movement key. valeursPleines supplies most inputs, filling each field with letters
 * that depend on its number, so a shifted column changes the compared text.
 */
#include "Erreur.h"
#include "FormatsRHS.h"

#include <QTest>

using namespace FormatsRHS;

// Lets Format be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(FormatsRHS::Format)

namespace {

// A line's values with every field filled to its width from a seed, so any shifted column shows.
Valeurs valeursPleines(Format f, int nbActes, int graine)
{
    const Disposition& d = disposition(f);
    Valeurs v;
    for (const Definition& def : d.champs) {
        QString s;
        // The letter is 'A' plus (field × 7 + position + seed) modulo 26. For field 2, position 0
        // and seed 0 that is 14, so 'O'. Neighbouring fields start 7 letters apart.
        for (int i = 0; i < def.largeur; ++i)
            s += QChar('A' + (def.champ * 7 + i + graine) % 26);
        v[def.champ] = s;
    }
    // NVF is left empty; allerRetour skips it when comparing.
    v[NVF].clear();
    // The act count is two digits: 3 becomes "03".
    v[NbActes] = QString::number(nbActes).rightJustified(2, '0');
    // Acts past the count are cleared, because ecrire refuses a filled act beyond the count
    // ("Acte3 est au-delà").
    for (int i = nbActes; i < kMaxActes; ++i)
        v[Acte1 + i].clear();
    v[Um] = "U1";       // shorter than its width: padded on the right
    v[IdSejour] = "42"; // padded on the left
    // The header fields repeat the last digit of their field number to their width; only
    // ecrireGroupee writes them.
    for (const Definition& def : entete())
        v[def.champ] = QString(def.largeur, QChar('0' + def.champ % 10));
    return v;
}

} // namespace

class TstFormatsRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables_contigues_data();
    void tables_contigues();
    void allerRetour_data();
    void allerRetour();
    void estGroupee_data();
    void estGroupee();
    void lecture_refusee_data();
    void lecture_refusee();
    void ecriture_refusee_data();
    void ecriture_refusee();
    void choixFormat_data();
    void choixFormat();
    void cleMouvement_data();
    void cleMouvement();
    void cleMouvementRefusee();
};

// Each row gives the total length without acts and the width of one act.
void TstFormatsRHS::tables_contigues_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("longueurSansActes");
    QTest::addColumn<int>("largeurActe");
    QTest::newRow("M01") << Format::M01 << 204 << 4;
    QTest::newRow("M02") << Format::M02 << 220 << 4;
    QTest::newRow("M03") << Format::M03 << 220 << 8;
    QTest::newRow("M04") << Format::M04 << 343 << 8;
}

// Every field starts where the previous one ends: no gap, no overlap, acts last.
void TstFormatsRHS::tables_contigues()
{
    QFETCH(Format, format);
    QFETCH(int, longueurSansActes);
    QFETCH(int, largeurActe);
    const Disposition& d = disposition(format);
    // Positions are 1-based, so the first field must start at 1.
    int suivante = 1;
    for (const Definition& def : d.champs) {
        QVERIFY2(def.position == suivante, qPrintable(nomChamp(def.champ)));
        suivante += def.largeur;
    }
    QCOMPARE(d.longueurSansActes(), longueurSansActes);
    QCOMPARE(d.largeurActe, largeurActe);
    // longueur(n) adds n acts to the fixed part: M02 with 3 acts is 220 + 3 × 4 = 232.
    QCOMPARE(d.longueur(3), longueurSansActes + 3 * largeurActe);
    int fin = 1;
    for (const Definition& def : entete()) {
        QCOMPARE(def.position, fin);
        fin += def.largeur;
    }
    // fin starts at 1, so after the loop fin - 1 is the header's total width.
    QCOMPARE(fin - 1, kLongueurEntete);
}

// The Finess rows place format-code letters inside the Finess, to check that reading goes by
// position and not by searching the text.
void TstFormatsRHS::allerRetour_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("nbActes");
    QTest::addColumn<bool>("groupee");
    QTest::addColumn<QString>("finess");
    QTest::newRow("M01_sans_acte") << Format::M01 << 0 << false << QString();
    QTest::newRow("M02_deux_actes") << Format::M02 << 2 << false << QString();
    QTest::newRow("M03_dix_actes_groupee") << Format::M03 << 10 << true << QString();
    QTest::newRow("M04_un_acte") << Format::M04 << 1 << false << QString();
    QTest::newRow("M04_trois_actes_groupee") << Format::M04 << 3 << true << QString();
    // Letters of a format code inside the Finess.
    QTest::newRow("M02_finess_M0_groupee") << Format::M02 << 2 << true << "1M0456789";
    QTest::newRow("M04_finess_MA_groupee") << Format::M04 << 1 << true << "1MA456789";
    QTest::newRow("M03_finess_M1_non_groupee") << Format::M03 << 0 << false << "M10456789";
}

void TstFormatsRHS::allerRetour()
{
    QFETCH(Format, format);
    QFETCH(int, nbActes);
    QFETCH(bool, groupee);
    QFETCH(QString, finess);
    // The seed equals the act count, so rows fill their fields with different letters.
    Valeurs v = valeursPleines(format, nbActes, nbActes);
    if (!finess.isEmpty())
        v[Finess] = finess;
    const QString ligne = groupee ? ecrireGroupee(format, v) : ecrire(format, v);
    // A grouped line is the header of kLongueurEntete characters followed by the plain line, so
    // every offset moves by that width.
    const int decalage = groupee ? kLongueurEntete : 0;
    QCOMPARE(ligne.size(), decalage + disposition(format).longueur(nbActes));
    // After the 9-character Finess, the format code sits at 0-based 9 to 11. IdSejour follows at
    // 12 to 18, aligned right, so "42" reads "     42".
    QCOMPARE(ligne.mid(decalage + 9, 3), disposition(format).code);
    QCOMPARE(ligne.mid(decalage + 12, 7), QString("     42"));

    QString erreur;
    const std::optional<LigneLue> lue = lire(ligne, &erreur);
    QVERIFY2(lue, qPrintable(erreur));
    QCOMPARE(lue->format(), format);
    QCOMPARE(lue->groupee(), groupee);
    QCOMPARE(lue->nbActes(), nbActes);
    for (const Definition& def : disposition(format).champs) {
        if (def.champ == NVF)
            continue;
        // Each expected value is padded to the field's width on the side its alignment gives. Acts
        // past the count must read as empty, not as blanks.
        const QString attendu = def.alignement == Alignement::Droite ? v[def.champ].rightJustified(def.largeur)
                                                                     : v[def.champ].leftJustified(def.largeur);
        if (def.champ >= Acte1 && def.champ - Acte1 >= nbActes)
            QVERIFY(lue->champ(def.champ).isEmpty());
        else
            QCOMPARE(lue->champ(def.champ).toString(), attendu);
    }
    // NVFGrp carries the format's group code only on grouped lines; on plain lines it is empty.
    QCOMPARE(lue->champ(NVFGrp).toString(), groupee ? disposition(format).codeGroupe : QString());
    if (groupee) {
        QCOMPARE(lue->champ(Cmc).toString(), v[Cmc]);
        // Without its head, the grouped line is the same ungrouped line.
        const std::optional<LigneLue> interieure = lire(ligne.mid(kLongueurEntete));
        QVERIFY(interieure);
        QVERIFY(!interieure->groupee());
        QCOMPARE(interieure->texte(), ecrire(format, v));
        QCOMPARE(interieure->valeurs()[Acte1], lue->valeurs()[Acte1]);
    }
}

// The columns are the line, then estGroupee's result with Paires::Toutes and with
// Paires::Assorties. The header code is read at 9 to 11 and the inner format code after a
// 9-character Finess. M1 with M0 and MB with MA count as matching pairs; crossed pairs pass only
// under Toutes.
void TstFormatsRHS::estGroupee_data()
{
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<bool>("toutes");
    QTest::addColumn<bool>("assorties");
    const QString finess = "123456789";
    QTest::newRow("non_groupee") << finess + "M02     42" << false << false;
    QTest::newRow("M1_M0") << "030800101M12" + finess + "M02" << true << true;
    QTest::newRow("MB_MA") << "030800101MB4" + finess + "MA4" << true << true;
    QTest::newRow("M1_MA") << "030800101M14" + finess + "MA4" << true << false;
    QTest::newRow("MB_M0") << "030800101MB4" + finess + "M04" << true << false;
    // The codes are read at their place: the same letters in other fields change nothing.
    QTest::newRow("M1_ailleurs_avant") << "M10800101M12" + finess + "M02" << true << true;
    QTest::newRow("M0_dans_le_finess") << "030800101M121M0456789M02" << true << true;
    QTest::newRow("M0_dans_le_finess_non_groupee") << "1M0456789M02     42" << false << false;
    // X02 at the inner code's place means the line is not grouped under either setting.
    QTest::newRow("M0_absent") << "030800101M12" + finess + "X02" << false << false;
}

void TstFormatsRHS::estGroupee()
{
    QFETCH(QString, ligne);
    QFETCH(bool, toutes);
    QFETCH(bool, assorties);
    QCOMPARE(FormatsRHS::estGroupee(ligne, Paires::Toutes), toutes);
    QCOMPARE(FormatsRHS::estGroupee(ligne, Paires::Assorties), assorties);
}

void TstFormatsRHS::lecture_refusee_data()
{
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("message");
    const QString bonne = ecrire(Format::M02, valeursPleines(Format::M02, 2, 0));
    // Index 9 is the format code, replaced by an unknown one.
    QTest::newRow("format_inconnu") << QString(bonne).replace(9, 3, "X02") << "Format de ligne inconnu";
    QTest::newRow("trop_courte") << bonne.left(150) << "Ligne trop courte";
    // Control characters the writer would refuse.
    QTest::newRow("tabulation") << QString(bonne).replace(30, 1, "\t") << "Caractère de contrôle en position 31";
    QTest::newRow("nul_dans_un_acte") << QString(bonne).replace(bonne.size() - 1, 1, QChar(0))
                                      << "Caractère de contrôle en position";
    // M02 acts are 4 characters wide, so dropping 4 characters leaves the second act missing, and
    // the line is reported too short.
    QTest::newRow("acte_manquant") << bonne.left(bonne.size() - 4) << "Ligne trop courte";
    // In M02 the act count occupies 0-based 218 and 219, just before the acts that start after 220
    // characters. "2 " cannot be read, and 11 is refused while allerRetour reads a line with 10
    // acts.
    QTest::newRow("nb_actes_illisible") << QString(bonne).replace(218, 2, "2 ") << "Nombre d'actes illisible";
    QTest::newRow("nb_actes_onze") << QString(bonne).replace(218, 2, "11") << "Nombre d'actes illisible";
    // Extra text ending in a non-blank character after the full line is refused as too long.
    QTest::newRow("reste_non_blanc") << bonne + "  X"
                                     << "Ligne trop longue";
    // A header "M11" in front of the M02 line does not match it, whereas the estGroupee row with
    // "M12" and M02 is accepted.
    QTest::newRow("groupe_discordant") << "030800101M11" + bonne << "ne correspond pas";
}

void TstFormatsRHS::lecture_refusee()
{
    QFETCH(QString, ligne);
    QFETCH(QString, message);
    QString erreur;
    QVERIFY(!lire(ligne, &erreur));
    QVERIFY2(erreur.contains(message), qPrintable(erreur));
}

void TstFormatsRHS::ecriture_refusee_data()
{
    QTest::addColumn<int>("champ");
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QString>("message");
    QTest::newRow("um_trop_long") << int(Um) << "ABCDE"
                                  << "Um tient en 4";
    QTest::newRow("finess_trop_long") << int(Finess) << "1234567890"
                                      << "Finess tient en 9";
    // Tmp1 + 3 is the fourth time field, named Tmp4 in the message; 5 digits exceed its width of
    // 4.
    QTest::newRow("temps_cinq_chiffres") << int(Tmp1 + 3) << "10000"
                                         << "Tmp4 tient en 4";
    QTest::newRow("fin_de_ligne_dans_un_code") << int(CodeP) << "A\r\nB"
                                               << "caractère de contrôle";
    QTest::newRow("nb_actes_un_chiffre") << int(NbActes) << "2"
                                         << "nombre d'actes";
    QTest::newRow("acte_au_dela_du_nombre") << int(Acte1 + 2) << "ZZZZ"
                                            << "Acte3 est au-delà";
}

void TstFormatsRHS::ecriture_refusee()
{
    QFETCH(int, champ);
    QFETCH(QString, valeur);
    QFETCH(QString, message);
    Valeurs v = valeursPleines(Format::M02, 2, 0);
    v[champ] = valeur;
    // A try block is used instead of QVERIFY_THROWS_EXCEPTION so that the error's description can
    // be checked.
    try {
        (void)ecrire(Format::M02, v);
        QFAIL("line written");
    } catch (const Erreur& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
}

// The construction and export formats can differ: 2007 with catalogue 0 builds M04 but exports
// M02, and 2001 with catalogue 2 builds M01 but exports M03.
void TstFormatsRHS::choixFormat_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("catalogue");
    QTest::addColumn<QString>("construction");
    QTest::addColumn<QString>("exportation");
    QTest::newRow("2001_cdam") << 2001 << 0 << "M01"
                               << "M01";
    QTest::newRow("2001_ccam") << 2001 << 2 << "M01"
                               << "M03";
    QTest::newRow("2002_cdam") << 2002 << 0 << "M02"
                               << "M02";
    QTest::newRow("2002_ccam0") << 2002 << 1 << "M03"
                                << "M03";
    QTest::newRow("2006_ccam") << 2006 << 2 << "M03"
                               << "M03";
    QTest::newRow("2007_cdam") << 2007 << 0 << "M04"
                               << "M02";
    QTest::newRow("2009_ccam") << 2009 << 2 << "M04"
                               << "M04";
}

void TstFormatsRHS::choixFormat()
{
    QFETCH(int, annee);
    QFETCH(int, catalogue);
    QFETCH(QString, construction);
    QFETCH(QString, exportation);
    QCOMPARE(disposition(formatConstruction(annee, catalogue)).code, construction);
    QCOMPARE(disposition(formatExport(annee, catalogue)).code, exportation);
}

void TstFormatsRHS::cleMouvement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("mouvement"); // DateEnt, ModeEnt, Provenance, DateSor, ModeSor, Destination
    QTest::addColumn<QString>("cle");
    // The key is IdSejour aligned right in 7 characters ("    123"), then Um padded to 4 ("U1  "),
    // then 20 movement characters. Type 1 carries only the entry, "0501200461", followed by 10
    // blanks, for 31 in all.
    QTest::newRow("type_1_entree_seule") << "1" << QStringList{"05012004", "6", "1", "", "", ""}
                                         << "    123U1  0501200461          ";
    QTest::newRow("type_5_deux_cotes") << "5" << QStringList{"05012008", "7", "3", "31012008", "8", "4"}
                                       << "    123U1  05012008733101200884";
    QTest::newRow("type_2_sans_mouvement")
        << "2" << QStringList{"05012004", "6", "1", "31012004", "8", "4"} << "    123U1                      ";
    // A blank provenance stays a blank inside the key, right after the entry mode 8.
    QTest::newRow("provenance_blanche") << "1" << QStringList{"05012004", "8", " ", "", "", ""}
                                        << "    123U1  050120048           ";
}

// The key is the 31 characters the line of the same summary carries at 13-19, 88-91 and 55-74.
void TstFormatsRHS::cleMouvement()
{
    QFETCH(QString, type);
    QFETCH(QStringList, mouvement);
    QFETCH(QString, cle);
    Valeurs v = valeursPleines(Format::M04, 0, 3);
    v[IdSejour] = "123";
    v[Um] = "U1";
    v[TypeActiv] = type;
    for (int i = 0; i < 6; ++i)
        v[DateEnt + i] = porteMouvement(type) ? mouvement[i] : QString();
    QCOMPARE(FormatsRHS::cleMouvement(v), cle);
    QCOMPARE(cle.size(), 31);
    const QString ligne = ecrire(Format::M04, v);
    // The 1-based ranges 13-19, 88-91 and 55-74 become mid(12, 7), mid(87, 4) and mid(54, 20).
    QCOMPARE(ligne.mid(12, 7) + ligne.mid(87, 4) + ligne.mid(54, 20), cle);
    // The three-part overload builds the same key from the raw pieces of a written line.
    QCOMPARE(FormatsRHS::cleMouvement(ligne.mid(12, 7), ligne.mid(87, 4), ligne.mid(54, 20)), cle);
    // Whatever the movement fields hold, a type without movement keeps its 20 blanks, as its line does.
    if (!porteMouvement(type)) {
        for (int i = 0; i < 6; ++i)
            v[DateEnt + i] = mouvement[i];
        QCOMPARE(FormatsRHS::cleMouvement(v), cle);
    }
}

// Refused inputs: an 8-character IdSejour, which exceeds the key's 7 characters; an entry date
// written with slashes; and a movement part of 21 characters instead of 20.
void TstFormatsRHS::cleMouvementRefusee()
{
    Valeurs v;
    v[IdSejour] = "12345678";
    QVERIFY_THROWS_EXCEPTION(Erreur, (void)FormatsRHS::cleMouvement(v));
    v[IdSejour] = "1";
    v[TypeActiv] = "1";
    v[DateEnt] = "05/01/2004";
    QVERIFY_THROWS_EXCEPTION(Erreur, (void)FormatsRHS::cleMouvement(v));
    QVERIFY_THROWS_EXCEPTION(Erreur, (void)FormatsRHS::cleMouvement(u"1", u"U1", QString(21, ' ')));
}

QTEST_GUILESS_MAIN(TstFormatsRHS)
#include "tst_FormatsRHS.moc"
