/*
 * Exercises the preferences editor against a throwaway program folder holding a settings file and
 * a main database. Each test is rebuilt from init, which seeds the file's Etablissement keys with
 * known values, so later checks can tell whether loading or saving touched them. The tests cover
 * four areas: reading the section tree; normalising the 0/1 resume option; copying the
 * establishment between the database and the file; and the rules on who may write which section.
 * The helpers at the top read and refill the ETABLISSEMENT table directly, so database state is
 * checked without going through the editor.
 */
#include "Base.h"
#include "DossierProgramme.h"
#include "EditeurPreferences.h"
#include "FauxGroupeur.h"
#include "OutilsTest.h"
#include "Preferences.h"

#include <QtTest>

namespace {

// Flattens a section tree to one "name:key1,key2" string per section, so a whole tree compares as
// one list; a section whose only key is empty comes out as "name:".
QStringList arbre(const QList<Module6::SectionIni>& sections)
{
    QStringList l;
    for (const Module6::SectionIni& s : sections)
        l << s.nom + u':' + s.cles.join(u',');
    return l;
}

} // namespace

// Each test builds an EditeurPreferences over an InterlocuteurTest, whose recorded messages let
// the test assert which dialogs were shown and with which icon.
class TestPreferences : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    // The establishment rows of a main database, in order.
    static QStringList etablissements(const QString& base)
    {
        // Opens the given database file directly, independent of any connection the editor holds,
        // so what the editor committed is what gets read.
        const Base::Connexion c(base);
        QSqlQuery q = c.executer(QStringLiteral("SELECT Etab_Nom, Finess FROM ETABLISSEMENT ORDER BY rowid"));
        QStringList l;
        while (q.next())
            l << q.value(0).toString() + u'|' + q.value(1).toString();
        return l;
    }

    static void remplirEtablissement(const QString& base, const QStringList& lignes)
    {
        const Base::Connexion c(base);
        // Emptying first makes the table hold exactly the given rows; an empty list leaves it with
        // none.
        c.executer(QStringLiteral("DELETE FROM ETABLISSEMENT"));
        for (const QString& l : lignes)
            c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (Etab_Nom, Finess) VALUES (?, ?)"),
                       {l.section(u'|', 0, 0), l.section(u'|', 1)});
    }

    // A second main database of the program folder, holding its own establishment.
    QString autreBase(const QString& etablissement) const
    {
        const QString chemin = m_p->chemin(QStringLiteral("Bd/Autre.mdb"));
        Schema::creerBaseCourante(chemin);
        // An empty argument leaves the freshly created table as the schema makes it.
        if (!etablissement.isEmpty())
            remplirEtablissement(chemin, {etablissement});
        return chemin;
    }

