#include "LignesTest.h"

#include "Class1.h"
#include "Schema.h"

#include <QTest>

using namespace FormatsRHS;
using LignesTest::Programme;
using Reponse = Groupage::Interlocuteur::Reponse;

namespace {

// A grouped file as the export writes it: one week in each format, each of its own stay (the import sets the
// catalogue of a CCAM week on every week of its movement), with the classification version of its year; the
// last carries twenty diagnoses and two acts.
QStringList fichierDeReference()
{
    int sejour = 11;
    const auto ligne = [&sejour](Format f, const char* numSem, const char* version, LignesTest::Changes changes = {}) {
        changes << std::pair{int(VClassif), QString::fromLatin1(version)}
                << std::pair{int(IdSejour), QString::number(sejour)}
                << std::pair{int(Identifiant), QStringLiteral("ADM%1").arg(sejour)};
        ++sejour;
        return LignesTest::groupee(f, QString::fromLatin1(numSem), changes);
    };
    LignesTest::Changes vingt = {{Um, "U2"}, {DateC, "09012007"}, {NbActes, "02"}, {Acte1 + 1, "YYYY0010"}};
    for (int i = 2; i <= 20; ++i)
        vingt << std::pair{int(Diag1 + i - 1), QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'))};
    return {
        ligne(Format::M01, "102001", "02", {{Cmc, "08"}, {Ghj, "045"}, {CodeRet, "01"}}),
        ligne(Format::M02, "202002", "03"),
        ligne(Format::M03, "302005", "04", {{Diag1 + 4, "Z999"}}),
        ligne(Format::M04, "402007", "04"),
        ligne(Format::M02, "412007", "04"),
        ligne(Format::M04, "022008", "04", vingt),
    };
}

// The program folder with the built stand-in in each grouping folder, and main databases that hold the
// patient and his stays, and nothing else.
struct AllerRetour : Programme
{
    AllerRetour()
    {
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
            for (const QString& n : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(n), fonction(QLatin1String(f)) + u'/' + n));
        }
        preparer(*cx);
    }

    static void preparer(const Base::Connexion& c)
    {
        c.executer(QStringLiteral("INSERT INTO PATIENT VALUES ('P1', 'NOM', 'Paul', '01011950', 1, '75001', 0)"));
        for (int s = 11; s <= 16; ++s)
            c.executer(QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, NumAdminSejour) "
                                      "VALUES (?, 'P1', 1, ?)"),
                       {QString::number(s).rightJustified(7), QStringLiteral("ADM%1").arg(s).rightJustified(20)});
    }

    // Another main database of the folder, with the same patient and stays.
    QString copie(const QString& nom)
    {
        const QString fichier = chemin(QStringLiteral("Bd/") + nom);
        Schema::creerBaseCourante(fichier);
        const Base::Connexion c(fichier);
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
        preparer(c);
        return Base::chaineConnexion(fichier);
    }

    void importer(const QString& base, const QString& nom, Reponse reponse)
    {
        InterlocuteurTest i;
        i.reponses.push_back(reponse);
        Class1 service(i);
        service.ConnAdo(base);
        service.Importer(nom, racine(), i);
        [&] {
            QVERIFY(!i.messages.empty());
            QCOMPARE(i.messages.back().texte, QStringLiteral("Importation terminée."));
        }();
    }

    qint32 exporter(const QString& base, const QString& nom, int groupage)
    {
        Groupage::Interlocuteur i;
        Class1 service(i);
        service.ConnAdo(base);
        qint32 n = 0;
        service.Exporter(nom, racine(), n, {}, {}, 4, groupage);
        return n;
    }

    // Every movement and every summary but its counter, ordered.
    static QStringList contenu(const QString& base, const QStringList& sauf = {})
    {
        const Base::Connexion c(base);
        QStringList r;
        for (const char* sql : {"SELECT * FROM MVT ORDER BY IdMvt", "SELECT * FROM RHS ORDER BY IdMvt, NumSem"}) {
            QSqlQuery q = c.executer(QLatin1String(sql));
            while (q.next()) {
                QStringList valeurs;
                for (int k = 0; k < q.record().count(); ++k) {
                    const QString nomChamp = q.record().fieldName(k);
                    if (nomChamp != QLatin1String("IdRhs") && !sauf.contains(nomChamp))
                        valeurs << nomChamp + u'=' + (q.isNull(k) ? QStringLiteral("<null>") : q.value(k).toString());
                }
                r << valeurs.join(u'|');
            }
        }
        return r;
    }
};

} // namespace

class TestAllerRetourRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A grouped file imported as it is, exported again: the same bytes; that export imported into another
    // database: the same movements and summaries.
    void fichierGroupe()
    {
        AllerRetour p;
        const QStringList reference = fichierDeReference();
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("envoi.txt")), reference));
        p.importer(p.chaine(), QStringLiteral("envoi.txt"), Reponse::Non);
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(reference.size()));

        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("retour.txt"), 0), qint32(reference.size()));
        QCOMPARE(OutilsTest::lireOctets(p.chemin(QStringLiteral("retour.txt"))),
                 OutilsTest::lireOctets(p.chemin(QStringLiteral("envoi.txt"))));

        const QString copie = p.copie(QStringLiteral("Copie.mdb"));
        p.importer(copie, QStringLiteral("retour.txt"), Reponse::Non);
        const QStringList source = AllerRetour::contenu(p.chaine());
        QCOMPARE(source.size(), 2 * reference.size());
        QCOMPARE(AllerRetour::contenu(copie), source);
    }

    // An ungrouped export regrouped on its way in: the same summaries, classified by the stand-in as the joined
    // file says.
    void fichierRegroupe()
    {
        AllerRetour p;
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("envoi.txt")), fichierDeReference()));
        p.importer(p.chaine(), QStringLiteral("envoi.txt"), Reponse::Non);
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("plat.txt"), 1), qint32(6));

        const QString copie = p.copie(QStringLiteral("Regroupee.mdb"));
        p.importer(copie, QStringLiteral("plat.txt"), Reponse::Oui);
        const QStringList resultat = {QStringLiteral("Cmc"), QStringLiteral("Ghj"), QStringLiteral("CodeRet")};
        QCOMPARE(AllerRetour::contenu(copie, resultat), AllerRetour::contenu(p.chaine(), resultat));

        QStringList attendus;
        // The joined file took the place of the copy the first import left, whatever the case of its name.
        const QStringList joint =
            Ansi::lireLignes(Environnement::trouverFichier(p.temp() + QStringLiteral("/$rhs.grp")))
                .value_or(QStringList());
        for (const QString& l : joint)
            attendus << l.mid(kLongueurEntete + 74, 6) + u'|' + l.mid(2, 2) + u'|' + l.mid(4, 3) + u'|' + l.mid(7, 2);
        attendus.sort();
        const Base::Connexion c(copie);
        QStringList stockes;
        QSqlQuery q = c.executer(QStringLiteral("SELECT NumSem, Cmc, Ghj, CodeRet FROM RHS ORDER BY NumSem"));
        while (q.next())
            stockes << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString()}
                           .join(u'|');
        QCOMPARE(stockes.size(), 6);
        QCOMPARE(stockes, attendus);
    }
};

QTEST_GUILESS_MAIN(TestAllerRetourRHS)
#include "tst_AllerRetourRHS.moc"
