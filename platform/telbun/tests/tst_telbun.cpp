#include "FauxGroupeur.h"

#include "Base.h"
#include "ExecutionGroupage.h"
#include "FormatsRHS.h"
#include "LigneRHS.h"
#include "Schema.h"

using FormatsRHS::Champ;

namespace {

// A summary line of week 2 of 2008 that every check accepts; a row changes some fields.
FormatsRHS::Valeurs valeursValides()
{
    FormatsRHS::Valeurs v;
    v[FormatsRHS::Finess] = QStringLiteral("123456789");
    v[FormatsRHS::IdSejour] = QStringLiteral("12");
    v[FormatsRHS::TypeActiv] = QStringLiteral("1");
    v[FormatsRHS::Identifiant] = QStringLiteral("PAT001");
    v[FormatsRHS::DateN] = QStringLiteral("01011950");
    v[FormatsRHS::Sexe] = QStringLiteral("1");
    v[FormatsRHS::CodeGeo] = QStringLiteral("75001");
    // Monday 7 January 2008, the first day of ISO week 2 of 2008, which NumSem below writes as
    // week then year.
    v[FormatsRHS::DateEnt] = QStringLiteral("07012008");
    v[FormatsRHS::ModeEnt] = QStringLiteral("8");
    v[FormatsRHS::NumSem] = QStringLiteral("022008");
    // Monday to Friday present; the aucun_jour row clears all seven days and gets blocking error
    // 06.
    v[FormatsRHS::Jours] = QStringLiteral("1111100");
    v[FormatsRHS::Um] = QStringLiteral("U1");
    v[FormatsRHS::CodeP] = QStringLiteral("Z501");
    v[FormatsRHS::CodeM] = QStringLiteral("I639");
    v[FormatsRHS::CodeE] = QStringLiteral("I10");
    // Six scores totalling 14, which lands in group 012; all fours (24) give 014, and a 5 or all
    // zeros is refused with blocking error 05.
    v[FormatsRHS::Dependance] = QStringLiteral("223322");
    v[FormatsRHS::FauteuilR] = QStringLiteral("2");
    // Every time field starts at zero so that only Tmp1 carries time; the sans_temps row sets it
    // back to 0 and gets warning 14.
    for (int i = 0; i < 12; ++i)
        v[FormatsRHS::Tmp1 + i] = QStringLiteral("0");
    v[FormatsRHS::Tmp1] = QStringLiteral("30");
    v[FormatsRHS::NbActes] = QStringLiteral("00");
    return v;
}

// With no changes this is the valid line itself; each pair overwrites one field by its index
// before the M04 layout is written.
QString ligne(const QList<std::pair<int, QString>>& changes = {})
{
    FormatsRHS::Valeurs v = valeursValides();
    for (const auto& [champ, valeur] : changes)
        v[champ] = valeur;
    return FormatsRHS::ecrire(FormatsRHS::Format::M04, v);
}

// The program folder with the built stand-in in its Kz34 folder and a copy of the demonstration catalogue.
struct AvecTelbun : ProgrammeTest
{
    AvecTelbun()
    {
        // Copies every file the build placed in Groupage/Kz34 into this folder's Kz34 function
        // folder, which the Tables setting then names.
        const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/Kz34"));
        for (const QString& f : construit.entryList(QDir::Files))
            QVERIFY(QFile::copy(construit.filePath(f), fonction("Kz34") + QLatin1Char('/') + f));
        reglage("Tables", fonction("Kz34"));
        QDir().mkpath(racine() + QStringLiteral("/Bd"));
        QVERIFY(
            QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), racine() + QStringLiteral("/Bd/Cim.mde")));
        reglage("Cim", racine() + QStringLiteral("/Bd/Cim.mde"));
    }
    // Reads one counter from the Résultats section of the Quorl.ini that the run leaves in the
    // Kz34 folder, as text such as "4".
    [[nodiscard]] QString compteur(const char* cle) const
    {
        return Module6::LireIni(fonction("Kz34") + QStringLiteral("/Quorl.ini"), QStringLiteral("Résultats"),
                                QLatin1String(cle));
    }
    // A file that cannot be opened reads as "<absent>", so a missing output never equals an empty
    // one.
    [[nodiscard]] QByteArray octets(const QString& chemin) const
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // File mode on the lines; the path of the ungrouped copy that was grouped.
    QString grouperFichier(const QStringList& lignes, int* resultat = nullptr)
    {
        QString fichier = racine() + QStringLiteral("/envoi.rhs");
        // On failure QVERIFY leaves its function with a bare return, which a function returning
        // QString cannot hold; the void lambda takes that return instead.
        [&] { QVERIFY(Ansi::ecrireLignes(fichier, lignes)); }();
        InterlocuteurTest i;
        QString grp, c, g, r;
        const int res = Module6::ExecuterGroupage(QStringLiteral("2007"), {}, grp, i, fichier, 0, 1, c, g, r);
        if (resultat)
            *resultat = res;
        return fichier;
    }
};

} // namespace

