#include "LignesTest.h"

#include "Class1.h"
#include "Generateur.h"
#include "Schema.h"

#include <QSqlRecord>

#include <algorithm>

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

    void importer(const QString& base, const QString& nom, Reponse reponse,
                  const QString& message = QStringLiteral("Importation terminée."))
    {
        InterlocuteurTest i;
        i.reponses.push_back(reponse);
        Class1 service(i);
        service.ConnAdo(base);
        service.Importer(nom, racine(), i);
        [&] {
            QVERIFY(!i.messages.empty());
            QCOMPARE(i.messages.back().texte, message);
        }();
    }

    qint32 exporter(const QString& base, const QString& nom, int groupage)
    {
        Groupage::Interlocuteur i;
        Class1 service(i);
        service.ConnAdo(base);
        qint32 n = 0;
        ExportRHS::NonExportes laisses;
        service.Exporter(nom, racine(), n, {}, {}, 4, groupage, laisses);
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

// The copy of a generated database that holds its establishment, patients, stays and movements, and no summary.
QString sansResumes(const QString& source, const QString& cible)
{
    Schema::creerBaseCourante(cible);
    const Base::Connexion c(cible);
    c.executer(QStringLiteral("ATTACH DATABASE ? AS src"), {source});
    for (const char* table : {"ETABLISSEMENT", "PATIENT", "SEJOUR", "MVT"})
        c.executer(QStringLiteral("INSERT INTO %1 SELECT * FROM src.%1").arg(QLatin1String(table)));
    c.executer(QStringLiteral("DETACH DATABASE src"));
    return Base::chaineConnexion(cible);
}

// Every stored column of every summary but its counter, by movement and week, each value as text ("<null>").
QList<QStringList> resumes(const QString& base, QStringList& colonnes)
{
    const Base::Connexion c(base);
    QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM RHS ORDER BY IdMvt, NumSem"));
    colonnes.clear();
    for (int k = 0; k < q.record().count(); ++k)
        colonnes << q.record().fieldName(k);
    QList<QStringList> r;
    while (q.next()) {
        QStringList valeurs;
        for (int k = 0; k < colonnes.size(); ++k)
            valeurs << (q.isNull(k) ? QStringLiteral("<null>") : q.value(k).toString());
        r << valeurs;
    }
    return r;
}

// What the import may change in a stored summary that went out in an RHS file and came back; nothing else may
// change. A regrouped file also brings the grouping program's own result.
QString normaliser(const QString& colonne, const QString& valeur, const QStringList& ligne, const QStringList& colonnes,
                   bool regroupe)
{
    const auto champ = [&](const char* nom) { return ligne[colonnes.indexOf(QLatin1String(nom))]; };
    const bool vide = valeur == QLatin1String("<null>") || valeur.trimmed().isEmpty();
    // An empty date of surgery goes out as eight blanks, kept as read.
    if (colonne == QLatin1String("DateC") && vide)
        return QString(8, u' ');
    // No act: the act field is one blank.
    if (colonne == QLatin1String("Actes") && vide)
        return QStringLiteral(" ");
    // Main codes and the first five diagnoses come back in the width of the line's format.
    static const QStringList codes = {"CodeP", "CodeM", "CodeE", "Diag1", "Diag2", "Diag3", "Diag4", "Diag5"};
    if (codes.contains(colonne)) {
        const int annee = champ("NumSem").mid(2).toInt();
        const FormatsRHS::Format f = FormatsRHS::formatExport(annee, champ("Catalogue").toInt());
        QString t = valeur;
        while (t.endsWith(u' '))
            t.chop(1);
        return t.leftJustified(FormatsRHS::disposition(f).largeurCode, u' ');
    }
    if (regroupe &&
        (colonne == QLatin1String("Cmc") || colonne == QLatin1String("Ghj") || colonne == QLatin1String("CodeRet")))
        return QStringLiteral("<groupage>");
    return valeur;
}

// No line of the file has the activity type 1 or 5 without an entry date.
void sansTypeDateSansDate(const QString& fichier)
{
    const QStringList lignes = Ansi::lireLignes(fichier).value_or(QStringList());
    QVERIFY(!lignes.isEmpty());
    for (const QString& l : lignes) {
        const QChar type = l.at(kLongueurEntete + 19);
        QVERIFY2((type != u'1' && type != u'5') || !l.mid(kLongueurEntete + 54, 8).trimmed().isEmpty(), qPrintable(l));
    }
}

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

    // A stay whose activity type changes between the export and the import (the other system made it day care):
    // the file gives it its new type, its movement the key without dates that the stay card gives it, and the week
    // the database lacked joins that movement; the next export comes back unchanged, and adds nothing when imported
    // again.
    void typeChange()
    {
        AllerRetour p;
        QStringList reference = fichierDeReference();
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("envoi.txt")), reference));
        p.importer(p.chaine(), QStringLiteral("envoi.txt"), Reponse::Non);
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("retour.txt"), 0), qint32(reference.size()));
        const QString sejour = DossierProgramme::sejour(16);
        QCOMPARE(
            p.lignes(QStringLiteral("SELECT trim(substr(IdMvt, 12)) FROM MVT WHERE IdSejour = '") + sejour + u'\''),
            QStringList{QStringLiteral("070120088")});

        // Stay 16's line, now of type 2, and a week after it.
        QStringList retour = *Ansi::lireLignes(p.chemin(QStringLiteral("retour.txt")));
        const qsizetype k = retour.indexOf(reference.last());
        QVERIFY(k >= 0);
        retour[k].replace(kLongueurEntete + 19, 1, u'2');
        QString suivante = retour[k];
        suivante.replace(kLongueurEntete + 74, 6, QStringLiteral("032008"));
        retour << suivante;
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("change.txt")), retour));
        p.importer(p.chaine(), QStringLiteral("change.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n1 RHS enregistré(s), 6 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s), 1 séjour(s) changé(s) de type d'activité : voir le rapport "
                                  "d'importation."));
        QCOMPARE(p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = '") + sejour + u'\''),
                 qint64(2));
        const QString cle = sejour + QStringLiteral("U2  ") + QString(20, u' ');
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, trim(DateEnt), trim(ModeEnt) FROM MVT WHERE IdSejour = '") +
                          sejour + u'\''),
                 QStringList{cle + QStringLiteral("||")});
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, NumSem FROM RHS WHERE IdMvt LIKE '") + sejour +
                          QStringLiteral("%' ORDER BY NumSem")),
                 QStringList({cle + QStringLiteral("|022008"), cle + QStringLiteral("|032008")}));

        // The week stored before the change follows the stay's type.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem, TypeActiv FROM RHS WHERE IdMvt LIKE '") + sejour +
                          QStringLiteral("%' ORDER BY NumSem")),
                 (QStringList{"022008|2", "032008|2"}));

        const QStringList avant = AllerRetour::contenu(p.chaine());
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("apres.txt"), 0), qint32(reference.size() + 1));
        sansTypeDateSansDate(p.chemin(QStringLiteral("apres.txt")));
        p.importer(p.chaine(), QStringLiteral("apres.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n0 RHS enregistré(s), 7 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s) : voir le rapport d'importation."));
        QCOMPARE(AllerRetour::contenu(p.chaine()), avant);
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("encore.txt"), 0), qint32(reference.size() + 1));
        QCOMPARE(OutilsTest::lireOctets(p.chemin(QStringLiteral("encore.txt"))),
                 OutilsTest::lireOctets(p.chemin(QStringLiteral("apres.txt"))));

        // Into a database holding the stays alone, the export brings the stay the file's type and the same rows.
        const QString copie = p.copie(QStringLiteral("Copie.mdb"));
        p.importer(copie, QStringLiteral("apres.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n7 RHS enregistré(s), 0 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s), 1 séjour(s) changé(s) de type d'activité : voir le rapport "
                                  "d'importation."));
        QCOMPARE(Base::Connexion(copie)
                     .valeur(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?"), {sejour})
                     .toInt(),
                 2);
        // The movement fields a key without dates leaves blank are written blank either way: their key says so.
        const QStringList champs = {"DateEnt", "ModeEnt", "Provenance", "DateSor", "ModeSor", "Destination"};
        QCOMPARE(AllerRetour::contenu(copie, champs), AllerRetour::contenu(p.chaine(), champs));
    }

    // A rehabilitation stay of full time (type 5) with weeks of 2007 stored, made a night stay (type 3) by the other
    // system: its movement loses its dates, its stored weeks take the night type in their own domain (7), the new week
    // the file's; the export writes no line of type 1 or 5 without an entry date, and comes back unchanged through
    // an import, which leaves the stay its type.
    void typeChangeSemainesStockees()
    {
        AllerRetour p;
        const auto ligne = [](const char* numSem, const char* type) {
            return LignesTest::groupee(Format::M04, QString::fromLatin1(numSem),
                                       {{IdSejour, "16"},
                                        {Identifiant, "ADM16"},
                                        {TypeActiv, QString::fromLatin1(type)},
                                        {DateEnt, "01102007"},
                                        {Um, "U2"}});
        };
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("envoi.txt")),
                                   {ligne("402007", "5"), ligne("412007", "5"), ligne("422007", "5")}));
        p.importer(p.chaine(), QStringLiteral("envoi.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n3 RHS enregistré(s), 0 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s), 1 séjour(s) changé(s) de type d'activité : voir le rapport "
                                  "d'importation."));
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("retour.txt"), 0), qint32(3));

        QStringList retour = *Ansi::lireLignes(p.chemin(QStringLiteral("retour.txt")));
        for (QString& l : retour)
            l.replace(kLongueurEntete + 19, 1, u'3');
        QString suivante = retour.last();
        suivante.replace(kLongueurEntete + 74, 6, QStringLiteral("432007"));
        retour << suivante;
        QVERIFY(Ansi::ecrireLignes(p.chemin(QStringLiteral("change.txt")), retour));
        p.importer(p.chaine(), QStringLiteral("change.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n1 RHS enregistré(s), 3 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s), 1 séjour(s) changé(s) de type d'activité : voir le rapport "
                                  "d'importation."));
        const QString sejour = DossierProgramme::sejour(16);
        QCOMPARE(p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = '") + sejour + u'\''),
                 qint64(3));
        const QString cle = sejour + QStringLiteral("U2  ") + QString(20, u' ');
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, NumSem, TypeActiv FROM RHS ORDER BY NumSem")),
                 (QStringList{cle + "|402007|7", cle + "|412007|7", cle + "|422007|7", cle + "|432007|3"}));
        const QStringList rapport = p.rapport(QStringLiteral("$Rhs.err"));
        QVERIFY2(rapport.contains(QStringLiteral(" - semaine 402007 de l'unité U2 : type d'activité 5 devenu 7.")),
                 qPrintable(rapport.join(u'\n')));

        const QStringList avant = AllerRetour::contenu(p.chaine());
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("apres.txt"), 0), qint32(4));
        sansTypeDateSansDate(p.chemin(QStringLiteral("apres.txt")));
        p.importer(p.chaine(), QStringLiteral("apres.txt"), Reponse::Non,
                   QStringLiteral("Importation terminée.\r\n\r\n0 RHS enregistré(s), 4 ligne(s) écartée(s), 0 ligne(s) "
                                  "refusée(s) : voir le rapport d'importation."));
        QCOMPARE(AllerRetour::contenu(p.chaine()), avant);
        QCOMPARE(p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = '") + sejour + u'\''),
                 qint64(3));
        QCOMPARE(p.exporter(p.chaine(), QStringLiteral("encore.txt"), 0), qint32(4));
        QCOMPARE(OutilsTest::lireOctets(p.chemin(QStringLiteral("encore.txt"))),
                 OutilsTest::lireOctets(p.chemin(QStringLiteral("apres.txt"))));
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

    // Every summary of a generated database, written as the export writes it (every format, grouped or not) and
    // read back into a copy that holds its stays and movements: every stored column comes back as it was, but for
    // what normaliser lists; and every export of the copy, in each format choice, holds the source's lines byte for
    // byte.
    void baseGeneree_data()
    {
        QTest::addColumn<int>("groupage");
        QTest::newRow("groupe") << 0;
        QTest::newRow("non_groupe_regroupe") << 1;
    }
    void baseGeneree()
    {
        QFETCH(int, groupage);
        const bool regroupe = groupage == 1;
        AllerRetour p;
        const QString source = p.chemin(QStringLiteral("Bd/Generee.mdb"));
        Schema::creerBaseCourante(source);
        Generateur::Options o;
        o.patients = 200;
        o.graine = 7;
        QVERIFY(Generateur::remplir(Base::chaineConnexion(source), o).rhs > 1000);
        const QString chaineSource = Base::chaineConnexion(source);
        // The case that a movement's catalogue must not spread over: CdAM weeks of 2002 beside CCAM weeks of 2003.
        QVERIFY(Base::Connexion(source)
                    .valeur(QStringLiteral("SELECT count(*) FROM RHS a JOIN RHS b ON a.IdMvt = b.IdMvt "
                                           "WHERE substr(a.NumSem, 3) = '2002' AND a.Catalogue = 0 AND "
                                           "substr(b.NumSem, 3) = '2003' AND b.Catalogue = 2"))
                    .toInt() > 0);

        const qint32 ecrites = p.exporter(chaineSource, QStringLiteral("envoi.txt"), groupage);
        const QString copie = sansResumes(source, p.chemin(QStringLiteral("Bd/Copie.mdb")));
        p.importer(copie, QStringLiteral("envoi.txt"), regroupe ? Reponse::Oui : Reponse::Non);

        QStringList colonnes;
        const QList<QStringList> avant = resumes(chaineSource, colonnes);
        QStringList colonnesApres;
        const QList<QStringList> apres = resumes(copie, colonnesApres);
        QCOMPARE(qint64(ecrites), qint64(avant.size()));
        QCOMPARE(colonnesApres, colonnes);
        QCOMPARE(apres.size(), avant.size());
        const qsizetype idRhs = colonnes.indexOf(QStringLiteral("IdRhs"));
        for (qsizetype i = 0; i < avant.size(); ++i)
            for (qsizetype k = 0; k < colonnes.size(); ++k) {
                if (k == idRhs)
                    continue;
                const QString attendu = normaliser(colonnes[k], avant[i][k], avant[i], colonnes, regroupe);
                const QString obtenu = normaliser(colonnes[k], apres[i][k], apres[i], colonnes, regroupe);
                if (obtenu != attendu)
                    QFAIL(qPrintable(QStringLiteral("%1 %2, %3 : « %4 » au lieu de « %5 »")
                                         .arg(avant[i][colonnes.indexOf(QStringLiteral("IdMvt"))],
                                              avant[i][colonnes.indexOf(QStringLiteral("NumSem"))], colonnes[k],
                                              apres[i][k], avant[i][k])));
            }

        // The grouping results of a regrouped file are the stand-in's: only the ungrouped exports compare then.
        for (int choix = 1; choix <= 5; ++choix)
            for (const int g : {0, 1}) {
                if (regroupe && g == 0)
                    continue;
                const QString nom = QStringLiteral("choix%1_%2").arg(choix).arg(g);
                Groupage::Interlocuteur i;
                qint32 n1 = 0;
                qint32 n2 = 0;
                ExportRHS::NonExportes laisses;
                {
                    Class1 service(i);
                    service.ConnAdo(chaineSource);
                    service.Exporter(nom + QStringLiteral("_source.txt"), p.racine(), n1, {}, {}, choix, g, laisses);
                }
                {
                    Class1 service(i);
                    service.ConnAdo(copie);
                    service.Exporter(nom + QStringLiteral("_copie.txt"), p.racine(), n2, {}, {}, choix, g, laisses);
                }
                QCOMPARE(n2, n1);
                // Two movements of one stay and unit may share a week: the order of those lines is the engine's.
                const auto lignes = [&](const char* cote) {
                    QList<QByteArray> l = OutilsTest::lireOctets(p.chemin(nom + QLatin1String(cote))).split('\n');
                    std::sort(l.begin(), l.end());
                    return l;
                };
                QCOMPARE(lignes("_copie.txt"), lignes("_source.txt"));
            }
    }
};

QTEST_GUILESS_MAIN(TestAllerRetourRHS)
#include "tst_AllerRetourRHS.moc"
