#include "Class1.h"
#include "FicheResume.h"
#include "FicheSejour.h"
#include "FixtureResume.h"
#include "ImportRHS.h"
#include "LignesBase.h"
#include "LignesTest.h"
#include "Schema.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

using Reponse = Groupage::Interlocuteur::Reponse;

// The entry form's program folder, ready to group and store; a second patient.
struct Programme : FixtureResume
{
    Programme()
    {
        installerGroupeur();
        patient(QStringLiteral("P2"), QStringLiteral("DURAND"), QStringLiteral("Luc"), QStringLiteral("02021960"), 1,
                QStringLiteral("75002"), 0);
    }

    [[nodiscard]] QStringList lignes(const QString& sql) const { return OutilsTest::lignes(*cx, sql); }

    // Every therapist time given, as the entry form stores them: a line without one is refused by the import, and
    // never written by the export.
    void tempsDonnes() const
    {
        for (const char* temps : {"TmpSenso", "TmpNeuro", "TmpCardio", "TmpNutri", "TmpUro", "TmpRein", "TmpAdap",
                                  "TmpCollect", "TmpBilan", "TmpPhysio"})
            cx->executer(QStringLiteral("UPDATE RHS SET %1 = 0").arg(QLatin1String(temps)));
    }

    // Stay 12 of the type with, in place of its movement, one per "unit date week:type…" ("-" for a movement without
    // dates, as the card stores those of a type without them), each week a full summary; the movements' keys.
    QStringList sejour12(int type, const QStringList& mouvements) const
    {
        cx->executer(QStringLiteral("DELETE FROM RHS"));
        cx->executer(QStringLiteral("DELETE FROM MVT"));
        cx->executer(QStringLiteral("UPDATE SEJOUR SET TypeActiv = ?"), {type});
        QStringList cles;
        for (const QString& m : mouvements) {
            const QStringList mots = m.split(u' ');
            const QString um = mots[0].leftJustified(4);
            QString cle;
            if (mots[1] == QLatin1String("-")) {
                cle = mouvementSansDates(12, um);
            } else {
                cle = mouvement(12, um, mots[1], QStringLiteral("8"), QStringLiteral(" "), {}, {}, {});
            }
            for (const QString& semaine : mots.mid(2))
                resumeComplet(semaine.left(6), 2, 0, {}, {}, semaine.mid(7), cle);
            cles << cle;
        }
        tempsDonnes();
        return cles;
    }

    // Unit|week|type of every summary.
    [[nodiscard]] QStringList semaines() const
    {
        return lignes(QStringLiteral("SELECT trim(M.Um), R.NumSem, R.TypeActiv FROM RHS R JOIN MVT M USING (IdMvt) "
                                     "ORDER BY M.Um, substr(R.NumSem, 3) || substr(R.NumSem, 1, 2)"));
    }

    // The RHS file of every stored summary, each in its own format: the number of lines written (a summary the file
    // cannot carry is left out of it), -1 when the export stops.
    [[nodiscard]] qint32 exporter() const
    {
        Groupage::Interlocuteur muet;
        Class1 service(muet);
        service.ConnAdo(chaine());
        qint32 n = 0;
        ExportRHS::NonExportes laisses;
        try {
            service.Exporter(QStringLiteral("envoi.txt"), racine(), n, {}, {}, 4, 0, laisses);
        } catch (const Erreur& e) {
            qWarning("%s", qPrintable(e.description()));
            return -1;
        }
        return n;
    }

    [[nodiscard]] qint32 resumes() const { return cx->valeur(QStringLiteral("SELECT count(*) FROM RHS")).toInt(); }
};

// A week typed as a user would.
void saisir(EcranResume& e, const QString& minutes = QStringLiteral("30"))
{
    e.Code = {QStringLiteral("Z501"), QStringLiteral("I639"), QStringLiteral("I10")};
    e.Tmp[0] = minutes;
    e.Dependance = {"2", "2", "3", "3", "2", "2"};
}