class TestTelbun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uneLigne_data();
    void uneLigne();
    void fichierMixte();
    void memeEntreeMemesSorties();
    void entreeVide();
    void ligneDuConstructeur();
};

// Result 0 means grouped and 1 not grouped; the head and the listing line are empty when there is
// none.
void TestTelbun::uneLigne_data()
{
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<int>("resultat");
    QTest::addColumn<QString>("tete"); // category, group, return code when grouped
    QTest::addColumn<QString>("listing");

    // Category 01, group 012 and return code 00, run together as 2 + 3 + 2 characters.
    QTest::newRow("valide") << ligne() << 0 << "0101200"
                            << "";
    QTest::newRow("dependance_maximale") << ligne({{FormatsRHS::Dependance, "444444"}}) << 0 << "0101400"
                                         << "";
    QTest::newRow("prefixe_sans_categorie") << ligne({{FormatsRHS::CodeM, "Q000"}}) << 0 << "0808200"
                                            << "";
    // A week outside the function's years is only a warning: the line is grouped, and the
    // warning's code 02 becomes its return code.
    QTest::newRow("semaine_hors_fonction") << ligne({{FormatsRHS::NumSem, "022005"}}) << 0 << "0101202"
                                           << "Ligne 1 : avertissement 02 - Semaine du résumé incorrecte (semaine "
                                              "022005 hors des années 2007 à 9999 de la fonction)";
    QTest::newRow("sans_temps") << ligne({{FormatsRHS::Tmp1, "0"}}) << 0 << "0101214"
                                << "Ligne 1 : avertissement 14 - Aucun temps d'intervenant dans la semaine";
    // A blocking row expects result 1, no head and no grouped line; here the 5 in the third score
    // is refused.
    QTest::newRow("dependance_hors_bornes") << ligne({{FormatsRHS::Dependance, "225322"}}) << 1 << ""
                                            << "Ligne 1 : erreur bloquante 05 - Cotation de dépendance incorrecte "
                                               "(225322)";
    QTest::newRow("aucun_jour") << ligne({{FormatsRHS::Jours, "0000000"}}) << 1 << ""
                                << "Ligne 1 : erreur bloquante 06 - Aucune journée de présence dans la semaine";
    QTest::newRow("sexe_3") << ligne({{FormatsRHS::Sexe, "3"}}) << 1 << ""
                            << "Ligne 1 : erreur bloquante 12 - Sexe incorrect (3)";
    QTest::newRow("naissance_31_fevrier") << ligne({{FormatsRHS::DateN, "31022000"}}) << 1 << ""
                                          << "Ligne 1 : erreur bloquante 13 - Date de naissance incorrecte (31022000)";
    QTest::newRow("fauteuil_0") << ligne({{FormatsRHS::FauteuilR, "0"}}) << 1 << ""
                                << "Ligne 1 : erreur bloquante 11 - Utilisation du fauteuil roulant incorrecte (0)";
    QTest::newRow("manifestation_vide") << ligne({{FormatsRHS::CodeM, ""}}) << 1 << ""
                                        << "Ligne 1 : erreur bloquante 10 - Code de manifestation morbide absent";
    QTest::newRow("date_entree_non_numerique")
        << ligne({{FormatsRHS::DateEnt, "07-01-08"}}) << 1 << ""
        << "Ligne 1 : erreur de format 01 - Ligne de résumé de format non reconnu (champ DateEnt « 07-01-08 » : "
           "date de huit chiffres ou blancs attendus)";
    // Cut to 300 of the 343 characters the layout needs at least.
    QTest::newRow("ligne_courte")
        << ligne().left(300) << 1 << ""
        << "Ligne 1 : erreur de format 01 - Ligne de résumé de format non reconnu (Ligne trop "
           "courte : 300 caractères, 343 au moins attendus.)";
}

