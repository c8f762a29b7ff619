/*
 * Tests the stay service Class2 without a window. Each test gets a Fixture with patients P1 and
 * P9, a recording InterlocuteurTest for the messages shown, and a factory that hands the service a
 * recording card for each CarteSejour it asks for. Stays and movements are inserted straight into
 * SEJOUR and MVT. Then Ajouter, Visualiser, Supprimer or Imprimer runs on a fresh service, and the
 * test compares the card's recorded calls, the messages or the rows left.
 */
#include "CarteSejourEnregistreuse.h"
#include "Class2.h"
#include "FauxGroupeur.h"
#include "Fixture.h"
#include "GardeShell.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

using CarteTest = CarteSejourEnregistreuse;

// Patient keys as the browser holds them.
QString cle(const char* id)
{
    return DossierProgramme::idPat(QLatin1String(id));
}

} // namespace

class TestClass2 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Collects every message the service shows; init replaces it, so each test starts with none.
    InterlocuteurTest i;
    // Owns every card the factory made in this test; the service only gets the raw pointer, so the
    // cards stay readable after the service is gone.
    std::vector<std::unique_ptr<CarteTest>> m_cartes;
    // Name of the step the next cards fail. It is copied into each card when the card is made, so
    // changing it later affects only cards made after.
    QString m_echec;

    std::unique_ptr<Class2> service()
    {
        auto s = std::make_unique<Class2>(i);
        s->ConnxADO(f->chaine());
        s->Connx(f->chaine());
        return s;
    }

    // The calls of the RemplirCombo step, in order, with the shipped file's key counts.
    QStringList combos() const
    {
        QStringList r;
        const char* sections[] = {"TypeActivite", "ModeEntree", "ModeSortie", "Provenance", "Destination"};
        const char* listes[] = {"cboTypeActivite", "cboModeEntree", "cboModeSortie", "cboProvenance", "cboDestination"};
        for (int k = 0; k < 5; ++k) {
            QStringList cles;
            QStringList valeurs;
            Module6::LireSectionIni(QLatin1String(sections[k]), cles, valeurs, f->chemin("Cfg_Mvt.ini"));
            // Each list's call carries its section's key count twice: a section of 7 keys gives
            // "RemplirCombo cboTypeActivite 7 7".
            r << QStringLiteral("RemplirCombo %1 %2 %2").arg(QLatin1String(listes[k])).arg(cles.size());
        }
        return r;
    }

    // Stays default to patient P9, so the rows of the numbering tests belong to another patient
    // than the one Ajouter is given: the proposed numbers count every stay, not only P1's.
    void sejour(const QString& id, const QVariant& numAdmin, int type = 1, const char* patient = "P9")
    {
        f->cx->executer("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, NumAdminSejour) VALUES (?, ?, ?, ?)",
                        {id, cle(patient), type, numAdmin});
    }

    // Every movement is in unit "U7  ", padded to four characters as the refusal message prints
    // it; sej is the stay number passed through DossierProgramme::sejour.
    void mouvement(int sej, const QVariant& dateEnt, const QVariant& dateSor, const QString& modeSor,
                   const QString& dest, const QString& id)
    {
        f->cx->executer("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, DateSor, ModeSor, Destination) "
                        "VALUES (?, ?, 'U7  ', ?, ?, ?, ?)",
                        {id, DossierProgramme::sejour(sej), dateEnt, dateSor, modeSor, dest});
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        i = InterlocuteurTest();
        m_cartes.clear();
        m_echec.clear();
        // Each CarteSejour the service asks for is a recording card kept in m_cartes and set to
        // fail the step named in m_echec.
        Fabrique<CarteSejour>::installer([this] {
            m_cartes.push_back(std::make_unique<CarteTest>());
            m_cartes.back()->echec = m_echec;
            return m_cartes.back().get();
        });
        f->patient("P1", "MARTIN", "Paul", "01011950", 1, "75001", 0);
        f->patient("P9", "AUTRE", "Luc", "01011950", 1, "75001", 0);
    }
    void cleanup()
    {
        // The factory is emptied before the fixture goes, since the installed function captures
        // this test object.
        Fabrique<CarteSejour>::installer({});
        f.reset();
    }

    // The next stay number: the largest plus one whatever its blanks; the last one, or a number that is none,
    // opens no card.
    void nouveauIdSejour_data()
    {
        QTest::addColumn<QStringList>("numeros");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<QString>("message");
        QTest::newRow("aucun") << QStringList() << "1"
                               << "";
        // "    999", "   1000" and "     12" are read as numbers whatever their blanks: 1000 is
        // the largest, so 1001 is proposed.
        QTest::newRow("blancs") << QStringList{"    999", "   1000", "     12"} << "1001"
                                << "";
        // Seven nines is the last stay number: the message is shown and no card is opened.
        QTest::newRow("maximum") << QStringList{"9999999"} << ""
                                 << "Vous avez atteint le Numéro de séjour maximum";
        // One text that is no number stops the proposal, even beside a valid one.
        QTest::newRow("lettres") << QStringList{"     12", "ABC"} << ""
                                 << "Impossible de déterminer un nouveau Numéro de séjour";
    }
    void nouveauIdSejour()
    {
        QFETCH(QStringList, numeros);
        QFETCH(QString, attendu);
        QFETCH(QString, message);
        int n = 0;
        // Stay identifiers are the given texts, and their administrative numbers are 1, 2, 3 in
        // turn.
        for (const QString& id : numeros)
            sejour(id, QString::number(++n));
        // Empty stay and movement keys ask for a new stay.
        service()->Ajouter(cle("P1"), QString(), QString());
        QCOMPARE(i.textes(), message.isEmpty() ? QStringList() : QStringList{message});
        if (attendu.isEmpty()) {
            QVERIFY(m_cartes.empty());
            return;
        }
        QCOMPARE(m_cartes.size(), size_t(1));
        QCOMPARE(m_cartes[0]->valeurDe("CleSejour"), attendu);
        QVERIFY(m_cartes[0]->montree);
    }

    // The proposed administrative number: exact to twenty digits, stays without one skipped; past twenty digits
    // the maximum is told and "1" proposed; a number that is none leaves the proposal empty.
    void nouveauNumAdminSejour_data()
    {
        QTest::addColumn<QVariantList>("numeros");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<QString>("message");
        QTest::newRow("aucun") << QVariantList() << "1"
                               << "";
        QTest::newRow("cent_vingt_trois") << QVariantList{"                 123", "                  99"} << "124"
                                          << "";
        // Nineteen nines plus one gives "1" followed by nineteen zeros, 10^19, which is already
        // past what a signed 64-bit integer holds.
        QTest::newRow("dix_neuf_neuf") << QVariantList{" " + QString(19, u'9')} << "1" + QString(19, u'0') << "";
        QTest::newRow("vingt_neuf") << QVariantList{QString(20, u'9')} << "1"
                                    << "Vous avez atteint le Numéro administratif de séjour maximum";
        // Twenty blanks and a null are skipped, so only 5 counts and 6 is proposed.
        QTest::newRow("blancs_et_nuls") << QVariantList{QString(20, u' '), QVariant(), "5"} << "6"
                                        << "";
        QTest::newRow("lettres") << QVariantList{"5", "ABC"} << ""
                                 << "Impossible de déterminer un nouveau Numéro administratif de séjour";
    }
    void nouveauNumAdminSejour()
    {
        QFETCH(QVariantList, numeros);
        QFETCH(QString, attendu);
        QFETCH(QString, message);
        int n = 0;
        // Stay numbers run 1 to n, so the new stay's number is n + 1 whatever the administrative
        // numbers are.
        for (const QVariant& v : numeros)
            sejour(DossierProgramme::sejour(++n), v);
        service()->Ajouter(cle("P1"), QString(), QString());
        QCOMPARE(i.textes(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_cartes.size(), size_t(1));
        QCOMPARE(m_cartes[0]->valeurDe("CleAdmSejour"), attendu);
        QCOMPARE(m_cartes[0]->valeurDe("CleSejour"), QString::number(n + 1));
    }

    // A new stay is refused while a full-time stay of the patient has a movement without exit; a following
    // movement only after a transfer to another rehabilitation unit, which it starts from.
    void mouvementOuvert_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("dateEnt");
        QTest::addColumn<QVariant>("dateSor");
        QTest::addColumn<QString>("paire");
        QTest::addColumn<bool>("suivant");
        // paire is the exit mode then the destination, one character each, as the test splits it
        // before storing; suivant asks for a following movement of that stay; reprise is the
        // second number given to RemplirInfos.
        QTest::addColumn<int>("reprise"); // -1 refused
        const QString refusMvt = "Le Mouvement n'est pas clotûré / ne correspond pas à une Mutation SSR";
        QTest::newRow("nouveau_type_1_ouvert")
            << 1 << QVariant("01032005") << QVariant("        ") << "" << false << -1;
        QTest::newRow("nouveau_type_1_sortie_nulle") << 1 << QVariant("01032005") << QVariant() << "" << false << -1;
        QTest::newRow("nouveau_type_5_ouvert") << 5 << QVariant("01032008") << QVariant("") << "" << false << 0;
        QTest::newRow("nouveau_type_1_clos") << 1 << QVariant("01032005") << QVariant("12032005") << "62" << false << 0;
        // After an exit 6 to destination 2, a following movement is allowed and starts with 1;
        // destination 1 in the next row refuses it.
        QTest::newRow("suivant_62") << 1 << QVariant("01032005") << QVariant("12032005") << "62" << true << 1;
        QTest::newRow("suivant_61") << 1 << QVariant("01032005") << QVariant("12032005") << "61" << true << -1;
        QTest::newRow("suivant_sans_sortie") << 1 << QVariant("01032005") << QVariant() << "62" << true << -1;
        QTest::newRow("suivant_sans_dates") << 2 << QVariant("        ") << QVariant() << "" << true << 0;
    }
    void mouvementOuvert()
    {
        QFETCH(int, type);
        QFETCH(QVariant, dateEnt);
        QFETCH(QVariant, dateSor);
        QFETCH(QString, paire);
        QFETCH(bool, suivant);
        QFETCH(int, reprise);
        // Stay 7 of P1 with administrative number "70"; its single movement is M7.
        sejour(DossierProgramme::sejour(7), "70", type, "P1");
        mouvement(7, dateEnt, dateSor, paire.left(1), paire.mid(1), "M7");
        service()->Ajouter(cle("P1"), suivant ? DossierProgramme::sejour(7) : QString(), "70",
                           suivant ? "M7" : QString());
        // A refusal opens no card and shows one information message. For a following movement it
        // is the movement message; otherwise it names the stay, its number right-aligned on seven
        // characters, and the unit of its open movement.
        if (reprise < 0) {
            QVERIFY(m_cartes.empty());
            QCOMPARE(i.textes(),
                     QStringList{suivant ? "Le Mouvement n'est pas clotûré / ne correspond pas à une Mutation SSR"
                                         : "Le Séjour N°(      7) dispose d'un mouvement\r\nnon terminé à l'Unité "
                                           "médicale (U7  )"});
            QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
            QCOMPARE(i.messages[0].icone, Icone::Information);
            return;
        }
        QCOMPARE(i.textes(), QStringList());
        QCOMPARE(m_cartes.size(), size_t(1));
        // RemplirInfos gets 1, then the reprise value: "1 0" for a new stay, "1 1" after the 62
        // transfer.
        QCOMPARE(m_cartes[0]->valeurDe("RemplirInfos"), QStringLiteral("1 %1").arg(reprise));
        // A following movement keeps the stay's numbers as given.
        if (suivant) {
            QCOMPARE(m_cartes[0]->valeurDe("CleSejour"), DossierProgramme::sejour(7));
            QCOMPARE(m_cartes[0]->valeurDe("CleAdmSejour"), QStringLiteral("70"));
        }
    }

    // The card gets its keys, connections, view and lists, then its display, and is shown; a step that fails is
    // skipped and the next ones still run.
    void ajouter_data()
    {
        QTest::addColumn<QString>("echec");
        QTest::newRow("aucun") << QString();
        for (const char* e : {"ClePatient", "Connection", "RemplirUm", "RemplirCombo", "RemplirInfos"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    void ajouter()
    {
        QFETCH(QString, echec);
        m_echec = echec;
        service()->Ajouter(cle("P1"), QString(), QString());
        QCOMPARE(m_cartes.size(), size_t(1));
        // The recorded calls in order. CleMvt is empty for a new stay, and the stay and
        // administrative numbers are both 1 on a database with no stays.
        QStringList attendu = {
            "ClePatient " + cle("P1"),   "CleSejour 1", "CleAdmSejour 1", "CleMvt ", "ConnectionADO " + f->chaine(),
            "Connection " + f->chaine(), "iView 0",     "RemplirUm"};
        // A failing RemplirCombo ends the list step after its first call, while RemplirInfos and
        // montrer still follow. Any other failing step is still recorded and changes nothing after
        // it.
        attendu << (echec == QLatin1String("RemplirCombo") ? combos().mid(0, 1) : combos());
        attendu << "RemplirInfos 1 0"
                << "montrer";
        QCOMPARE(m_cartes[0]->appels, attendu);
        QVERIFY(m_cartes[0]->montree);
    }

    // A stored stay: keys, connections, view and lists, its display, then the values kept as stored. A step that
    // fails ends the operation: the card is dropped unseen and the failure reaches the caller.
    void visualiser()
    {
        service()->Visualiser(cle("P1"), DossierProgramme::sejour(7), "M7", QString(), 1);
        // View 1 and an empty administrative number; after "RemplirInfos 0 0" comes
        // Definir_Struct, then the card is shown.
        QStringList attendu = {"ClePatient " + cle("P1"),
                               "CleSejour " + DossierProgramme::sejour(7),
                               "CleMvt M7",
                               "CleAdmSejour ",
                               "ConnectionADO " + f->chaine(),
                               "Connection " + f->chaine(),
                               "iView 1",
                               "RemplirUm"};
        attendu << combos() << "RemplirInfos 0 0"
                << "Definir_Struct"
                << "montrer";
        QCOMPARE(m_cartes[0]->appels, attendu);

        m_echec = QStringLiteral("RemplirInfos");
        // m_echec was set after the first card was made, so only this second card fails its
        // RemplirInfos.
        QVERIFY_THROWS_EXCEPTION(Erreur, service()->Visualiser(cle("P1"), DossierProgramme::sejour(7), "M7"));
        QCOMPARE(m_cartes.size(), size_t(2));
        QVERIFY(m_cartes[1]->abandonnee);
        QVERIFY(!m_cartes[1]->montree);
    }

    // A missing database: the service cannot start, nothing is created.
    void baseAbsente()
    {
        Class2 s(i);
        const QString absente = f->chemin("absente.mdb");
        // Connecting to a file that is not there throws and does not create the file.
        QVERIFY_THROWS_EXCEPTION(Erreur, s.Connx(Base::chaineConnexion(absente)));
        QVERIFY(!QFile::exists(absente));
        // Without a connection, Ajouter throws before any card is made.
        QVERIFY_THROWS_EXCEPTION(Erreur, s.Ajouter(cle("P1"), QString(), QString()));
        QVERIFY(m_cartes.empty());
    }

    // Deleting a movement with its summaries keeps the stay while it has others; the last one takes the stay
    // with it; without a movement the whole stay goes. A failing statement deletes nothing.
    void supprimer_data()
    {
        QTest::addColumn<QString>("mvt");
        QTest::addColumn<bool>("panne");
        QTest::addColumn<int>("ret");
        QTest::addColumn<QStringList>("restant"); // movements left, then "S" when the stay is kept
        // Deleting M1 leaves M2 and the stay, and iRet is 1; an empty movement key deletes stay 3
        // whole, with iRet 0.
        QTest::newRow("un_de_deux") << "M1" << false << 1 << QStringList{"M2", "S"};
        QTest::newRow("sejour_entier") << "" << false << 0 << QStringList();
        // The same whole-stay deletion, but the trigger below aborts the stay's delete, and M1, M2
        // and the stay all remain.
        QTest::newRow("panne") << "" << true << 0 << QStringList{"M1", "M2", "S"};
    }
    void supprimer()
    {
        QFETCH(QString, mvt);
        QFETCH(bool, panne);
        QFETCH(int, ret);
        QFETCH(QStringList, restant);
        sejour(DossierProgramme::sejour(3), "30", 1, "P1");
        sejour(DossierProgramme::sejour(4), "40", 1, "P1");
        mouvement(3, "01032005", "12032005", "6", "2", "M1");
        mouvement(3, "12032005", "20032005", "8", "1", "M2");
        mouvement(4, "01042005", "12042005", "8", "1", "M4");
        // Each movement gets one summary, so the summaries left can be checked against the
        // movements left.
        for (const char* m : {"M1", "M2", "M4"})
            f->resume(QLatin1String(m), "102005", "1111111", "01", "123", "00");
        if (panne)
            f->cx->executer("CREATE TRIGGER refus BEFORE DELETE ON SEJOUR BEGIN SELECT RAISE(ABORT, 'refus'); END");
        int iRet = 0;
        if (panne)
            QVERIFY_THROWS_EXCEPTION(Erreur, service()->Supprimer(cle("P1"), DossierProgramme::sejour(3), mvt, iRet));
        else
            service()->Supprimer(cle("P1"), DossierProgramme::sejour(3), mvt, iRet);
        QCOMPARE(iRet, ret);
        QStringList reste;
        QSqlQuery q =
            f->cx->executer("SELECT IdMvt FROM MVT WHERE IdSejour = ? ORDER BY IdMvt", {DossierProgramme::sejour(3)});
        while (q.next())
            reste << q.value(0).toString();
        if (f->cx->valeur("SELECT count(*) FROM SEJOUR WHERE IdSejour = ?", {DossierProgramme::sejour(3)}).toInt())
            reste << "S";
        QCOMPARE(reste, restant);
        // One summary per movement left, which is the list minus its "S": {"M2", "S"} gives 1.
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM RHS WHERE IdMvt IN ('M1', 'M2')").toInt(),
                 int(restant.size() - (restant.isEmpty() ? 0 : 1)));
        // The other stay is untouched.
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM RHS WHERE IdMvt = 'M4'").toInt(), 1);
    }

    // The only movement of a stay goes with the stay, iRet as given.
    void supprimerDernier()
    {
        sejour(DossierProgramme::sejour(3), "30", 1, "P1");
        mouvement(3, "01032005", "12032005", "6", "2", "M1");
        int iRet = 0;
        // Naming the only movement still removes the stay; iRet stays 0 here, while deleting one
        // of two movements gives 1.
        service()->Supprimer(cle("P1"), DossierProgramme::sejour(3), "M1", iRet);
        QCOMPARE(iRet, 0);
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM SEJOUR").toInt(), 0);
    }

    // The stay page reads its qualified columns; a movement without a summary prints nothing.
    void imprimer()
    {
        // Collects the shell calls made while it lives; the page's path follows the first "|" of a
        // call.
        GardeShell shell;
        sejour(DossierProgramme::sejour(3), "30", 1, "P1");
        mouvement(3, "01032005", "12032005", "6", "2", "M1");
        mouvement(3, "12032005", "20032005", "8", "1", "M2");
        f->resume("M1", "102005", "1111111", "01", "123", "00");
        // M2 has no summary: Imprimer returns false and makes no shell call.
        QVERIFY(!service()->Imprimer(DossierProgramme::sejour(3), "M2"));
        QVERIFY(shell.appels.isEmpty());
        // The whole stay prints: one call, and the page holds the patient's name and the unit.
        QVERIFY(service()->Imprimer(DossierProgramme::sejour(3)));
        QCOMPARE(shell.appels.size(), 1);
        const QString page = shell.appels[0].section(u'|', 1);
        QFile fichier(page);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QString html = QString::fromLatin1(fichier.readAll());
        QVERIFY(html.contains(QStringLiteral("MARTIN")));
        QVERIFY(html.contains(QStringLiteral("U7")));
    }
};

QTEST_GUILESS_MAIN(TestClass2)
#include "tst_Class2.moc"
