/*
 * Tests Generateur::remplir on 60-patient databases. The same seed must give identical content and
 * another seed different content. Keys, field widths and links between tables must be coherent,
 * and each summary week must fall inside its movement. In the old layout, rhsMax must cap the
 * number of summaries. Every test builds its database through generer in one shared temporary
 * folder.
 */
#include "Base.h"
#include "Generateur.h"
#include "Schema.h"

#include <QDate>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Flattens every row of the six tables in rowid order, with each field followed by '|' and each
// row by a newline, so that two databases compare as one string, including their insertion order.
QString contenu(const QString& chemin)
{
    Base::Connexion c(chemin);
    QString t;
    for (const char* table : {"PATIENT", "SEJOUR", "MVT", "RHS", "ETABLISSEMENT", "UM"}) {
        QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                t += q.value(i).toString() + QLatin1Char('|');
            t += QLatin1Char('\n');
        }
    }
    return t;
}

} // namespace

class TestGenerateur : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The file name must differ between calls, since m_dir is shared by the whole class; an rhsMax
    // of -1 is passed through unchanged to the options.
    QString generer(const QString& nom, quint32 graine, bool ancienne = false, qint64 rhsMax = -1)
    {
        const QString chemin = m_dir.path() + "/" + nom;
        ancienne ? Schema::creerAncienneBase(chemin) : Schema::creerBaseCourante(chemin);
        Generateur::Options o;
        o.patients = 60;
        o.graine = graine;
        o.rhsMax = rhsMax;
        Generateur::remplir(Base::chaineConnexion(chemin), o);
        return chemin;
    }

private Q_SLOTS:
    void memeGraineMemeContenu()
    {
        const QString a = contenu(generer("a.mdb", 7));
        QCOMPARE(contenu(generer("b.mdb", 7)), a);
        QVERIFY(contenu(generer("c.mdb", 8)) != a);
    }

    void clesEtLargeurs()
    {
        Base::Connexion c(generer("d.mdb", 3));
        const QList<QPair<QString, int>> incoherences = {
            {"SELECT count(*) FROM PATIENT WHERE length(IdPat) <> 20 OR length(DateN) <> 8 OR Sexe NOT IN (1, 2) "
             "OR length(CodeGeo) <> 5",
             0},
            {"SELECT count(*) FROM SEJOUR WHERE length(IdSejour) <> 7 OR length(NumAdminSejour) <> 20 "
             "OR NumAdmin NOT IN (SELECT IdPat FROM PATIENT) OR TypeActiv NOT BETWEEN 1 AND 8",
             0},
            {"SELECT count(*) FROM MVT AS M WHERE length(IdMvt) <> 31 "
             "OR IdMvt <> IdSejour || Um || DateEnt || ModeEnt || Provenance || DateSor || ModeSor || Destination "
             "OR IdSejour NOT IN (SELECT IdSejour FROM SEJOUR) OR Um NOT IN (SELECT Um FROM UM)",
             0},
            // Only the types 1 and 5 carry the movement fields; the others hold the blanks of their lines.
            {"SELECT count(*) FROM MVT AS M JOIN SEJOUR AS S USING (IdSejour) WHERE "
             "(S.TypeActiv IN (1, 5)) = (substr(M.IdMvt, 12) = '                    ')",
             0},
            {"SELECT count(*) FROM RHS AS R WHERE IdMvt NOT IN (SELECT IdMvt FROM MVT) OR length(NumSem) <> 6 "
             "OR length(Jours) <> 7 OR Jours NOT LIKE '%1%' OR length(Diag20) <> 8 OR TypeActiv IS NOT "
             "(SELECT S.TypeActiv FROM SEJOUR AS S WHERE S.IdSejour = substr(R.IdMvt, 1, 7))",
             0},
            {"SELECT count(*) FROM ETABLISSEMENT", 1},
        };
        // Each query counts the rows that break a rule: zero is expected, except exactly one
        // establishment. A failure prints its SQL.
        for (const auto& [sql, attendu] : incoherences)
            QVERIFY2(c.valeur(sql).toInt() == attendu, qPrintable(sql));
        // With 60 patients, more than 60 summaries means more than one per patient on average.
        QVERIFY(c.valeur("SELECT count(*) FROM RHS").toInt() > 60);

        // Every week is the ISO week of a Monday inside its movement (the movements that carry their dates).
        QSqlQuery q = c.executer("SELECT R.NumSem, M.DateEnt, M.DateSor FROM RHS AS R JOIN MVT AS M USING (IdMvt) "
                                 "JOIN SEJOUR AS S USING (IdSejour) WHERE S.TypeActiv IN (1, 5)");
        while (q.next()) {
            const QString sem = q.value(0).toString();
            const QDate entree = QDate::fromString(q.value(1).toString(), "ddMMyyyy");
            const QDate sortie = QDate::fromString(q.value(2).toString(), "ddMMyyyy");
            QVERIFY(entree.isValid() && sortie.isValid() && entree <= sortie);
            int anEntree = 0;
            int anSortie = 0;
            // weekNumber gives the ISO week and its ISO year, which near January can differ from
            // the calendar year of the date.
            const int debut = entree.weekNumber(&anEntree);
            const int fin = sortie.weekNumber(&anSortie);
            // NumSem holds the week, then the year: "052024" becomes 2024 * 100 + 5 = 202405, so
            // weeks stay ordered across a change of year.
            const int semaine = sem.right(4).toInt() * 100 + sem.left(2).toInt();
            QVERIFY2(semaine >= anEntree * 100 + debut && semaine <= anSortie * 100 + fin, qPrintable(sem));
        }
    }

    void ancienneDispositionEtLimite()
    {
        Base::Connexion c(generer("e.mdb", 5, true, 50));
        QCOMPARE(c.valeur("SELECT count(*) FROM RHS").toInt(), 50);
        // The old layout of RHS has 33 fields.
        QCOMPARE(Module1::NombreChamps("RHS", c.chemin()), 33);
    }
};

QTEST_GUILESS_MAIN(TestGenerateur)
#include "tst_generateur.moc"