void TestTelbun::uneLigne()
{
    QFETCH(QString, ligne);
    QFETCH(int, resultat);
    QFETCH(QString, tete);
    QFETCH(QString, listing);
    AvecTelbun p;
    InterlocuteurTest i;
    QString grp, fichier, c, g, r;
    QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2008"), ligne, grp, i, fichier, 1, 0, c, g, r), resultat);
    QCOMPARE(*Ansi::lireLignes(p.temp() + QStringLiteral("/$rhs.err")),
             listing.isEmpty() ? QStringList() : QStringList{listing});
    // The interlocutor is asked to open something exactly when the listing has a line.
    QCOMPARE(i.ouvertures.isEmpty(), listing.isEmpty());
    if (resultat != 0) {
        QCOMPARE(*Ansi::lireLignes(grp), QStringList());
        return;
    }
    QCOMPARE(c + g + r, tete);
    // The 12-character head is "04", the seven code characters and "M14", followed by the line as
    // read; for the valid row it is "040101200M14".
    QCOMPARE(*Ansi::lireLignes(grp), QStringList{QStringLiteral("04") + tete + QStringLiteral("M14") + ligne});
    // Every code it gives has its label in the demonstration catalogue.
    const QStringList message = Module6::TexteResultatGroupage(c, g, r).split(QStringLiteral("\r\n"));
    // The text is CMC, blank, GHJ, blank, CODE RETOUR, each ending in a line break, so the split
    // gives six parts, with the labelled ones at 0, 2 and 4.
    QCOMPARE(message.size(), 6);
    for (int k : {0, 2, 4}) {
        QVERIFY2(message[k].contains(QStringLiteral(" - ")), qPrintable(message[k]));
        QVERIFY2(!message[k].section(QStringLiteral(" - "), 1).trimmed().isEmpty(), qPrintable(message[k]));
    }
}

// Lines two to four give a format error, a blocking error and a warning, so each counter sees
// exactly one line.
void TestTelbun::fichierMixte()
{
    AvecTelbun p;
    const QString bonne = ligne();
    const QString avertie = ligne({{FormatsRHS::CodeE, ""}});
    int resultat = -1;
    const QString copie =
        p.grouperFichier({bonne, ligne().left(200), ligne({{FormatsRHS::Dependance, "000000"}}), avertie}, &resultat);
    QCOMPARE(p.compteur("NbLus"), QStringLiteral("4"));
    QCOMPARE(p.compteur("NbErrForm"), QStringLiteral("1"));
    QCOMPARE(p.compteur("NbErrBloq"), QStringLiteral("1"));
    QCOMPARE(p.compteur("NbErrNonBloq"), QStringLiteral("1"));
    // One format error beside one blocking error must not read as a clean grouping.
    QCOMPARE(resultat, 1);
    const QStringList groupees = *Ansi::lireLignes(Groupage::remplacerExtension(copie, QStringLiteral(".grp")));
    QCOMPARE(groupees.size(), 2);
    QCOMPARE(groupees[0].mid(12), bonne);
    QCOMPARE(groupees[1].mid(12), avertie);
    // Characters 7 and 8 hold the return code, after "04", two of category and three of group; the
    // empty CodeE gives warning 15.
    QCOMPARE(groupees[1].mid(7, 2), QStringLiteral("15"));
    const QStringList listing = *Ansi::lireLignes(Groupage::remplacerExtension(copie, QStringLiteral(".err")));
    // Listing lines follow input order and count lines from 1, so skipped lines keep their
    // numbers.
    QCOMPARE(listing.size(), 3);
    QVERIFY(listing[0].startsWith(QStringLiteral("Ligne 2 : erreur de format 01")));
    QVERIFY(listing[1].startsWith(QStringLiteral("Ligne 3 : erreur bloquante 05")));
    QVERIFY(listing[2].startsWith(QStringLiteral("Ligne 4 : avertissement 15")));
    // Lines are named by number, never by the path of the folder the run used.
    QVERIFY(!listing.join(QString()).contains(p.racine()));
}

