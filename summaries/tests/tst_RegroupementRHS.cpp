#include "FauxGroupeur.h"

#include "Ansi.h"
#include "FormatsRHS.h"
#include "OutilsTest.h"
#include "Reglages.h"
#include "RegroupementRHS.h"

#include <QTest>

using namespace FormatsRHS;
using Reponse = Groupage::Interlocuteur::Reponse;

namespace {

// A summary line of the week (WWYYYY) in the format of its year, which the stand-in groups.
QString ligne(const QString& numSem, int sejour = 12)
{
    Valeurs v;
    v[Finess] = QStringLiteral("123456789");
    v[IdSejour] = QString::number(sejour);
    v[TypeActiv] = QStringLiteral("1");
    v[Identifiant] = QStringLiteral("PAT001");
    v[DateN] = QStringLiteral("01011950");
    v[Sexe] = QStringLiteral("1");
    v[CodeGeo] = QStringLiteral("75001");
    v[DateEnt] = QStringLiteral("07011999");
    v[ModeEnt] = QStringLiteral("8");
    v[NumSem] = numSem;
    v[Jours] = QStringLiteral("1111100");
    v[Um] = QStringLiteral("U1");
    v[CodeP] = QStringLiteral("Z501");
    v[CodeM] = QStringLiteral("I639");
    v[CodeE] = QStringLiteral("I10");
    v[Dependance] = QStringLiteral("223322");
    v[FauteuilR] = QStringLiteral("2");
    for (int i = 0; i < 12; ++i)
        v[Tmp1 + i] = QStringLiteral("0");
    v[Tmp1] = QStringLiteral("30");
    v[NbActes] = QStringLiteral("00");
    return ecrire(formatConstruction(numSem.mid(2).toInt(), 0), v);
}

// The program folder with the built stand-in in each grouping folder, and a door that records what it was
// handed.
struct Import : ProgrammeTest
{
    InterlocuteurTest i;
    QString recu;
    QStringList ouvertAvantPorte;
    size_t messagesAvantPorte = 0;
    qint16 resultat = 0;
    QString causeEchec;
    qint64 stockes = 7;
    qint64 refusees = 0;
    qint64 ecartees = 0;
    OrigineLignes origine;
    int appels = 0;

    Import()
    {
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
            for (const QString& n : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(n), fonction(QLatin1String(f)) + u'/' + n));
        }
        QDir().mkpath(chemin(QStringLiteral("envoi")));
    }

    [[nodiscard]] QString envoi() const { return chemin(QStringLiteral("envoi")); }
    [[nodiscard]] QString travail(const QString& nom) const { return temp() + u'/' + nom; }
    [[nodiscard]] QStringList lignes(const QString& fichier) const
    {
        const std::optional<QStringList> l = Ansi::lireLignes(fichier);
        return l ? *l : QStringList{QStringLiteral("<absent>")};
    }

    void fichier(const QStringList& lignes, const QString& nom = QStringLiteral("rhs.txt")) const
    {
        QVERIFY(Ansi::ecrireLignes(envoi() + u'/' + nom, lignes));
    }

    void importer(Reponse reponse, const QString& nom = QStringLiteral("rhs.txt"))
    {
        i.reponses.push_back(reponse);
        RegroupementRHS(i).Importer(nom, envoi(), [this](const QString& f, const OrigineLignes& o) {
            ++appels;
            recu = f;
            origine = o;
            ouvertAvantPorte = i.ouvertures;
            messagesAvantPorte = i.messages.size();
            ResultatImport r;
            r.code = resultat;
            r.erreur = causeEchec;
            r.stockes = stockes;
            r.refusees = refusees;
            r.ecartees = ecartees;
            return r;
        });
    }

    [[nodiscard]] QStringList messages() const
    {
        QStringList m;
        for (const auto& x : i.messages)
            m << x.texte;
        return m;
    }
};

} // namespace

class TestRegroupementRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file is grouped when its first line carries a grouped code at 10 with the plain code of the same kind
    // at 22.
    void typeFichier_data()
    {
        QTest::addColumn<QString>("premiere");
        QTest::addColumn<int>("type");
        const QString plate = ligne(QStringLiteral("022008"));
        QTest::newRow("M1_M0") << QStringLiteral("040112300M14") + plate << 89;
        QString mb = QStringLiteral("040112300MB4") + plate;
        mb.replace(21, 3, QStringLiteral("MA4"));
        QTest::newRow("MB_MA") << mb << 89;
        QString croise = QStringLiteral("040112300M14") + plate;
        croise.replace(21, 3, QStringLiteral("MA4"));
        QTest::newRow("M1_MA") << croise << 77;
        QTest::newRow("non_groupee") << plate << 77;
        // The head is read at its fixed places: an "M1" inside the FINESS does not hide the code at 10.
        QTest::newRow("M1_aussi_avant_10") << QStringLiteral("04M112300M14") + plate << 89;
    }
    void typeFichier()
    {
        QFETCH(QString, premiere);
        QFETCH(int, type);
        Import p;
        p.fichier({premiere, ligne(QStringLiteral("032008"))});
        QCOMPARE(RegroupementRHS::TypeFichierRHS(p.envoi() + QStringLiteral("/rhs.txt")), type);
    }

    // Weeks of five years in mixed order: each line goes unchanged to its year's group, each group is grouped
    // with its period's function, $rhs.grp lists them group by group, and the four listings are opened before
    // the door stores anything.
    void regroupement()
    {
        Import p;
        const QStringList lignes = {ligne("102007", 1), ligne("102001", 2), ligne("502006", 3),
                                    ligne("012008", 4), ligne("202002", 5), ligne("112001", 6)};
        p.fichier(lignes);
        p.reglage("Tables", p.fonction(QStringLiteral("Kz24")));
        p.importer(Reponse::Oui);

        QCOMPARE(p.lignes(p.travail("$M01.txt")), QStringList({lignes[1], lignes[5]}));
        QCOMPARE(p.lignes(p.travail("$M02.txt")), QStringList({lignes[4]}));
        QCOMPARE(p.lignes(p.travail("$M03.txt")), QStringList({lignes[2]}));
        QCOMPARE(p.lignes(p.travail("$M04.txt")), QStringList({lignes[0], lignes[3]}));
        // Each group went to its own function: the classification version tells them apart.
        const QStringList groupees = p.lignes(p.travail("$rhs.grp"));
        QStringList sansTete;
        QStringList versions;
        for (const QString& g : groupees) {
            sansTete << g.mid(kLongueurEntete);
            versions << g.left(2);
        }
        QCOMPARE(sansTete, QStringList({lignes[1], lignes[5], lignes[4], lignes[2], lignes[0], lignes[3]}));
        QCOMPARE(versions, QStringList({"02", "02", "03", "04", "04", "04"}));

        const QString journal = p.envoi() + QStringLiteral("/$log_import.txt");
        QCOMPARE(p.ouvertAvantPorte, QStringList{journal});
        QCOMPARE(p.messagesAvantPorte, size_t(0));
        QCOMPARE(p.recu, p.travail("$rhs.grp"));
        QCOMPARE(p.messages(), QStringList{"Importation terminée."});
        QCOMPARE(p.lire("Fichiers", "Tables"), Reglages::dossierGroupage(QStringLiteral("Kz34")));
        QCOMPARE(p.i.questions.size(), size_t(1));
        QCOMPARE(p.i.questions[0].texte, QStringLiteral("Grouper le fichier avec la Fonction Groupage actuelle ?"));
        QCOMPARE(p.i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OuiNon);
        QCOMPARE(p.i.questions[0].icone, Icone::Question);
        QCOMPARE(p.i.questions[0].titre, QStringLiteral("Information"));
    }

    // The listing holds four sections, empty groups included; a second import with fewer groups brings no line
    // of the first back.
    void groupesVides()
    {
        Import p;
        p.fichier({ligne("102001"), ligne("102008")});
        p.importer(Reponse::Oui);
        QCOMPARE(p.lignes(p.travail("$rhs.grp")).size(), 2);
        p.fichier({ligne("112008")});
        p.importer(Reponse::Oui);
        const QStringList groupees = p.lignes(p.travail("$rhs.grp"));
        QCOMPARE(groupees.size(), 1);
        QCOMPARE(groupees[0].mid(kLongueurEntete), ligne("112008"));
        QCOMPARE(p.lignes(p.travail("$M01.txt")), QStringList());

        const QStringList journal = p.lignes(p.envoi() + QStringLiteral("/$log_import.txt"));
        QStringList attendu;
        for (int g = 1; g <= 4; ++g)
            attendu << QStringLiteral(">> Fichier Erreur pour : %1/$M0%2.txt <<").arg(p.temp()).arg(g) << QString()
                    << p.lignes(p.travail(QStringLiteral("$M0%1.err").arg(g))) << QString();
        QCOMPARE(journal, attendu);
        // Header, blank line, the listing, blank line: the three empty groups still have their section.
        QCOMPARE(journal.size(), 4 * 3 + p.lignes(p.travail("$M04.err")).size());
    }

    // A grouped file: the ten-line question; No imports an exact copy without grouping, Cancel ends silently.
    void fichierGroupe_data()
    {
        QTest::addColumn<int>("reponse");
        QTest::newRow("non") << int(Reponse::Non);
        QTest::newRow("annuler") << int(Reponse::Annuler);
    }
    void fichierGroupe()
    {
        QFETCH(int, reponse);
        Import p;
        const QString groupee = QStringLiteral("040112300M14") + ligne("022008");
        p.fichier({groupee, QStringLiteral("040112300M14") + ligne("032008")});
        p.reglage("Tables", p.fonction(QStringLiteral("Kz24")));
        p.importer(static_cast<Reponse>(reponse));

        QCOMPARE(p.i.questions.size(), size_t(1));
        QCOMPARE(p.i.questions[0].texte,
                 QStringLiteral("Re-grouper le fichier ?\r\n\r\n[Non], conserver le groupage existant\r\n"
                                "ATTENTION, les tâches suivantes seront alors omises:\r\n"
                                " - Contrôle du résultat de 'Groupage',\r\n - Contrôl des champs.\r\n\r\n"
                                "[Oui], avec la Fonction Groupage actuelle.\r\n\r\n"
                                "[Annuler] pour quitter l'importation."));
        QCOMPARE(p.i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OuiNonAnnuler);
        QCOMPARE(p.lire("Fichiers", "Tables"), Reglages::dossierGroupage(QStringLiteral("Kz34")));
        QVERIFY(!QFile::exists(p.travail("$M01.txt")));
        QVERIFY(!QFile::exists(p.envoi() + QStringLiteral("/$log_import.txt")));
        QVERIFY(!QFile::exists(p.fonction(QStringLiteral("Kz34")) + QStringLiteral("/Quorl.ini")));
        if (reponse == int(Reponse::Annuler)) {
            QCOMPARE(p.appels, 0);
            QVERIFY(p.i.messages.empty());
            return;
        }
        QCOMPARE(p.recu, p.travail("$Rhs.grp"));
        QCOMPARE(OutilsTest::lireOctets(p.recu), OutilsTest::lireOctets(p.envoi() + QStringLiteral("/rhs.txt")));
        QCOMPARE(p.messages(), QStringList{"Importation terminée."});
    }

    // A grouped file regrouped: its lines lose their old head before they are split.
    void fichierGroupeRegroupe()
    {
        Import p;
        p.fichier({QStringLiteral("029999999M11") + ligne("102001"), QStringLiteral("040112300M14") + ligne("022008")});
        p.importer(Reponse::Oui);
        QCOMPARE(p.lignes(p.travail("$Rhs_NGrp.txt")), QStringList({ligne("102001"), ligne("022008")}));
        QCOMPARE(p.lignes(p.travail("$M01.txt")), QStringList{ligne("102001")});
        QCOMPARE(p.lignes(p.travail("$M04.txt")), QStringList{ligne("022008")});
        QCOMPARE(p.appels, 1);
    }

    // The door's outcome, then its report shown through a copy; a failing door says the import was cancelled.
    // Whenever a line was not stored, the message says how many were stored, left out and refused, none stored
    // included.
    void issue_data()
    {
        QTest::addColumn<int>("resultat");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("stockes");
        QTest::addColumn<int>("ecartees");
        QTest::addColumn<int>("refusees");
        QTest::addColumn<QString>("message");
        QTest::newRow("stocke") << 0 << QString() << 7 << 0 << 0 << "Importation terminée.";
        QTest::newRow("lignes_refusees") << 0 << QString() << 7 << 0 << 2
                                         << "Importation terminée.\r\n\r\n7 RHS enregistré(s), 0 ligne(s) écartée(s), "
                                            "2 ligne(s) refusée(s) : voir le rapport d'importation.";
        QTest::newRow("lignes_ecartees") << 0 << QString() << 3 << 2 << 0
                                         << "Importation terminée.\r\n\r\n3 RHS enregistré(s), 2 ligne(s) écartée(s), "
                                            "0 ligne(s) refusée(s) : voir le rapport d'importation.";
        QTest::newRow("rien_stocke") << 0 << QString() << 0 << 5 << 1
                                     << "Importation terminée.\r\n\r\n0 RHS enregistré(s), 5 ligne(s) écartée(s), "
                                        "1 ligne(s) refusée(s) : voir le rapport d'importation.";
        QTest::newRow("aucun_patient") << 3 << QString() << 0 << 0 << 0 << "Importation annulée.";
        QTest::newRow("echec") << -1 << "Base inaccessible." << 0 << 0 << 0
                               << "Importation annulée.\r\n\r\nBase inaccessible.";
    }
    void issue()
    {
        QFETCH(int, resultat);
        QFETCH(QString, cause);
        QFETCH(int, stockes);
        QFETCH(int, ecartees);
        QFETCH(int, refusees);
        QFETCH(QString, message);
        Import p;
        p.fichier({QStringLiteral("040112300M14") + ligne("022008")});
        p.resultat = static_cast<qint16>(resultat);
        p.causeEchec = cause;
        p.stockes = stockes;
        p.ecartees = ecartees;
        p.refusees = refusees;
        // A report of an earlier import under the other spelling is the same file.
        QVERIFY(Ansi::ecrireLignes(p.travail("$rhs.err"), {"Total_Ecrite=1"}));
        p.importer(Reponse::Non);
        QCOMPARE(p.messages(), QStringList{message});
        QCOMPARE(p.i.ouvertures, QStringList{p.travail("$rhs.err.txt")});
        QCOMPARE(p.lignes(p.travail("$rhs.err.txt")), QStringList{"Total_Ecrite=1"});
    }

    // "Non" keeps a file's grouping: on a file none of whose lines is grouped, the user is told so in plain words,
    // before any question about its lines, and nothing goes to the door; a file with a grouped line goes on, its
    // other lines judged one by one.
    void nonSurLignesNonGroupees_data()
    {
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<bool>("porte");
        QTest::newRow("aucune_groupee") << QStringList{ligne("022008"), ligne("032008")} << false;
        QTest::newRow("une_groupee_apres")
            << QStringList{ligne("022008"), QStringLiteral("040112300M14") + ligne("032008")} << true;
    }
    void nonSurLignesNonGroupees()
    {
        QFETCH(QStringList, lignes);
        QFETCH(bool, porte);
        Import p;
        p.fichier(lignes);
        p.importer(Reponse::Non);
        QCOMPARE(p.appels, porte ? 1 : 0);
        QCOMPARE(p.i.questions.size(), size_t(1));
        QCOMPARE(p.i.questions[0].texte, QStringLiteral("Grouper le fichier avec la Fonction Groupage actuelle ?"));
        if (porte)
            return;
        QCOMPARE(p.messages(),
                 QStringList{"Importation annulée.\r\n\r\nLes lignes de ce fichier ne sont pas des lignes groupées : "
                             "elles ne peuvent pas être importées sans être groupées. Relancez l'importation et "
                             "répondez « Oui » pour les grouper."});
        QVERIFY(p.i.ouvertures.isEmpty());
    }

    // Any failure before the storing cancels the import with its cause; the door is not called.
    void echecs_data()
    {
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QString>("sansProgramme"); // a grouping folder without its program
        QTest::addColumn<QString>("cause");
        QTest::newRow("ligne_courte") << QStringList{ligne("022008"), QStringLiteral("123456789M04")} << QString()
                                      << "La ligne 2 du fichier <envoi>/rhs.txt compte 12 caractères ; il en faut au "
                                         "moins 80.";
        QTest::newRow("annee_illisible") << QStringList{ligne("0220A8")} << QString()
                                         << "La ligne 1 du fichier <envoi>/rhs.txt ne porte pas d'année en positions "
                                            "77 à 80 : « 20A8 ».";
        // A grouped file is told as the user's lines stand, not as their ungrouped copy.
        QTest::newRow("ligne_groupee_courte")
            << QStringList{QStringLiteral("040112300M14") + ligne("022008").left(38)} << QString()
            << "La ligne 1 du fichier <envoi>/rhs.txt compte 50 caractères ; il en faut au moins 92.";
        QTest::newRow("annee_illisible_groupee")
            << QStringList{QStringLiteral("040112300M14") + ligne("022008"),
                           QStringLiteral("040112300M14") + ligne("0220A8")}
            << QString()
            << "La ligne 2 du fichier <envoi>/rhs.txt ne porte pas d'année en positions 89 à 92 : « 20A8 ».";
        QTest::newRow("fichier_vide") << QStringList() << QString() << "est vide";
        QTest::newRow("groupage_impossible") << QStringList{ligne("022008")} << "Kz23" << QString();
    }
    void echecs()
    {
        QFETCH(QStringList, lignes);
        QFETCH(QString, sansProgramme);
        QFETCH(QString, cause);
        Import p;
        cause.replace(QStringLiteral("<envoi>"), p.envoi());
        p.fichier(lignes);
        if (!sansProgramme.isEmpty())
            QVERIFY(QFile::remove(p.fonction(sansProgramme) + QStringLiteral("/telbun.exe")));
        p.importer(Reponse::Oui);
        QCOMPARE(p.appels, 0);
        QVERIFY(!p.i.messages.empty());
        const QString dernier = p.i.messages.back().texte;
        QVERIFY2(dernier.startsWith(QStringLiteral("Importation annulée.")), qPrintable(dernier));
        QVERIFY2(dernier.contains(cause), qPrintable(dernier));
        if (sansProgramme.isEmpty()) {
            QCOMPARE(p.i.messages.size(), size_t(1));
        } else {
            QCOMPARE(p.i.messages.size(), size_t(2));
            QCOMPARE(p.i.messages[0].titre, QStringLiteral("Groupage"));
            QCOMPARE(dernier, QStringLiteral("Importation annulée."));
        }
        QVERIFY(p.i.ouvertures.isEmpty());
    }

    // A file in UTF-8 (its byte-order mark) is refused before anything is asked, grouped or not.
    void marqueUtf8_data()
    {
        QTest::addColumn<QString>("premiere");
        QTest::newRow("groupe") << QStringLiteral("040112300M14") + ligne("022008");
        QTest::newRow("non_groupe") << ligne("022008");
    }
    void marqueUtf8()
    {
        QFETCH(QString, premiere);
        Import p;
        QVERIFY(OutilsTest::ecrireOctets(p.envoi() + QStringLiteral("/rhs.txt"),
                                         "\xEF\xBB\xBF" + Ansi::encoder(premiere).value() + "\r\n"));
        p.importer(Reponse::Oui);
        QVERIFY(p.i.questions.empty());
        QCOMPARE(p.appels, 0);
        QCOMPARE(p.messages(), QStringList{QStringLiteral("Importation annulée.\r\n\r\n") + p.envoi() +
                                           QStringLiteral("/rhs.txt : fichier en UTF-8 : le logiciel attend des "
                                                          "fichiers Windows-1252.")});
    }

    // Regrouped, a file's lines end with CR LF, LF or a CR alone, and empty lines at the end are no lines.
    void finsDeLigne_data()
    {
        QTest::addColumn<QByteArray>("fin");
        QTest::addColumn<QByteArray>("queue");
        QTest::newRow("crlf") << QByteArray("\r\n") << QByteArray();
        QTest::newRow("lf") << QByteArray("\n") << QByteArray();
        QTest::newRow("cr_seul") << QByteArray("\r") << QByteArray();
        QTest::newRow("lignes_vides_a_la_fin") << QByteArray("\r\n") << QByteArray("\r\n \r\n\r\n");
    }
    void finsDeLigne()
    {
        QFETCH(QByteArray, fin);
        QFETCH(QByteArray, queue);
        Import p;
        const QStringList lignes = {ligne("102001", 1), ligne("102008", 2), ligne("112001", 3)};
        QByteArray octets;
        for (const QString& l : lignes)
            octets += Ansi::encoder(l).value() + fin;
        QVERIFY(OutilsTest::ecrireOctets(p.envoi() + QStringLiteral("/rhs.txt"), octets + queue));
        p.importer(Reponse::Oui);
        QCOMPARE(p.messages(), QStringList{"Importation terminée."});
        QCOMPARE(p.lignes(p.travail("$M01.txt")), QStringList({lignes[0], lignes[2]}));
        QCOMPARE(p.lignes(p.travail("$M04.txt")), QStringList{lignes[1]});
        QCOMPARE(p.origine.numeros, std::vector<qint64>({1, 3, 2}));
    }

    // The door learns where each line of the joined file stands in the user's file, and which lines the grouping
    // program kept back.
    void lignesEcartees()
    {
        Import p;
        QString sansCode = ligne("112001", 2);
        sansCode.replace(99, 6, QString(6, u' '));
        p.fichier({ligne("102008", 1), sansCode, ligne("102001", 3)});
        p.importer(Reponse::Oui);
        QCOMPARE(p.origine.fichier, p.envoi() + QStringLiteral("/rhs.txt"));
        QCOMPARE(p.origine.numeros, std::vector<qint64>({3, 1}));
        QCOMPARE(p.origine.refusees.size(), size_t(1));
        const LigneRefusee& r = p.origine.refusees[0];
        QCOMPARE(r.numero, qint64(2));
        QCOMPARE(r.sejour, QStringLiteral("2"));
        QCOMPARE(r.semaine, QStringLiteral("112001"));
        QCOMPARE(r.motif,
                 QStringLiteral("écartée par la fonction groupage : voir « %1/$log_import.txt ».").arg(p.envoi()));
    }
};

QTEST_GUILESS_MAIN(TestRegroupementRHS)
#include "tst_RegroupementRHS.moc"
