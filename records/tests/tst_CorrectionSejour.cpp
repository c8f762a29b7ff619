#include "CorrectionSejour.h"
#include "FauxGroupeur.h"
#include "FicheSejour.h"
#include "Fixture.h"
#include "FormatsRHS.h"
#include "LignesBase.h"

#include <QSqlQuery>
#include <QTest>

using Reponse = Groupage::Interlocuteur::Reponse;
Q_DECLARE_METATYPE(Groupage::Interlocuteur::Reponse)

// The correction of a stored stay and movement by the stay card's "Enregistrer", through the card's logic: the
// stored values are the boxes as the card showed them, the new ones the boxes as the user left them.
class TestCorrectionSejour : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    InterlocuteurTest i;
    QString cle;

    // Stay 7 of P1 (full time, number 70), entered on Monday 01/01/2007, not yet out, a summary for each of the
    // weeks 01 to 07 of 2007.
    static FicheSejour::Saisie stocke()
    {
        FicheSejour::Saisie s;
        s.Text3 = QStringLiteral("1");
        s.txtIdSejour = QString(18, u' ') + QStringLiteral("70");
        s.cboUM = QStringLiteral("U7  ");
        s.MaskEdBox1_0 = QStringLiteral("01/01/2007");
        s.MaskEdBox1_1 = FicheSejour::kDateVide;
        s.Text2_1 = QStringLiteral("6");
        s.Text2_2 = QStringLiteral("1");
        s.Text4 = QStringLiteral("note");
        return s;
    }

    // The exit typed on the stored values.
    static FicheSejour::Saisie sortie(const QString& date, const QString& mode, const QString& destination)
    {
        FicheSejour::Saisie s = stocke();
        s.MaskEdBox1_1 = date;
        s.Text2_3 = mode;
        s.Text2_4 = destination;
        return s;
    }

    static QString cleDe(const FicheSejour::Saisie& s)
    {
        InterlocuteurTest muet;
        FicheSejour fiche(muet);
        fiche.CleSejour(QStringLiteral("7"));
        return fiche.LireSaisie(s).IdMvt;
    }

    // "Enregistrer" on the card of stay 7 opened on the movement cleMvt (none: the stay alone) showing montre, then
    // left as s.
    FicheSejour::Suite enregistrerDepuis(const FicheSejour::Saisie& montre, const FicheSejour::Saisie& s,
                                         const QString& cleMvt)
    {
        FicheSejour fiche(i);
        fiche.Connection(f->chaine());
        fiche.ConnectionADO(f->chaine());
        fiche.ClePatient(QStringLiteral("P1"));
        fiche.CleSejour(QStringLiteral("7"));
        fiche.CleMvt(cleMvt);
        fiche.iView(1);
        fiche.Definir_Struct(montre);
        return fiche.Enregistrer(s);
    }

    // The same on the card showing the stored values; true when it closes.
    bool enregistrer(const FicheSejour::Saisie& s, const QString& cleMvt)
    {
        return enregistrerDepuis(stocke(), s, cleMvt) == FicheSejour::Suite::Fermer;
    }

    // "week|days" of each summary of a movement, weeks in order.
    QStringList resumes(const QString& idMvt) const
    {
        QStringList r;
        QSqlQuery q = f->cx->executer(QStringLiteral("SELECT NumSem || '|' || Jours FROM RHS WHERE IdMvt = ? "
                                                     "ORDER BY substr(NumSem, -4), substr(NumSem, 1, 2)"),
                                      {idMvt});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }

    // Every row of the stays, movements and summaries.
    QStringList contenu() const
    {
        QStringList r;
        for (const char* table : {"SEJOUR", "MVT", "RHS"}) {
            QSqlQuery q = f->cx->executer(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
            while (q.next()) {
                QStringList ligne;
                for (int c = 0; c < q.record().count(); ++c)
                    ligne << q.value(c).toString();
                r << ligne.join(u'|');
            }
        }
        return r;
    }

    QStringList textes() const
    {
        QStringList r;
        for (const auto& m : i.messages)
            r << m.titre + QStringLiteral(": ") + m.texte;
        return r;
    }

    QStringList questions() const
    {
        QStringList r;
        for (const auto& q : i.questions)
            r << q.texte;
        return r;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        i = InterlocuteurTest();
        f->patient("P1", "MARTIN", "Paul", "01011950", 1, "75001", 0);
        f->sejourDe("P1", 7, 1, "70");
        cle = cleDe(stocke());
        f->cx->executer("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, Opt2) "
                        "VALUES (?, ?, 'U7  ', '01012007', '6', '1', 'note')",
                        {cle, f->sejour(7)});
        for (int semaine = 1; semaine <= 7; ++semaine)
            f->resume(cle, QStringLiteral("%1").arg(semaine, 2, 10, QLatin1Char('0')) + QStringLiteral("2007"),
                      "1111111", "01", "001", "00");
    }
    void cleanup() { f.reset(); }

    void CalculerJoursSortie_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("paire");
        QTest::addColumn<QString>("masque");
        QTest::addColumn<QString>("semaine");
        QTest::addColumn<int>("fait");
        QTest::newRow("mercredi") << "31012007"
                                  << "61"
                                  << "1110000"
                                  << "052007" << 1;
        QTest::newRow("mercredi_mutation") << "31012007"
                                           << "62"
                                           << "1100000"
                                           << "052007" << 1;
        QTest::newRow("dimanche") << "04022007"
                                  << "61"
                                  << "1111111"
                                  << "052007" << 1;
        QTest::newRow("dimanche_mutation") << "04022007"
                                           << "62"
                                           << "1111110"
                                           << "052007" << 1;
        QTest::newRow("lundi") << "29012007"
                               << "61"
                               << "1000000"
                               << "052007" << 1;
        QTest::newRow("lundi_mutation") << "29012007"
                                        << "62"
                                        << "0000000"
                                        << "052007" << 1;
        QTest::newRow("sans_date") << ""
                                   << "62"
                                   << "1111111"
                                   << "inchangee" << 0;
        QTest::newRow("fin_2002") << "31122002"
                                  << "81"
                                  << "1100000"
                                  << "012003" << 1;
    }
    void CalculerJoursSortie()
    {
        QFETCH(QString, date);
        QFETCH(QString, paire);
        QString masque = QStringLiteral("xxxxxxx");
        QString semaine = QStringLiteral("inchangee");
        int fait = -1;
        CorrectionSejour::CalculerJoursSortie(date, paire, masque, semaine, fait);
        QTEST(masque, "masque");
        QTEST(semaine, "semaine");
        QTEST(fait, "fait");
    }

    // A changed unit: the movement takes it with its new key, and every summary of the movement follows; nothing
    // is asked without an exit date, and no summary changes its days.
    void nouvelleUnite()
    {
        FicheSejour::Saisie s = stocke();
        s.cboUM = QStringLiteral("U9  ");
        const QString nouvelle = cleDe(s);
        QVERIFY(nouvelle != cle);
        const QStringList avant = resumes(cle);
        QVERIFY(enregistrer(s, cle));
        QCOMPARE(f->cx->valeur("SELECT Um || '|' || Opt2 FROM MVT WHERE IdMvt = ?", {nouvelle}).toString(),
                 QStringLiteral("U9  |note"));
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM MVT").toInt(), 1);
        QCOMPARE(resumes(nouvelle), avant);
        QCOMPARE(resumes(cle), QStringList());
        QCOMPARE(textes(), QStringList());
        QCOMPARE(questions(), QStringList());
    }

    // The new exit narrows the summary of its week to the days before it (the exit day too unless "62"); the
    // summaries of later weeks go once the user agrees, counted on the movement's stored key.
    void semaineDeSortie_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("paire");
        QTest::addColumn<QString>("joursSortie");
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("apres");
        const QString deux = QStringLiteral("Attention:\r\n2 RHS sera supprimé");
        const QStringList debut{"012007|1111111", "022007|1111111", "032007|1111111", "042007|1111111"};
        QTest::newRow("ok") << "31/01/2007"
                            << "61"
                            << "1111111" << Reponse::Ok << deux << debut + QStringList{"052007|1110000"};
        QTest::newRow("annuler") << "31/01/2007"
                                 << "61"
                                 << "1111111" << Reponse::Annuler << deux
                                 << debut + QStringList{"052007|1110000", "062007|1111111", "072007|1111111"};
        QTest::newRow("jours_partiels") << "31/01/2007"
                                        << "62"
                                        << "0011111" << Reponse::Ok << deux << debut + QStringList{"052007|0000000"};
        QTest::newRow("jours_partiels_mercredi")
            << "31/01/2007"
            << "61"
            << "0011111" << Reponse::Ok << deux << debut + QStringList{"052007|0010000"};
        QTest::newRow("lundi_62") << "29/01/2007"
                                  << "62"
                                  << "0011111" << Reponse::Ok << QStringLiteral("Attention:\r\n3 RHS sera supprimé")
                                  << debut;
        QTest::newRow("lundi_62_annuler")
            << "29/01/2007"
            << "62"
            << "0011111" << Reponse::Annuler << QStringLiteral("Attention:\r\n3 RHS sera supprimé")
            << debut + QStringList{"052007|0011111", "062007|1111111", "072007|1111111"};
        QTest::newRow("derniere_semaine") << "18/02/2007"
                                          << "61"
                                          << "1111111" << Reponse::Ok << QString()
                                          << debut + QStringList{"052007|1111111", "062007|1111111", "072007|1111111"};
        QTest::newRow("sans_resume_de_sortie")
            << "31/01/2007"
            << "61" << QString() << Reponse::Ok << QString() << debut + QStringList{"062007|1111111", "072007|1111111"};
    }
    void semaineDeSortie()
    {
        QFETCH(QString, date);
        QFETCH(QString, paire);
        QFETCH(QString, joursSortie);
        QFETCH(Reponse, reponse);
        QFETCH(QString, question);
        if (joursSortie.isEmpty())
            f->cx->executer("DELETE FROM RHS WHERE NumSem = '052007'");
        else
            f->cx->executer("UPDATE RHS SET Jours = ? WHERE NumSem = '052007'", {joursSortie});
        const FicheSejour::Saisie s = sortie(date, paire.left(1), paire.mid(1));
        const QString nouvelle = cleDe(s);
        i.reponses = {reponse};
        QVERIFY(enregistrer(s, cle));
        QCOMPARE(questions(), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty()) {
            QCOMPARE(i.questions[0].titre, QStringLiteral("Information"));
            QCOMPARE(i.questions[0].icone, Icone::Information);
            QCOMPARE(i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OkAnnuler);
        }
        QTEST(resumes(nouvelle), "apres");
        QCOMPARE(
            f->cx->valeur("SELECT DateSor || ModeSor || Destination FROM MVT WHERE IdMvt = ?", {nouvelle}).toString(),
            QString(date).remove(u'/') + paire);
        QCOMPARE(textes(), QStringList());
    }

    // The administrative number, the type and the stay's note are written on the card's own stay only, another
    // patient's stay holding the same number keeping it; a stay without its movement writes the stay alone.
    void sejourSeul()
    {
        f->patient("P2", "DURAND", "Luc", "02021960", 1, "75002", 0);
        f->sejourDe("P2", 8, 1, "70");
        const QStringList mouvements = contenu().filter(cle);
        FicheSejour::Saisie s = stocke();
        s.txtIdSejour = QStringLiteral("71");
        s.Text3 = QStringLiteral("5");
        s.Text6 = QStringLiteral("note du séjour");
        QVERIFY(enregistrer(s, QString()));
        QCOMPARE(f->cx
                     ->valeur("SELECT NumAdminSejour || '|' || TypeActiv || '|' || Opt1 FROM SEJOUR "
                              "WHERE IdSejour = ?",
                              {f->sejour(7)})
                     .toString(),
                 QString(18, u' ') + QStringLiteral("71|5|note du séjour"));
        QCOMPARE(f->cx->valeur("SELECT NumAdminSejour FROM SEJOUR WHERE IdSejour = ?", {f->sejour(8)}).toString(),
                 QString(18, u' ') + QStringLiteral("70"));
        QCOMPARE(contenu().filter(cle), mouvements);
        QCOMPARE(textes(), QStringList());
    }

    // A new key held by another movement: nothing is written, the user is told, and the stored values are still
    // there.
    void cleEnCollision()
    {
        FicheSejour::Saisie s = sortie(QStringLiteral("31/01/2007"), QStringLiteral("6"), QStringLiteral("1"));
        f->cx->executer("INSERT INTO MVT (IdMvt, IdSejour, Um) VALUES (?, ?, 'U7  ')", {cleDe(s), f->sejour(7)});
        s.txtIdSejour = QStringLiteral("71");
        const QStringList avant = contenu();
        i.reponses = {Reponse::Ok};
        QVERIFY(enregistrer(s, cle));
        QCOMPARE(contenu(), avant);
        QCOMPARE(textes(), (QStringList{"Echec de modification: Problème lors de la modification",
                                        "Information: Anciennes valeurs remises"}));
        QCOMPARE(i.messages[0].icone, Icone::Information);
        QCOMPARE(i.messages[1].icone, Icone::Information);
    }

    // A new activity type re-keys every movement of the stay with its summaries, in the stored values as in the
    // keys: to day care, dates and modes go (the card's hidden boxes may still hold them) once the user agreed,
    // asked with the movements that lose them named, the one the card does not show included; "Non" writes
    // nothing and keeps the card open. Back to full time, a movement's own stored dates come back into its key,
    // and nothing is lost, so nothing is asked. Two movements that would get one key refuse the change before
    // anything is asked or written, and the card stays open.
    void changementType_data()
    {
        QTest::addColumn<QString>("typeAvant");
        QTest::addColumn<QString>("typeApres");
        QTest::addColumn<QString>("uniteAutre");
        QTest::addColumn<bool>("surLeSejour"); // the card on the stay alone, no movement of its own
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<QStringList>("nommes"); // the movements the question names; none: no question
        QTest::addColumn<QString>("message");
        const QStringList deux{" - U7, entrée le 01/01/2007", " - U8, entrée le 05/03/2007"};
        QTest::newRow("vers_jour") << "1"
                                   << "2"
                                   << "U8  " << false << Reponse::Oui << deux << QString();
        QTest::newRow("vers_jour_non") << "1"
                                       << "2"
                                       << "U8  " << false << Reponse::Non << deux << QString();
        QTest::newRow("vers_jour_sejour_seul") << "1"
                                               << "6"
                                               << "U8  " << true << Reponse::Oui << deux << QString();
        QTest::newRow("vers_complet") << "2"
                                      << "5"
                                      << "U8  " << false << Reponse::Oui << QStringList() << QString();
        QTest::newRow("meme_unite") << "1"
                                    << "2"
                                    << "U7  " << false << Reponse::Oui << QStringList()
                                    << "Le type d'activité ne peut pas être changé : deux mouvements de l'unité « U7 » "
                                       "auraient la même clé.";
    }
    void changementType()
    {
        QFETCH(QString, typeAvant);
        QFETCH(QString, typeApres);
        QFETCH(QString, uniteAutre);
        QFETCH(bool, surLeSejour);
        QFETCH(Reponse, reponse);
        QFETCH(QStringList, nommes);
        QFETCH(QString, message);
        // The stored rows as the type before makes them: a second movement with two summaries; movements of
        // day care as an import of their lines stores them (blank dates and modes).
        FicheSejour::Saisie s = stocke();
        s.Text3 = typeAvant;
        const QString premiere = cleDe(s);
        f->cx->executer("UPDATE SEJOUR SET TypeActiv = ?", {typeAvant.toInt()});
        f->cx->executer("UPDATE MVT SET IdMvt = ? WHERE IdMvt = ?", {premiere, cle});
        f->cx->executer("UPDATE RHS SET IdMvt = ? WHERE IdMvt = ?", {premiere, cle});
        FicheSejour::Saisie autre = stocke();
        autre.Text3 = typeAvant;
        autre.cboUM = uniteAutre;
        autre.MaskEdBox1_0 = QStringLiteral("05/03/2007");
        autre.Text2_1 = QStringLiteral("7");
        const QString seconde = cleDe(autre);
        const bool dates = FicheSejour::porteDates(typeAvant);
        f->cx->executer(
            "INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, "
            "Destination) VALUES (?, ?, ?, ?, ?, ?, '        ', ' ', ' ')",
            {seconde, f->sejour(7), uniteAutre, dates ? "05032007" : "        ", dates ? "7" : " ", dates ? "1" : " "});
        if (!dates)
            f->cx->executer("UPDATE MVT SET DateEnt = '        ', ModeEnt = ' ', Provenance = ' ', "
                            "DateSor = '        ', ModeSor = ' ', Destination = ' ' WHERE IdMvt = ?",
                            {premiere});
        f->resume(seconde, "102007", "1111111", "02", "002", "00");
        f->resume(seconde, "112007", "1111111", "02", "002", "00");
        const QStringList avant = contenu();

        // What the card showed, then the type chosen: the boxes of the movement area as they were.
        FicheSejour::Saisie montre = stocke();
        montre.Text3 = typeAvant;
        if (surLeSejour)
            montre.cboUM = QStringLiteral("U7  ");
        FicheSejour::Saisie choisi = montre;
        choisi.Text3 = typeApres;
        i.reponses = {reponse};
        const FicheSejour::Suite suite = enregistrerDepuis(montre, choisi, surLeSejour ? QString() : premiere);
        const bool ferme = suite == FicheSejour::Suite::Fermer;

        if (nommes.isEmpty()) {
            QCOMPARE(questions(), QStringList());
        } else {
            QCOMPARE(questions(),
                     QStringList{QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni modes, ni "
                                                "provenance, ni destination : ceux des mouvements suivants seront "
                                                "effacés.\r\n") +
                                 nommes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nContinuer ?")});
            QCOMPARE(i.questions[0].icone, Icone::Question);
            QCOMPARE(i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OuiNon);
            QCOMPARE(i.questions[0].defaut, Reponse::Non);
        }
        if (!message.isEmpty() || (!nommes.isEmpty() && reponse == Reponse::Non)) {
            // No to the question: the card takes back what is stored; a refusal leaves it as the user left it.
            QCOMPARE(suite, message.isEmpty() ? FicheSejour::Suite::Retablir : FicheSejour::Suite::Garder);
            QCOMPARE(textes(),
                     message.isEmpty() ? QStringList() : QStringList{QStringLiteral("Information: ") + message});
            if (!message.isEmpty())
                QCOMPARE(i.messages[0].icone, Icone::Exclamation);
            QCOMPARE(contenu(), avant);
            return;
        }
        QVERIFY(ferme);
        QCOMPARE(textes(), QStringList());
        QCOMPARE(f->cx->valeur("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?", {f->sejour(7)}).toString(),
                 typeApres);
        // Every movement: its stored values are what its key says, and its summaries are under it.
        const bool porte = FicheSejour::porteDates(typeApres);
        QSqlQuery q = f->cx->executer("SELECT IdMvt, IdSejour, Um, coalesce(DateEnt, '') || coalesce(ModeEnt, '') || "
                                      "coalesce(Provenance, '') || coalesce(DateSor, '') || coalesce(ModeSor, '') || "
                                      "coalesce(Destination, '') FROM MVT ORDER BY Um");
        QStringList cles;
        while (q.next()) {
            const QString partie = q.value(3).toString();
            QCOMPARE(FormatsRHS::cleMouvement(q.value(1).toString(), q.value(2).toString(), partie),
                     q.value(0).toString());
            QCOMPARE(partie.trimmed().isEmpty(), !porte || (q.value(2).toString() == QLatin1String("U8  ") && !dates));
            cles << q.value(0).toString();
        }
        QCOMPARE(cles.size(), 2);
        // Blank, not unknown.
        if (!porte)
            QCOMPARE(f->cx
                         ->valeur("SELECT count(*) FROM MVT WHERE DateEnt IS NULL OR ModeEnt IS NULL OR Provenance "
                                  "IS NULL OR DateSor IS NULL OR ModeSor IS NULL OR Destination IS NULL")
                         .toInt(),
                     0);
        QCOMPARE(resumes(cles[0]).size(), qsizetype(7));
        QCOMPARE(resumes(cles[1]), (QStringList{"102007|1111111", "112007|1111111"}));
        QCOMPARE(f->cx->valeur("SELECT count(*) FROM RHS").toInt(), 9);
    }

    // A stay given a type of the other kind: its weeks of the other kind take the stay's type, from 2007 in their
    // own domain (5 to 8 the rehabilitation form, 1 to 4 the other), before 2007 the form 1 to 4; weeks of the same
    // kind as the new type, or of no type, stay as they are. The question counts them; No writes nothing and the
    // card takes back what is stored.
    void semainesSuivent_data()
    {
        QTest::addColumn<QString>("typeApres");
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<QStringList>("apres"); // week|type, weeks in order
        const QStringList retypees = {"502006|3", "012007|3", "022007|7", "032007|3",
                                      "042007|7", "052007|2", "062007|7", "072007|"};
        QTest::newRow("vers_nuit") << "3" << Reponse::Oui << retypees;
        QTest::newRow("vers_readaptation_nuit") << "7" << Reponse::Oui << retypees;
        QTest::newRow("non") << "3" << Reponse::Non << QStringList();
    }
    void semainesSuivent()
    {
        QFETCH(QString, typeApres);
        QFETCH(Reponse, reponse);
        QFETCH(QStringList, apres);
        f->resume(cle, QStringLiteral("502006"), "1111111", "01", "001", "00");
        const QStringList types = {"1", "5", "1", "5", "2", "7", "7"};
        for (int semaine = 1; semaine <= 7; ++semaine)
            f->cx->executer("UPDATE RHS SET TypeActiv = ? WHERE NumSem = ?",
                            {types[semaine - 1], QStringLiteral("%1").arg(semaine, 2, 10, QLatin1Char('0')) + "2007"});
        f->cx->executer("UPDATE RHS SET TypeActiv = '1' WHERE NumSem = '502006'");
        f->cx->executer("UPDATE RHS SET TypeActiv = NULL WHERE NumSem = '072007'");
        const QStringList avant = contenu();

        FicheSejour::Saisie s = stocke();
        s.Text3 = typeApres;
        i.reponses = {reponse};
        const FicheSejour::Suite suite = enregistrerDepuis(stocke(), s, cle);
        QCOMPARE(questions(),
                 QStringList{QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni modes, ni "
                                            "provenance, ni destination : ceux des mouvements suivants seront "
                                            "effacés.\r\n - U7, entrée le 01/01/2007\r\n\r\n5 RHS du séjour "
                                            "changeront de type d'activité pour suivre celui du séjour (") +
                             typeApres + QStringLiteral(").\r\n\r\nContinuer ?")});
        if (reponse == Reponse::Non) {
            QCOMPARE(suite, FicheSejour::Suite::Retablir);
            QCOMPARE(contenu(), avant);
            return;
        }
        QCOMPARE(suite, FicheSejour::Suite::Fermer);
        QCOMPARE(OutilsTest::lignes(*f->cx, QStringLiteral("SELECT NumSem, TypeActiv FROM RHS ORDER BY "
                                                           "substr(NumSem, 3) || substr(NumSem, 1, 2)")),
                 apres);
    }

    // Older databases keep a day-care stay's movement dates under a key without them. Any save of its card blanks
    // them, its note alone changed or the type moved between two types without dates: the card asks first, and No
    // writes nothing.
    void datesSousCleSansDates_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("note");
        QTest::addColumn<Reponse>("reponse");
        QTest::newRow("note_non") << "2"
                                  << "autre note" << Reponse::Non;
        QTest::newRow("note_oui") << "2"
                                  << "autre note" << Reponse::Oui;
        QTest::newRow("type_3_non") << "3"
                                    << "note" << Reponse::Non;
        QTest::newRow("type_3_oui") << "3"
                                    << "note" << Reponse::Oui;
    }
    void datesSousCleSansDates()
    {
        QFETCH(QString, type);
        QFETCH(QString, note);
        QFETCH(Reponse, reponse);
        FicheSejour::Saisie montre = stocke();
        montre.Text3 = QStringLiteral("2");
        const QString sansDates = cleDe(montre);
        f->cx->executer("UPDATE SEJOUR SET TypeActiv = 2");
        f->cx->executer("UPDATE MVT SET IdMvt = ? WHERE IdMvt = ?", {sansDates, cle});
        f->cx->executer("UPDATE RHS SET IdMvt = ? WHERE IdMvt = ?", {sansDates, cle});
        const QStringList avant = contenu();

        FicheSejour::Saisie change = montre;
        change.Text3 = type;
        change.Text4 = note;
        i.reponses = {reponse};
        const FicheSejour::Suite suite = enregistrerDepuis(montre, change, sansDates);
        QCOMPARE(questions(), QStringList{QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni "
                                                         "modes, ni provenance, ni destination : ceux des mouvements "
                                                         "suivants seront effacés.\r\n - U7, entrée le "
                                                         "01/01/2007\r\n\r\nContinuer ?")});
        if (reponse == Reponse::Non) {
            QCOMPARE(suite, FicheSejour::Suite::Retablir);
            QCOMPARE(contenu(), avant);
            return;
        }
        QCOMPARE(suite, FicheSejour::Suite::Fermer);
        QCOMPARE(OutilsTest::lignes(*f->cx, QStringLiteral("SELECT IdMvt, DateEnt || ModeEnt || Provenance || "
                                                           "coalesce(DateSor, '') || coalesce(ModeSor, '') || "
                                                           "coalesce(Destination, ''), Opt2 FROM MVT")),
                 QStringList{sansDates + QStringLiteral("||") + note});
        QCOMPARE(f->cx->valeur("SELECT TypeActiv FROM SEJOUR").toString(), type);
        QCOMPARE(resumes(sansDates).size(), qsizetype(7));
    }

    // One save of the card brings the stay's weeks to its type, nothing else changed: a night-care stay whose weeks
    // kept the full-time type asks, counting them, and gives them its type; No writes nothing.
    void semainesEnRetard_data()
    {
        QTest::addColumn<Reponse>("reponse");
        QTest::newRow("oui") << Reponse::Oui;
        QTest::newRow("non") << Reponse::Non;
    }
    void semainesEnRetard()
    {
        QFETCH(Reponse, reponse);
        FicheSejour::Saisie montre = stocke();
        montre.Text3 = QStringLiteral("3");
        const QString sansDates = cleDe(montre);
        f->cx->executer("UPDATE SEJOUR SET TypeActiv = 3");
        f->cx->executer("UPDATE MVT SET IdMvt = ?, DateEnt = '', ModeEnt = '', Provenance = ''", {sansDates});
        f->cx->executer("UPDATE RHS SET IdMvt = ?, TypeActiv = '1'", {sansDates});
        const QStringList avant = contenu();
        i.reponses = {reponse};
        const FicheSejour::Suite suite = enregistrerDepuis(montre, montre, sansDates);
        QCOMPARE(questions(), QStringList{QStringLiteral("7 RHS du séjour changeront de type d'activité pour suivre "
                                                         "celui du séjour (3).\r\n\r\nContinuer ?")});
        if (reponse == Reponse::Non) {
            QCOMPARE(suite, FicheSejour::Suite::Retablir);
            QCOMPARE(contenu(), avant);
            return;
        }
        QCOMPARE(suite, FicheSejour::Suite::Fermer);
        QCOMPARE(f->cx->valeur("SELECT group_concat(DISTINCT TypeActiv) FROM RHS").toString(), QStringLiteral("3"));
    }

    // The stay's note alone changed is a change: it is written.
    void noteSeule()
    {
        FicheSejour::Saisie s = stocke();
        s.Text6 = QStringLiteral("note du séjour");
        QVERIFY(enregistrer(s, cle));
        QCOMPARE(f->cx->valeur("SELECT Opt1 FROM SEJOUR WHERE IdSejour = ?", {f->sejour(7)}).toString(),
                 QStringLiteral("note du séjour"));
        QCOMPARE(textes(), QStringList());
    }

    // Nothing changed on the card: no write, and the card stays open.
    void sansDifference()
    {
        const QStringList avant = contenu();
        QVERIFY(!enregistrer(stocke(), cle));
        QCOMPARE(contenu(), avant);
        QCOMPARE(textes(), QStringList());
    }
};

QTEST_MAIN(TestCorrectionSejour)
#include "tst_CorrectionSejour.moc"