void TestTelbun::memeEntreeMemesSorties()
{
    AvecTelbun p;
    // Grouped, blocking (sex 9), grouped with warning 14, and an unreadable line "x".
    const QStringList lignes{ligne(), ligne({{FormatsRHS::Sexe, "9"}}), ligne({{FormatsRHS::Tmp1, "0"}}),
                             QStringLiteral("x")};
    QByteArray premier[2];
    for (int tour = 0; tour < 2; ++tour) {
        const QString copie = p.grouperFichier(lignes);
        // The "|" keeps the two files apart, so bytes moving from one output to the other still
        // show as a difference.
        const QByteArray sorties = p.octets(Groupage::remplacerExtension(copie, QStringLiteral(".grp"))) + "|" +
                                   p.octets(Groupage::remplacerExtension(copie, QStringLiteral(".err")));
        if (tour == 0)
            premier[0] = sorties;
        else
            QCOMPARE(sorties, premier[0]);
    }
    // Two grouped lines plus three listing lines (blocking, warning, format), each ending in CRLF,
    // give 5.
    QVERIFY(premier[0].count("\r\n") == 5);
}

void TestTelbun::entreeVide()
{
    AvecTelbun p;
    int resultat = -1;
    const QString copie = p.grouperFichier({}, &resultat);
    QCOMPARE(resultat, 1);
    // An empty array here means the file exists but is empty, since a missing one reads as
    // "<absent>".
    QCOMPARE(p.octets(Groupage::remplacerExtension(copie, QStringLiteral(".grp"))), QByteArray());
    QCOMPARE(p.octets(Groupage::remplacerExtension(copie, QStringLiteral(".err"))), QByteArray());
    QCOMPARE(p.compteur("NbLus"), QStringLiteral("0"));
}

// The road of one summary: the line builder, the bridge, the stand-in, and the result shown with its labels.
void TestTelbun::ligneDuConstructeur()
{
    AvecTelbun p;
    const QString base = p.racine() + QStringLiteral("/Bd/Bdio.mdb");
    Schema::creerBaseCourante(base);
    QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Etablissement"), QStringLiteral("Finess"),
                               QStringLiteral("123456789")));
    // The same padded 20-character id is stored and then given to the builder, so both agree on
    // the patient.
    const QString idPat = QStringLiteral("P001").leftJustified(20);
    Base::Connexion(base).executer(
        QStringLiteral("INSERT INTO PATIENT (IdPat, Nom, DateN, Sexe, CodeGeo) VALUES (?, ?, ?, ?, ?)"),
        {idPat, QStringLiteral("DUPONT"), QStringLiteral("15031950"), QStringLiteral("2"), QStringLiteral("75001")});
    FicheRHS rhs;
    rhs.Catalogue = QStringLiteral("2");
    rhs.Lundi = QStringLiteral("07/01/2008");
    for (int j = 1; j <= 5; ++j)
        rhs.Jours[j] = 1;
    rhs.Code[1] = QStringLiteral("Z501");
    rhs.Code[2] = QStringLiteral("I639");
    rhs.Code[3] = QStringLiteral("I10");
    // Scores 2, 2, 2, 3, 3, 3 total 15, which still falls in group 012.
    for (int d = 1; d <= 6; ++d)
        rhs.Dependance[d] = static_cast<std::uint8_t>(d <= 3 ? 2 : 3);
    rhs.Tmp[1] = 45;
    rhs.FauteuilR = 2;
    FicheSM sm;
    sm.IdSejour = QStringLiteral("12").rightJustified(7);
    sm.Um = QStringLiteral("U1  ");
    sm.DateEnt = QStringLiteral("07012008");
    sm.ModeEnt = QStringLiteral("8");
    Module6::PointerTablesGroupage(rhs.Lundi);
    const QString ligne = Module6::ConstruireLigneRHS(Base::chaineConnexion(base), rhs, sm, idPat, QStringLiteral("1"),
                                                      QStringLiteral("2008"));

    InterlocuteurTest i;
    QString grp, fichier, c, g, r;
    // With these arguments the outcome reaches the interlocutor as exactly one message, pairing
    // each code with its catalogue label.
    QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2008"), ligne, grp, i, fichier, 0, 0, c, g, r), 0);
    QCOMPARE(c + g + r, QStringLiteral("0101200"));
    QCOMPARE(i.messages.size(), size_t(1));
    QCOMPARE(i.messages[0].titre, QStringLiteral("Résultat de groupage"));
    QCOMPARE(i.messages[0].texte, QStringLiteral("CMC : 01 - Affections du système nerveux (démonstration)\r\n\r\n"
                                                 "GHJ : 012 - Groupe de démonstration 012 de la catégorie 01\r\n\r\n"
                                                 "CODE RETOUR : 00 - Groupage effectué sans erreur\r\n"));
}

QTEST_MAIN(TestTelbun)
#include "tst_telbun.moc"