// What a new stay's card holds once typed: a full-time stay entered on Monday 5 March 2007 in unit U01.
FicheSejour::Saisie nouveauSejour()
{
    FicheSejour::Saisie s;
    s.Text3 = QStringLiteral("1");
    s.txtIdSejour = QStringLiteral("2007");
    s.cboUM = QStringLiteral("U01 ");
    s.MaskEdBox1_0 = QStringLiteral("05/03/2007");
    s.MaskEdBox1_1 = FicheSejour::kDateVide;
    s.Text2_1 = QStringLiteral("8");
    s.Text2_2 = QStringLiteral(" ");
    return s;
}

} // namespace

// Stays and movements keep one key: a new stay's number is its own once its first summary is saved, and every
// movement's stored values agree with its key after every card, correction and import.
class TestSejoursEtCles : public QObject
{
    Q_OBJECT

    std::unique_ptr<Programme> m_f;
    InterlocuteurTest m_i;
    std::unique_ptr<FeuillesResume> m_feuilles;
    std::vector<std::unique_ptr<FicheSejour>> m_cartes;

    // A card as the stay service opens it: for a new stay (empty movement), or on a stored stay and movement.
    FicheSejour& carte(const QString& patient, const QString& sejour, const QString& mvt = {})
    {
        m_cartes.push_back(std::make_unique<FicheSejour>(m_i));
        FicheSejour& c = *m_cartes.back();
        c.Connection(m_f->chaine());
        c.ConnectionADO(m_f->chaine());
        c.ClePatient(DossierProgramme::idPat(patient));
        c.CleSejour(sejour);
        c.CleMvt(mvt);
        c.iView(mvt.isEmpty() ? 0 : 1);
        return c;
    }

    // What the card on a stored movement shows, as its display fills the boxes; the stored values it keeps. Nothing
    // when the stay or the movement is not found.
    static std::optional<FicheSejour::Saisie> montrer(FicheSejour& c)
    {
        FicheSejour::Saisie s;
        const auto sejour = c.sejour();
        const auto mouvement = c.mouvement();
        if (!sejour || !mouvement)
            return std::nullopt;
        s.Text3 = sejour->TypeActiv;
        s.txtIdSejour = sejour->NumAdminSejour;
        s.Text6 = sejour->Opt1.value_or(QString());
        const FicheSejour::Affichage a = FicheSejour::RemplirMouvement(*mouvement, 0);
        s.cboUM = a.cboUM.value_or(QString());
        s.Text4 = a.Text4.value_or(QString());
        s.MaskEdBox1_0 = a.MaskEdBox1_0.value_or(FicheSejour::kDateVide);
        s.MaskEdBox1_1 = a.MaskEdBox1_1.value_or(FicheSejour::kDateVide);
        s.Text2_1 = a.Text2_1.value_or(QString());
        s.Text2_2 = a.Text2_2.value_or(QString());
        s.Text2_3 = a.Text2_3.value_or(QString());
        s.Text2_4 = a.Text2_4.value_or(QString());
        c.Definir_Struct(s);
        return s;
    }

    // "Suivant" as the card runs it: the checks, the administrative number aligned, the stay number checked again,
    // then the entry form opened on the stay and movement read from the boxes. Null when the card refused.
    FicheResume* suivant(FicheSejour& c, const QString& patient, FicheSejour::Saisie s)
    {
        if (c.ValiderSaisie(s).resultat < 0)
            return nullptr;
        s.txtIdSejour = c.alignerIdSejour(s.txtIdSejour);
        if (!c.verifierNumeroSejour())
            return nullptr;
        TableauSM t;
        Module6::FicheSMVersTableau(c.LireSaisie(s), t);
        return &m_feuilles->ouvrir(m_f->chaine(), DossierProgramme::idPat(patient), {}, {}, 1, &t);
    }