private Q_SLOTS:
    void init()
    {
        // A new folder per test keeps files and databases from one test out of the next.
        m_p = std::make_unique<DossierProgramme>();
        m_p->creerReglages();
        m_p->creerBase();
        // These keys deliberately differ from any database row, so a test can see whether loading
        // copied a row over them.
        m_p->ecrire("Etablissement", "Etab_Nom", QStringLiteral("Ancien"));
        m_p->ecrire("Etablissement", "Finess", QStringLiteral("000000000"));
    }
    // Releasing the folder before the next init keeps two test folders from coexisting.
    void cleanup() { m_p.reset(); }

    void arbre_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("trois_sections_dans_l_ordre")
            << QByteArray(
                   "[Fichiers]\r\nBase=b\r\n[Variables]\r\nDependances=1\r\nActes_Medicaux=0\r\n[MAJ]\r\nLog=2.5\r\n"
                   "[Etablissement]\r\nEtab_Nom=x\r\nFiness=1\r\n[Autres]\r\nA=1\r\n[bases]\r\nX=y\r\n"
                   "[Bases]\r\n1=a\r\n2=b\r\n")
            << QStringList{"Variables:Dependances,Actes_Medicaux", "Etablissement:Etab_Nom,Finess"};
        // Section names are matched with exact case: "VARIABLES" is dropped while "Bases" is kept.
        QTest::newRow("casse_exacte") << QByteArray("[Bases]\r\n1=a\r\n[VARIABLES]\r\nX=1\r\n")
                                      << QStringList{"Bases:1"};
        // The comment line under Bases is not a key, and a section with no keys still appears with
        // one empty child; sections outside the recognised set, such as Fichiers, are left out.
        QTest::newRow("section_sans_cle_un_enfant_vide")
            << QByteArray("[Bases]\r\n; rien\r\n[Variables]\r\n[Fichiers]\r\nBase=b\r\n")
            << QStringList{"Bases:", "Variables:"};
    }

    void arbre()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QStringList, attendu);
        // The seeded file is replaced wholesale, so the tree reflects only this row's content.
        QVERIFY(OutilsTest::ecrireOctets(m_p->ini, contenu));
        QCOMPARE(::arbre(Preferences::ChargerArbreIni(m_p->ini)), attendu);
        // A keyless section has exactly one child, of empty name.
        for (const Module6::SectionIni& s : Preferences::ChargerArbreIni(m_p->ini))
            QVERIFY(!s.cles.isEmpty());
        QVERIFY(QFile::remove(m_p->ini));
        // With the file gone, loading yields an empty tree rather than failing.
        QVERIFY(Preferences::ChargerArbreIni(m_p->ini).isEmpty());
    }

    void optionReprise_data()
    {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<int>("option");
        QTest::newRow("un") << "1" << 1;
        QTest::newRow("zero") << "0" << 0;
        // Anything that does not read as a number gives 0, as an empty or textual value shows.
        QTest::newRow("vide") << "" << 0;
        QTest::newRow("texte") << "abc" << 0;
        // A number other than 0 or 1 after rounding also gives 0.
        QTest::newRow("deux") << "2" << 0;
        QTest::newRow("decimal_point") << "1.4" << 1;
        // A comma is accepted as the decimal separator, so 0,6 rounds to 1 like 1.4 does.
        QTest::newRow("decimal_virgule") << "0,6" << 1;
        // Halves round to even: 0.5 becomes 0, and 1.5 becomes 2, which is not 1 and so gives 0.
        QTest::newRow("moitie_vers_pair_zero") << "0.5" << 0;
        QTest::newRow("moitie_vers_pair_deux") << "1.5" << 0;
        // Surrounding blanks are ignored before parsing.
        QTest::newRow("blancs") << " 1 " << 1;
    }

    void optionReprise()
    {
        QFETCH(QString, valeur);
        QFETCH(int, option);
        QCOMPARE(Preferences::optionReprise(valeur), option);
    }

    void selection_variables_data()
    {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("ecrite");
        QTest::newRow("un_garde") << "1" << 1 << "1";
        QTest::newRow("zero_garde") << "0" << 0 << "0";
        QTest::newRow("vide_devient_zero") << "" << 0 << "0";
        QTest::newRow("texte_devient_zero") << "abc" << 0 << "0";
        QTest::newRow("deux_devient_zero") << "2" << 0 << "0";
        // Normalisation is also written back: 0.6 is stored as "1", not left as typed.
        QTest::newRow("arrondi_a_un_devient_un") << "0.6" << 1 << "1";
    }

    void selection_variables()
    {
        QFETCH(QString, valeur);
        QFETCH(int, option);
        QFETCH(QString, ecrite);
        m_p->ecrire("Variables", "Dependances", valeur);
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        // Selecting a Variables key marks it as a resume option, rewrites the stored value to its
        // normalised 0 or 1 and shows no message.
        const auto a = e.selectionner(QStringLiteral("Variables"), QStringLiteral("Dependances"));
        QVERIFY(a.reprise);
        QCOMPARE(a.option, option);
        QVERIFY(!a.parcourir);
        QCOMPARE(m_p->lire("Variables", "Dependances"), ecrite);
        QCOMPARE(a.valeur, ecrite);
        QVERIFY(i.messages.empty());
    }

    void selection_autres_sections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<bool>("parcourir");
        QTest::addColumn<QString>("valeur");
        QTest::newRow("bases") << "Bases"
                               << "1" << true << "/d/Bdio.mdb";
        QTest::newRow("bases_cle_vide") << "Bases"
                                        << "" << false << "";
        QTest::newRow("etablissement") << "Etablissement"
                                       << "Etab_Nom" << false << "Ancien";
    }

    void selection_autres_sections()
    {
        QFETCH(QString, section);
        QFETCH(QString, cle);
        QFETCH(bool, parcourir);
        QFETCH(QString, valeur);
        m_p->ecrire("Bases", "1", QStringLiteral("/d/Bdio.mdb"));
        // Selection outside Variables must leave the file byte-for-byte unchanged; this snapshot
        // is the reference.
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        const auto a = e.selectionner(section, cle);
        QVERIFY(!a.reprise);
        QCOMPARE(a.parcourir, parcourir);
        QCOMPARE(a.valeur, valeur);
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
    }

    void option_ecrite()
    {
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        QVERIFY(e.ecrireOption(QStringLiteral("Variables"), QStringLiteral("Fauteuil_Roulant"), 0));
        QCOMPARE(m_p->lire("Variables", "Fauteuil_Roulant"), QStringLiteral("0"));
        QVERIFY(e.ecrireOption(QStringLiteral("Variables"), QStringLiteral("Fauteuil_Roulant"), 1));
        QCOMPARE(m_p->lire("Variables", "Fauteuil_Roulant"), QStringLiteral("1"));
        // An empty key is refused without any message, unlike a refusal for rights or a read-only
        // file.
        QVERIFY(!e.ecrireOption(QStringLiteral("Variables"), QString(), 0));
        QVERIFY(i.messages.empty());
    }

    void chargement_copie_l_etablissement_data()
    {
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("finess");
        QTest::newRow("premiere_ligne") << QStringList{QString::fromUtf8("L'Hôpital|123456789"), "Autre|987654321"}
                                        << QString::fromUtf8("L'Hôpital") << "123456789";
        // With an empty table the seeded keys survive loading untouched.
        QTest::newRow("table_vide_cles_gardees") << QStringList{} << "Ancien"
                                                 << "000000000";
    }

    void chargement_copie_l_etablissement()
    {
        QFETCH(QStringList, lignes);
        QFETCH(QString, nom);
        QFETCH(QString, finess);
        remplirEtablissement(m_p->base, lignes);
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        // Loading connects to the database named in the settings and copies its first
        // establishment row into the file.
        e.Charger();
        QVERIFY(e.connecte());
        QCOMPARE(e.base(), m_p->base);
        QCOMPARE(m_p->lire("Etablissement", "Etab_Nom"), nom);
        QCOMPARE(m_p->lire("Etablissement", "Finess"), finess);
    }

    void chargement_base_absente()
    {
        const QString absente = m_p->chemin(QStringLiteral("Bd/Absente.mdb"));
        m_p->reglage("Base", absente);
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        e.Charger();
        // A missing database is neither created nor connected, and no message is shown.
        QVERIFY(!e.connecte());
        QVERIFY(!QFile::exists(absente));
        QCOMPARE(m_p->lire("Etablissement", "Etab_Nom"), QStringLiteral("Ancien"));
        QVERIFY(i.messages.empty());
    }

    void enregistrer_etablissement_data()
    {
        QTest::addColumn<QStringList>("avant");
        QTest::newRow("une_ligne_mise_a_jour") << QStringList{"Ancien|000000000"};
        QTest::newRow("aucune_ligne") << QStringList{};
        // Whatever rows existed before, saving leaves exactly one row.
        QTest::newRow("deux_lignes") << QStringList{"A|1", "B|2"};
    }

    void enregistrer_etablissement()
    {
        QFETCH(QStringList, avant);
        remplirEtablissement(m_p->base, avant);
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        e.Charger();
        // Quotes and accents check that the name is passed to SQL and the file without being
        // mangled.
        const QString nom = QString::fromUtf8("L'Hôpital \"Saint-Éloi\"");
        QVERIFY(e.Enregistrer(QStringLiteral("Etablissement"), QStringLiteral("Etab_Nom"), nom));
        QCOMPARE(i.textes(), QStringList{EditeurPreferences::kSauvegardeReussie});
        // Success is reported once, with the information icon.
        QCOMPARE(i.messages[0].icone, Icone::Information);
        QCOMPARE(m_p->lire("Etablissement", "Etab_Nom"), nom);
        // Finess as the file holds it (the load copied the first row when there was one).
        const QString finess = m_p->lire("Etablissement", "Finess");
        // The single remaining row pairs the new name with the Finess from the file, so the two
        // stores agree after a save.
        QCOMPARE(etablissements(m_p->base), QStringList{nom + u'|' + finess});
    }

    // Only a FINESS the national files can carry is written, to the file and to the database.
    void finess_data()
    {
        QTest::addColumn<QString>("finess");
        QTest::addColumn<bool>("admis");
        QTest::newRow("neuf_chiffres") << "330000001" << true;
        // The only letters allowed are an upper-case 2A or 2B prefix; every other character must
        // be a digit, nine in all.
        QTest::newRow("corse_2A") << "2A0000001" << true;
        QTest::newRow("corse_2B") << "2B0000001" << true;
        QTest::newRow("vide") << "" << false;
        QTest::newRow("huit_chiffres") << "33000000" << false;
        QTest::newRow("dix_chiffres") << "3300000012" << false;
        QTest::newRow("lettre_ailleurs") << "33000000A" << false;
        // The lower-case prefix is rejected, so the check is case-sensitive.
        QTest::newRow("corse_minuscule") << "2a0000001" << false;
        // A trailing blank is not trimmed and makes the value invalid.
        QTest::newRow("blanc_en_fin") << "33000000 " << false;
    }

    void finess()
    {
        QFETCH(QString, finess);
        QFETCH(bool, admis);
        remplirEtablissement(m_p->base, {"Centre|000000000"});
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        e.Charger();
        // The key is given in lower case, yet it is the Finess entry that is updated on success.
        QCOMPARE(e.Enregistrer(QStringLiteral("Etablissement"), QStringLiteral("finess"), finess), admis);
        // On rejection both the file and the row keep the seeded 000000000.
        const QString attendu = admis ? finess : QStringLiteral("000000000");
        QCOMPARE(m_p->lire("Etablissement", "Finess"), attendu);
        QCOMPARE(etablissements(m_p->base), QStringList{"Centre|" + attendu});
        QCOMPARE(i.textes(),
                 QStringList{admis ? EditeurPreferences::kSauvegardeReussie : EditeurPreferences::kFinessInvalide});
    }

    // The table keeps its rows when the new one cannot be inserted: one transaction.
    void enregistrer_etablissement_en_echec()
    {
        remplirEtablissement(m_p->base, {"A|1", "B|2"});
        {
            const Base::Connexion c(m_p->base);
            // This trigger raises an error on every insert, so the replacing row can never be
            // written.
            c.executer(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON ETABLISSEMENT BEGIN "
                                      "SELECT abs(-9223372036854775807 - 1); END"));
        }
        InterlocuteurTest i;
        EditeurPreferences e(false, {}, i);
        e.Charger();
        QVERIFY(!e.Enregistrer(QStringLiteral("Etablissement"), QStringLiteral("Finess"), QStringLiteral("111111111")));
        // Only the failure is reported, with the database error appended after a line break.
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY(i.messages[0].texte.startsWith(EditeurPreferences::kNonEnregistree + u'\n'));
        QVERIFY(!i.textes().contains(EditeurPreferences::kSauvegardeReussie));
        // Both original rows survive, which shows the delete and the insert are rolled back
        // together.
        QCOMPARE(etablissements(m_p->base), (QStringList{"A|1", "B|2"}));
    }

    void fichier_en_lecture_seule()
    {
        InterlocuteurTest i;
        // An administrator is used so that the refusal comes from the file permissions, not from
        // section rights.
        EditeurPreferences e(true, {}, i);
        QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner));
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        QVERIFY(!e.Enregistrer(QStringLiteral("Bases"), QStringLiteral("2"), QStringLiteral("/x.mdb")));
        QVERIFY(!e.ecrireOption(QStringLiteral("Variables"), QStringLiteral("Dependances"), 0));
        // One warning per failed call, both with the exclamation icon.
        QCOMPARE(i.messages.size(), size_t(2));
        for (const auto& m : i.messages) {
            QVERIFY(m.texte.startsWith(EditeurPreferences::kNonEnregistree));
            QCOMPARE(m.icone, Icone::Exclamation);
        }
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
        // Write permission is restored so the folder can be cleaned up.
        QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    void droits_par_section_data()
    {
        QTest::addColumn<bool>("administrateur");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("ecrit");
        QTest::newRow("utilisateur_fichiers") << false << "Fichiers" << false;
        // Section rights ignore case: "fichiers" is as restricted as "Fichiers", and "bases" as
        // open as "Bases".
        QTest::newRow("utilisateur_autre_casse") << false << "fichiers" << false;
        // A section not listed for ordinary users is refused for them.
        QTest::newRow("utilisateur_section_nouvelle") << false << "Support" << false;
        QTest::newRow("utilisateur_bases") << false << "Bases" << true;
        QTest::newRow("utilisateur_bases_autre_casse") << false << "bases" << true;
        QTest::newRow("administrateur_fichiers") << true << "Fichiers" << true;
    }

    void droits_par_section()
    {
        QFETCH(bool, administrateur);
        QFETCH(QString, section);
        QFETCH(bool, ecrit);
        InterlocuteurTest i;
        EditeurPreferences e(administrateur, {}, i);
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        // The keys are chosen so that writing them could not disturb other tests' expectations.
        QCOMPARE(e.Enregistrer(section, QStringLiteral("Tables"), QStringLiteral("/tmp/ailleurs")), ecrit);
        QCOMPARE(e.ecrireOption(section, QStringLiteral("Tables2007"), 1), ecrit);
        if (ecrit) {
            QCOMPARE(Module6::LireIni(m_p->ini, section, QStringLiteral("Tables")), QStringLiteral("/tmp/ailleurs"));
            QCOMPARE(i.textes(), QStringList{EditeurPreferences::kSauvegardeReussie});
        } else {
            QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
            QCOMPARE(i.messages.size(), size_t(2));
            // The first refusal tells the user the section needs an administrator.
            QVERIFY(i.messages[0].texte.contains(QStringLiteral("administrateur")));
        }
    }

    void noms_vides_rien_d_ecrit_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("cle");
        // Empty section names and blank keys fail silently, even for an administrator.
        QTest::newRow("rien") << ""
                              << "";
        QTest::newRow("section_vide") << ""
                                      << "Etab_Nom";
        QTest::newRow("cle_blanche") << "Bases"
                                     << "  ";
    }

    void noms_vides_rien_d_ecrit()
    {
        QFETCH(QString, section);
        QFETCH(QString, cle);
        InterlocuteurTest i;
        EditeurPreferences e(true, {}, i);
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        QVERIFY(!e.Enregistrer(section, cle, QStringLiteral("v")));
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
        QVERIFY(i.messages.empty());
    }

    void changement_de_base()
    {
        const QString autre = autreBase(QString::fromUtf8("Clinique des Pins|330000001"));
        QStringList appels;
        EditeurPreferences::Hote hote;
        // The host callbacks record their call order; the test expects other windows to be closed
        // before the change is announced.
        hote.fermerAutresFenetres = [&] {
            appels << QStringLiteral("fermer");
            return true;
        };
        // Reading the settings inside the callback shows the new path is already saved when the
        // host is told.
        hote.baseChangee = [&] { appels << QStringLiteral("base ") + Reglages::cheminBase(); };
        InterlocuteurTest i;
        EditeurPreferences e(true, hote, i);
        e.Charger();
        QCOMPARE(e.base(), m_p->base);
        // Both section and key are matched ignoring case here.
        QVERIFY(e.Enregistrer(QStringLiteral("fichiers"), QStringLiteral("BASE"), autre));
        QCOMPARE(appels, (QStringList{"fermer", "base " + autre}));
        QCOMPARE(Reglages::cheminBase(), autre);
        QCOMPARE(e.base(), autre);
        // Switching databases reloads the establishment from the new base into the file.
        QCOMPARE(m_p->lire("Etablissement", "Etab_Nom"), QString::fromUtf8("Clinique des Pins"));
        QCOMPARE(m_p->lire("Etablissement", "Finess"), QStringLiteral("330000001"));
        QCOMPARE(i.textes(), QStringList{EditeurPreferences::kSauvegardeReussie});
    }

    // The database in use named again: nothing is closed, the key takes the new spelling.
    void meme_base_rien_a_fermer()
    {
        bool demande = false;
        EditeurPreferences::Hote hote;
        hote.fermerAutresFenetres = [&] {
            demande = true;
            return false;
        };
        InterlocuteurTest i;
        EditeurPreferences e(true, hote, i);
        e.Charger();
        // This path names the database already in use, only written differently.
        const QString autreEcriture = m_p->chemin(QStringLiteral("Bd/../Bd/Bdio.mdb"));
        QVERIFY(e.Enregistrer(QStringLiteral("Fichiers"), QStringLiteral("Base"), autreEcriture));
        // The same file is recognised despite the different spelling, so the host is never asked
        // to close windows.
        QVERIFY(!demande);
        // The key still takes the spelling just given.
        QCOMPARE(Reglages::cheminBase(), autreEcriture);
        QCOMPARE(i.textes(), QStringList{EditeurPreferences::kSauvegardeReussie});
    }

    void changement_de_base_refuse_data()
    {
        QTest::addColumn<bool>("fenetresFermees");
        QTest::addColumn<bool>("baseExiste");
        QTest::addColumn<bool>("lectureSeule");
        QTest::addColumn<QString>("message");
        QTest::newRow("une_fenetre_reste_ouverte") << false << true << false << EditeurPreferences::kFermerFenetres;
        // A target that does not exist is refused before the host is asked to close anything.
        QTest::newRow("aucun_fichier") << true << false << false << EditeurPreferences::kNonEnregistree;
        // A read-only settings file is likewise refused before closing windows.
        QTest::newRow("reglages_en_lecture_seule") << true << true << true << EditeurPreferences::kNonEnregistree;
    }

    void changement_de_base_refuse()
    {
        QFETCH(bool, fenetresFermees);
        QFETCH(bool, baseExiste);
        QFETCH(bool, lectureSeule);
        QFETCH(QString, message);
        // A missing target is only named, never created, which the last check confirms.
        const QString autre = baseExiste ? autreBase(QStringLiteral("Autre|1")) : m_p->chemin("Bd/Nouvelle.mdb");
        int changements = 0;
        int fermetures = 0;
        EditeurPreferences::Hote hote;
        hote.fermerAutresFenetres = [&] {
            ++fermetures;
            return fenetresFermees;
        };
        hote.baseChangee = [&] { ++changements; };
        InterlocuteurTest i;
        EditeurPreferences e(true, hote, i);
        e.Charger();
        const QByteArray avant = OutilsTest::lireOctets(m_p->ini);
        // The file is made read-only only after loading, so loading itself is unaffected.
        if (lectureSeule)
            QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner));
        QVERIFY(!e.Enregistrer(QStringLiteral("Fichiers"), QStringLiteral("Base"), autre));
        // Permissions are restored before the assertions so a failure cannot leave the file
        // locked.
        QVERIFY(QFile::setPermissions(m_p->ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Windows are closed only for a change that can be made.
        QCOMPARE(fermetures, !fenetresFermees ? 1 : 0);
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY2(i.messages[0].texte.startsWith(message), qPrintable(i.messages[0].texte));
        // Every refusal leaves the file, the editor's base and the host untouched.
        QCOMPARE(OutilsTest::lireOctets(m_p->ini), avant);
        QCOMPARE(e.base(), m_p->base);
        QCOMPARE(changements, 0);
        QCOMPARE(QFile::exists(autre), baseExiste);
    }
};

// No GUI is needed; the editor reports through the test interlocutor.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_Preferences.moc"