    // Every movement's stored unit, dates and modes are what its key says; for a type without dates, blank.
    void verifierCles(const Base::Connexion& c) const
    {
        QSqlQuery q = c.executer(QStringLiteral(
            "SELECT M.IdMvt, M.IdSejour, M.Um, coalesce(M.DateEnt, '') || coalesce(M.ModeEnt, '') || "
            "coalesce(M.Provenance, '') || coalesce(M.DateSor, '') || coalesce(M.ModeSor, '') || "
            "coalesce(M.Destination, ''), S.TypeActiv FROM MVT M JOIN SEJOUR S ON S.IdSejour = M.IdSejour"));
        int n = 0;
        while (q.next()) {
            ++n;
            const QString cle = q.value(0).toString();
            QCOMPARE(q.value(2).toString().size(), qsizetype(4));
            QCOMPARE(FormatsRHS::cleMouvement(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()),
                     cle);
            if (!FormatsRHS::porteMouvement(q.value(4).toString()))
                QVERIFY2(q.value(3).toString().trimmed().isEmpty(), qPrintable(cle));
        }
        QVERIFY(n > 0);
        QCOMPARE(
            c.valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt NOT IN (SELECT IdMvt FROM MVT)")).toInt(), 0);
    }

    [[nodiscard]] QStringList nonEnregistres() const { return m_i.textes().filter(QStringLiteral("pas été")); }

    // "Enregistrer" as the card runs it: the checks, then the correction; nothing when the checks refused.
    static std::optional<FicheSejour::Suite> enregistrer(FicheSejour& c, FicheSejour::Saisie s)
    {
        if (c.ValiderSaisie(s).resultat < 0)
            return std::nullopt;
        s.txtIdSejour = c.alignerIdSejour(s.txtIdSejour);
        return c.Enregistrer(s);
    }

    // The grouped lines of stay 12, "type week unit [entry date]" each, imported by stay: the report's lines refused.
    QStringList importer(const QStringList& lignes)
    {
        using namespace FormatsRHS;
        QStringList fichier;
        for (const QString& l : lignes) {
            const QStringList mots = l.split(u' ');
            const QString date = mots.value(3);
            fichier << LignesTest::groupee(Format::M04, mots[1],
                                           {{TypeActiv, mots[0]},
                                            {Um, mots[2]},
                                            {DateEnt, date},
                                            {ModeEnt, date.isEmpty() ? QString() : QStringLiteral("8")},
                                            {Provenance, QString()}});
        }
        QString chemin = m_f->temp() + QStringLiteral("/$rhs.grp");
        [&] { QVERIFY(Ansi::ecrireLignes(chemin, fichier)); }();
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(m_f->chaine(), i).Import_Fic_Sejour(chemin, 0, 3);
        [&] { QCOMPARE(r.code, qint16(0)); }();
        const QStringList rapport = Ansi::lireLignes(m_f->temp() + QStringLiteral("/$rhs.err")).value_or(QStringList());
        return rapport.filter(QRegularExpression(QStringLiteral("^Ligne ")));
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<Programme>();
        m_i = InterlocuteurTest();
        m_feuilles = std::make_unique<FeuillesResume>(m_i);
    }
    void cleanup()
    {
        m_cartes.clear();
        m_feuilles.reset();
        m_f.reset();
    }

    // Two new stays get the same number from their cards (stay 12 is the largest stored): the first summary saved
    // takes it, the other stay the next free number, which its entry form shows and keeps for its next weeks. A
    // number taken before "Suivant" (an import of stays) is replaced then. No summary goes under another stay.
    void deuxNouveauxSejours_data()
    {
        QTest::addColumn<QString>("autre"); // the patient of the other card, "" for a stay 13 stored meanwhile
        QTest::addColumn<QStringList>("sejours");
        QTest::newRow("deux_patients") << "P2" << QStringList{"     12|P1", "     13|P2", "     14|P1"};
        QTest::newRow("meme_patient") << "P1" << QStringList{"     12|P1", "     13|P1", "     14|P1"};
        QTest::newRow("pris_avant_suivant") << "" << QStringList{"     12|P1", "     13|P2", "     14|P1"};
    }
    void deuxNouveauxSejours()
    {
        QFETCH(QString, autre);
        QFETCH(QStringList, sejours);
        FicheSejour& premiere = carte(QStringLiteral("P1"), QStringLiteral("13"));
        FicheResume* feuille = nullptr;
        if (autre.isEmpty()) {
            m_f->sejourDe(QStringLiteral("P2"), 13, 2, QStringLiteral("ADM13"));
            feuille = suivant(premiere, QStringLiteral("P1"), nouveauSejour());
        } else {
            feuille = suivant(premiere, QStringLiteral("P1"), nouveauSejour());
            FicheResume* seconde = suivant(carte(autre, QStringLiteral("13")), autre, nouveauSejour());
            QVERIFY(seconde);
            saisir(seconde->ecran());
            seconde->Enregistrer();
            QCOMPARE(seconde->enregistre(), 1);
        }
        QVERIFY(feuille);
        QCOMPARE(feuille->ecran().DateL, QStringLiteral("05/03/2007"));
        saisir(feuille->ecran());
        feuille->Ajouter();
        saisir(feuille->ecran(), QStringLiteral("45"));
        feuille->Enregistrer();
        QCOMPARE(nonEnregistres(), QStringList());

        QCOMPARE(m_f->lignes(QStringLiteral("SELECT IdSejour, rtrim(NumAdmin) FROM SEJOUR ORDER BY IdSejour")),
                 sejours);
        QStringList resumes{"     14|102007|30", "     14|112007|45"};
        if (!autre.isEmpty())
            resumes.prepend(QStringLiteral("     13|102007|30"));
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT substr(IdMvt, 1, 7), NumSem, TmpMeca FROM RHS "
                                            "WHERE substr(IdMvt, 1, 7) <> '     12' ORDER BY IdMvt, NumSem")),
                 resumes);
        QCOMPARE(feuille->sKeyMvt().left(7), QStringLiteral("     14"));
        QCOMPARE(feuille->ficheSM().IdSejour, QStringLiteral("     14"));
        QVERIFY2(feuille->ecran().titre.endsWith(QStringLiteral(", n°.SSR : 14)")), qPrintable(feuille->ecran().titre));
        QVERIFY(feuille->entete().contains(QStringLiteral("<b>N° séjour SSR :</b> 14<br>")));
        verifierCles(*m_f->cx);
    }

    // A stay walked through a change of its activity type, a correction of its other movement on the card and of a
    // week on the entry form, then its RHS file exported and imported again, here and into a database holding the
    // stays alone: every movement keeps one key, which its stored values and its summaries agree with.
    void parcours()
    {
        Programme& f = *m_f;
        for (const char* semaine : {"022007", "032007", "042007"})
            f.resumeComplet(QLatin1String(semaine), 2, 0, QString());
        const QString second =
            f.mouvement(12, QStringLiteral("U02 "), QStringLiteral("25012007"), QStringLiteral("6"),
                        QStringLiteral("1"), QStringLiteral("28022007"), QStringLiteral("8"), QStringLiteral("1"));
        for (const char* semaine : {"052007", "062007"})
            f.resumeComplet(QLatin1String(semaine), 2, 0, QString(), {}, QStringLiteral("1"), second);
        f.tempsDonnes();

        // The second movement's card: the stay becomes a day-care stay, the user agreeing that both movements lose
        // their dates.
        FicheSejour& c2 = carte(QStringLiteral("P1"), DossierProgramme::sejour(12), second);
        std::optional<FicheSejour::Saisie> s = montrer(c2);
        QVERIFY(s);
        s->Text3 = QStringLiteral("2");
        m_i.reponses = {Reponse::Oui};
        QCOMPARE(c2.Enregistrer(*s), FicheSejour::Suite::Fermer);
        QCOMPARE(m_i.questions.size(), size_t(1));
        const QString cle1 = DossierProgramme::sejour(12) + QStringLiteral("U01 ") + QString(20, u' ');
        const QString cle2 = DossierProgramme::sejour(12) + QStringLiteral("U02 ") + QString(20, u' ');
        QCOMPARE(f.lignes(QStringLiteral("SELECT IdMvt, count(R.IdRhs) FROM MVT LEFT JOIN RHS R USING (IdMvt) "
                                         "GROUP BY IdMvt ORDER BY IdMvt")),
                 (QStringList{cle1 + "|3", cle2 + "|2"}));
        verifierCles(*f.cx);

        // The first movement's card, under its new key: its note corrected.
        FicheSejour& c1 = carte(QStringLiteral("P1"), DossierProgramme::sejour(12), cle1);
        s = montrer(c1);
        QVERIFY(s);
        QCOMPARE(s->Text3, QStringLiteral("2"));
        s->Text4 = QStringLiteral("revu");
        QCOMPARE(c1.Enregistrer(*s), FicheSejour::Suite::Fermer);
        QCOMPARE(m_i.textes(), QStringList());
        QCOMPARE(f.lignes(QStringLiteral("SELECT Opt2 FROM MVT WHERE IdMvt = '") + cle1 + u'\''),
                 QStringList{QStringLiteral("revu")});

        // A stored week of it corrected on the entry form.
        FicheResume& feuille = m_feuilles->ouvrir(f.chaine(), DossierProgramme::idPat(QStringLiteral("P1")), cle1,
                                                  QStringLiteral("0320070011111"), 2);
        QCOMPARE(feuille.ecran().DateL, QStringLiteral("15/01/2007"));
        saisir(feuille.ecran(), QStringLiteral("50"));
        feuille.Enregistrer();
        QCOMPARE(feuille.iMethode(), qint16(2));
        QCOMPARE(m_i.textes().filter(QStringLiteral("Echec")), QStringList());
        QCOMPARE(f.lignes(QStringLiteral("SELECT TmpMeca FROM RHS WHERE IdMvt = '") + cle1 +
                          QStringLiteral("' AND NumSem = '032007'")),
                 QStringList{QStringLiteral("50")});
        verifierCles(*f.cx);

        // The file out and in again: nothing new here; into the stays alone, the same movements and summaries.
        const auto importer = [&](const QString& base, const QString& message) {
            InterlocuteurTest i;
            i.reponses.push_back(Reponse::Non);
            Class1 service(i);
            service.ConnAdo(base);
            service.Importer(QStringLiteral("envoi.txt"), f.racine(), i);
            QVERIFY(!i.messages.empty());
            QCOMPARE(i.messages.back().texte, message);
        };
        const auto contenu = [](const Base::Connexion& c) {
            // A blank date or code: the card writes none, the import the blanks of the line.
            return OutilsTest::lignes(c, QStringLiteral("SELECT IdMvt, IdSejour, Um, trim(DateEnt), trim(ModeEnt), "
                                                        "trim(Provenance), trim(DateSor), trim(ModeSor), "
                                                        "trim(Destination) FROM MVT ORDER BY IdMvt")) +
                   OutilsTest::lignes(c, QStringLiteral("SELECT IdMvt, NumSem, Jours, TmpMeca FROM RHS "
                                                        "ORDER BY IdMvt, NumSem"));
        };
        QCOMPARE(f.exporter(), qint32(5));
        const QStringList avant = contenu(*f.cx);
        // Every week there already: each line is left out, and the message says so.
        importer(f.chaine(), QStringLiteral("Importation terminée.\r\n\r\n0 RHS enregistré(s), 5 ligne(s) écartée(s), "
                                            "0 ligne(s) refusée(s) : voir le rapport d'importation."));
        QCOMPARE(contenu(*f.cx), avant);

        const QString copie = f.chemin(QStringLiteral("Bd/Copie.mdb"));
        Schema::creerBaseCourante(copie);
        {
            const Base::Connexion c(copie);
            c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
            c.executer(QStringLiteral("ATTACH DATABASE ? AS source"), {f.base});
            c.executer(QStringLiteral("INSERT INTO PATIENT SELECT * FROM source.PATIENT"));
            c.executer(QStringLiteral("INSERT INTO SEJOUR SELECT * FROM source.SEJOUR"));
            c.executer(QStringLiteral("DETACH DATABASE source"));
        }
        importer(Base::chaineConnexion(copie), QStringLiteral("Importation terminée."));
        const Base::Connexion c(copie);
        QCOMPARE(contenu(c), avant);
        verifierCles(c);
    }

    // A day-care stay of two movements without dates made full time on the card of one of them: its question names
    // the other movement, whose weeks keep their type for want of an entry date, and the base still exports every
    // week. Once that date is given on the other movement's card, its weeks follow the stay's type.
    void carteSecondMouvementSansDate()
    {
        Programme& f = *m_f;
        const QStringList cles = f.sejour12(2, {"U01 - 022007:2 032007:6", "U02 - 052007:2 062007:6"});
        FicheSejour& c1 = carte(QStringLiteral("P1"), DossierProgramme::sejour(12), cles[0]);
        std::optional<FicheSejour::Saisie> s = montrer(c1);
        QVERIFY(s);
        s->Text3 = QStringLiteral("1");
        s->MaskEdBox1_0 = QStringLiteral("08/01/2007");
        s->Text2_1 = QStringLiteral("8");
        s->Text2_2 = QStringLiteral(" ");
        m_i.reponses = {Reponse::Oui};
        QCOMPARE(enregistrer(c1, *s), FicheSejour::Suite::Fermer);
        QCOMPARE(m_i.textes(), QStringList());
        QCOMPARE(m_i.questions.size(), size_t(1));
        QCOMPARE(m_i.questions[0].texte,
                 QStringLiteral("2 RHS du séjour changeront de type d'activité pour suivre celui du séjour (1).\r\n"
                                "\r\nSans date d'entrée, les mouvements suivants ne portent pas de RHS du type 1 : "
                                "leurs RHS garderont leur type d'activité tant que la date d'entrée n'est pas donnée "
                                "sur leur fiche.\r\n - U02, sans date\r\n\r\nContinuer ?"));
        QCOMPARE(f.semaines(), (QStringList{"U01|022007|1", "U01|032007|5", "U02|052007|2", "U02|062007|6"}));
        QCOMPARE(f.exporter(), f.resumes());

        FicheSejour& c2 = carte(QStringLiteral("P1"), DossierProgramme::sejour(12), cles[1]);
        s = montrer(c2);
        QVERIFY(s);
        QCOMPARE(s->Text3, QStringLiteral("1"));
        s->MaskEdBox1_0 = QStringLiteral("29/01/2007");
        s->Text2_1 = QStringLiteral("8");
        s->Text2_2 = QStringLiteral(" ");
        m_i.reponses = {Reponse::Oui};
        QCOMPARE(enregistrer(c2, *s), FicheSejour::Suite::Fermer);
        QCOMPARE(f.semaines(), (QStringList{"U01|022007|1", "U01|032007|5", "U02|052007|1", "U02|062007|5"}));
        QCOMPARE(f.exporter(), f.resumes());
        verifierCles(*f.cx);
    }

    // The card asks for the entry date with type 5 as with type 1: a day-care stay given type 5 without it is refused
    // before anything is written, and the base still exports.
    void carteType5SansDate()
    {
        Programme& f = *m_f;
        const QStringList cles = f.sejour12(2, {"U01 - 022007:2 032007:6"});
        const QStringList avant = f.lignes(QStringLiteral("SELECT * FROM SEJOUR UNION ALL SELECT IdMvt, DateEnt, 0, 0, "
                                                          "0 FROM MVT UNION ALL SELECT NumSem, TypeActiv, 0, 0, 0 FROM "
                                                          "RHS"));
        FicheSejour& c = carte(QStringLiteral("P1"), DossierProgramme::sejour(12), cles[0]);
        std::optional<FicheSejour::Saisie> s = montrer(c);
        QVERIFY(s);
        s->Text3 = QStringLiteral("5");
        QCOMPARE(enregistrer(c, *s), std::nullopt);
        QCOMPARE(m_i.textes(), QStringList{QStringLiteral("Saisir une date valide")});
        QCOMPARE(f.lignes(QStringLiteral("SELECT * FROM SEJOUR UNION ALL SELECT IdMvt, DateEnt, 0, 0, 0 FROM MVT UNION "
                                         "ALL SELECT NumSem, TypeActiv, 0, 0, 0 FROM RHS")),
                 avant);
        QCOMPARE(f.exporter(), f.resumes());
    }

    // The import refuses, and names, a line whose week would sit with the stay's type 1 or 5 on a movement without an
    // entry date, the stay's other lines stored; a line that would give such a type to a stay whose movement without
    // an entry date holds weeks leaves the stay as it was. A week is stored once, and the base still exports.
    void importDateEntree_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("mouvements"); // "unit date week:type…", "-" for no date
        QTest::addColumn<QStringList>("lignes");     // "type week unit [entry date]"
        QTest::addColumn<QStringList>("semaines");   // unit|week|type of every summary after
        QTest::addColumn<QStringList>("refusees");
        const QString u02 = QStringLiteral("la semaine prendrait le type d'activité 5 du séjour, qui demande la date "
                                           "d'entrée du mouvement, mais le mouvement de l'unité « U02 » n'en a pas : "
                                           "donnez la date d'entrée du mouvement sur la fiche du séjour.");
        QTest::newRow("ligne_sans_date_sejour_5") << 5 << QStringList{"U01 07012008 022008:5", "U02 - 032008:6"}
                                                  << QStringList{"2 042008 U02", "5 042008 U01 07012008"}
                                                  << QStringList{"U01|022008|5", "U01|042008|5", "U02|032008|6"}
                                                  << QStringList{"Ligne 1, séjour 12, semaine 042008 : " + u02};
        QTest::newRow("meme_semaine_datee")
            << 5 << QStringList{"U01 07012008 022008:5"} << QStringList{"2 042008 U02", "5 042008 U02 07012008"}
            << QStringList{"U01|022008|5", "U02|042008|5"}
            << QStringList{"Ligne 1, séjour 12, semaine 042008 : " + u02};
        QTest::newRow("ligne_datee_sejour_sans_dates")
            << 2 << QStringList{"U01 - 022008:2 032008:6"} << QStringList{"5 042008 U03 07012008"}
            << QStringList{"U01|022008|2", "U01|032008|6"}
            << QStringList{"Ligne 1, séjour 12, semaine 042008 : le type d'activité 5 ne peut pas être donné au séjour "
                           "(type 2 dans la base) : les RHS de son mouvement sans date d'entrée de l'unité « U01 » le "
                           "prendraient ; donnez la date d'entrée du mouvement sur la fiche du séjour."};
        // Lines of both kinds give the stay the type whose movements carry dates: the line's dates are not dropped,
        // the line waits for them on the stay card, and so does the day-care week that would take that type.
        QTest::newRow("lignes_de_deux_sortes")
            << 2 << QStringList{"U01 -"} << QStringList{"2 062007 U01", "1 072007 U01 07012007"} << QStringList{}
            << QStringList{"Ligne 1, séjour 12, semaine 062007 : la semaine prendrait le type d'activité 1 du séjour, "
                           "qui demande la date d'entrée du mouvement, mais le mouvement de l'unité « U01 » n'en a "
                           "pas : donnez la date d'entrée du mouvement sur la fiche du séjour.",
                           "Ligne 2, séjour 12, semaine 072007 : le type d'activité 1 donne ses dates au mouvement, "
                           "mais le mouvement de l'unité « U01 » du séjour n'a pas dans la base les dates de la "
                           "ligne : donnez-les sur la fiche du séjour."};
    }
    void importDateEntree()
    {
        QFETCH(int, type);
        QFETCH(QStringList, mouvements);
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, semaines);
        QFETCH(QStringList, refusees);
        Programme& f = *m_f;
        (void)f.sejour12(type, mouvements);
        QCOMPARE(importer(lignes), refusees);
        QCOMPARE(f.semaines(), semaines);
        QCOMPARE(f.lignes(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = '     12'")),
                 QStringList{QString::number(type)});
        QCOMPARE(f.exporter(), f.resumes());
        verifierCles(*f.cx);
    }

    // The RHS file of a full-time stay whose movement without dates holds day-care weeks (what the card leaves, asking)
    // imported into a database holding its stays, with their movements or alone: the stay keeps the type whose
    // movements carry dates, its dated movement its dates and its weeks their types; the lines that would sit with
    // that type on a movement without an entry date are refused and named.
    void importSejourMixte_data()
    {
        QTest::addColumn<bool>("sansMouvements");
        QTest::newRow("memes_mouvements") << false;
        QTest::newRow("sejours_seuls") << true;
    }
    void importSejourMixte()
    {
        QFETCH(bool, sansMouvements);
        Programme& f = *m_f;
        (void)f.sejour12(5, {"U01 07012008 022008:5 032008:5", "U02 - 042008:6 052008:2"});
        QCOMPARE(f.exporter(), 4);
        f.cx->executer(QStringLiteral("DELETE FROM RHS"));
        if (sansMouvements)
            f.cx->executer(QStringLiteral("DELETE FROM MVT"));
        QString chemin = f.temp() + QStringLiteral("/$rhs.grp");
        QVERIFY(QFile::copy(f.chemin(QStringLiteral("envoi.txt")), chemin));
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(f.chaine(), i).Import_Fic_Sejour(chemin, 0, 3).code, qint16(0));
        QCOMPARE(f.semaines(), (QStringList{"U01|022008|5", "U01|032008|5"}));
        QCOMPARE(f.lignes(QStringLiteral("SELECT TypeActiv FROM SEJOUR")), QStringList{"5"});
        QCOMPARE(f.lignes(QStringLiteral("SELECT DateEnt || ModeEnt FROM MVT WHERE Um = 'U01 '")),
                 QStringList{"070120088"});
        const QString motif = QStringLiteral("la semaine prendrait le type d'activité 5 du séjour, qui demande la date "
                                             "d'entrée du mouvement, mais le mouvement de l'unité « U02 » n'en a pas : "
                                             "donnez la date d'entrée du mouvement sur la fiche du séjour.");
        const QStringList rapport = Ansi::lireLignes(f.temp() + QStringLiteral("/$rhs.err")).value_or(QStringList());
        QCOMPARE(rapport.filter(QRegularExpression(QStringLiteral("^Ligne "))),
                 (QStringList{"Ligne 3, séjour 12, semaine 042008 : " + motif,
                              "Ligne 4, séjour 12, semaine 052008 : " + motif}));
        verifierCles(*f.cx);
    }

    // A day-care week that the card of a full-time stay left its type, on its movement without an entry date, is
    // corrected on the entry form: it keeps its type, as the card said, takes what was typed, and the base still
    // exports.
    void feuilleCorrectionSemaineGardee()
    {
        Programme& f = *m_f;
        const QStringList cles = f.sejour12(1, {"U01 08012007 022007:1", "U02 - 052007:2"});
        FicheResume& feuille = m_feuilles->ouvrir(f.chaine(), DossierProgramme::idPat(QStringLiteral("P1")), cles[1],
                                                  QStringLiteral("0520070011111"), 2);
        QCOMPARE(feuille.ecran().DateL, QStringLiteral("29/01/2007"));
        feuille.ecran().Tmp[0] = QStringLiteral("45");
        feuille.Enregistrer();
        QCOMPARE(nonEnregistres(), QStringList());
        QCOMPARE(f.lignes(QStringLiteral("SELECT trim(M.Um), R.NumSem, R.TmpMeca, R.TypeActiv FROM RHS R JOIN MVT M "
                                         "USING (IdMvt) ORDER BY R.IdRhs")),
                 (QStringList{"U01|022007|15|1", "U02|052007|45|2"}));
        QCOMPARE(f.exporter(), f.resumes());
    }

    // The entry form saves no week of type 1 or 5 on a movement without an entry date (an older card stored one): it
    // says where to give the date, stores nothing, and the base still exports.
    void feuilleMouvementSansDate()
    {
        Programme& f = *m_f;
        const QStringList cles = f.sejour12(5, {"U01 10012007 032007:5", "U02 -"});
        FicheResume& feuille =
            m_feuilles->ouvrir(f.chaine(), DossierProgramme::idPat(QStringLiteral("P1")), cles[1], {}, 1);
        saisir(feuille.ecran());
        feuille.Enregistrer();
        QCOMPARE(nonEnregistres(),
                 QStringList{QStringLiteral("Le RHS n'a pas été enregistré : type d'activité « 5 » sans date d'entrée "
                                            "du mouvement : les types 1 et 5 la portent. Donnez la date d'entrée du "
                                            "mouvement sur la fiche du séjour.")});
        QCOMPARE(f.semaines(), QStringList{QStringLiteral("U01|032007|5")});
        QCOMPARE(f.exporter(), f.resumes());
    }
};

QTEST_GUILESS_MAIN(TestSejoursEtCles)
#include "tst_SejoursEtCles.moc"
