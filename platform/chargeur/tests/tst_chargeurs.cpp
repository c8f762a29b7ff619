#include "DossierProgramme.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "LignesBase.h"

#include <QProcess>
#include <QtTest>

namespace {

QString patient(const QString& nom, const QString& id, const QString& dateN, const QString& sexe)
{
    FichierPatients::Valeurs v;
    v[FichierPatients::Nom] = nom;
    v[FichierPatients::Prenom] = QStringLiteral("Éloi");
    v[FichierPatients::IdPat] = id;
    v[FichierPatients::DateN] = dateN;
    v[FichierPatients::Sexe] = sexe;
    v[FichierPatients::CodeGeo] = QStringLiteral("75001");
    v[FichierPatients::Archiver] = QStringLiteral("0");
    return FichierPatients::ecrire(v);
}

QString sejour(const QString& numero, const QString& id, const QString& numAdmin)
{
    return FichierCorrespondance::ecrire({numero, id, numAdmin});
}

} // namespace

// The stand-in loaders as the merge runs them: copied into a program folder beside its Vantor.ini, standard
// input closed.
class TestChargeurs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    struct Run
    {
        int code;
        QString sortie;
    };
    Run lancer(const QString& chargeur, const QString& donnees) const
    {
        const QString exe = m_p->chemin(chargeur);
        if (!QFile::exists(exe))
            [&] { QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/") + chargeur, exe)); }();
        const QString sortie = m_p->chemin(QStringLiteral("Fusion.$$$"));
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exe, {donnees, sortie, QStringLiteral("3")});
        [&] { QVERIFY(p.waitForFinished(30000)); }();
        QFile f(sortie);
        if (!f.open(QIODevice::ReadOnly))
            return {p.exitCode(), QStringLiteral("<absent>")};
        const QByteArray octets = f.readAll();
        [&] { QVERIFY2(octets.endsWith("\r\n"), octets.constData()); }();
        return {p.exitCode(), QString::fromLatin1(octets)};
    }
    QString donnees(const QStringList& lignes, const char* fin = "\r\n") const
    {
        const QString chemin = m_p->chemin(QStringLiteral("données.txt"));
        QFile f(chemin);
        [&] { QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); }();
        for (const QString& l : lignes)
            f.write(l.toLatin1() + fin);
        return chemin;
    }
    QStringList lignes(const QString& requete) const { return OutilsTest::lignes(*m_p->cx, requete); }

private Q_SLOTS:
    void init()
    {
        m_p = std::make_unique<DossierProgramme>();
        m_p->creerBase();
        m_p->ouvrirBase();
    }
    void cleanup() { m_p.reset(); }

    void patients_inseres_une_fois()
    {
        const QString bon1 =
            patient(QStringLiteral("  DURAND"), QStringLiteral("P1"), QStringLiteral("01021950"), QStringLiteral("1"));
        const QString bon2 =
            patient(QStringLiteral("MARTIN"), QStringLiteral("P2"), QStringLiteral("00000000"), QStringLiteral("2"));
        const QString date =
            patient(QStringLiteral("X"), QStringLiteral("P3"), QStringLiteral("31021950"), QStringLiteral("1"));
        // A lone CR ends a line as well.
        const QString f = donnees({bon1, QStringLiteral("court"), bon2, date}, "\r");
        const Run r = lancer(QStringLiteral("morpel.exe"), f);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.sortie, QStringLiteral("Fichier 3 : %1\r\ncourt --> Longueur de ligne incorrecte\r\n%2 --> Format "
                                          "Date Naissance incorrecte\r\nTotal_Ecrite=2\r\nTotal_Erreur=2\r\n")
                               .arg(f, date));
        const QString requete = QStringLiteral("SELECT Nom || '|' || IdPat || '|' || Sexe FROM PATIENT ORDER BY Nom");
        const QStringList attendu{QStringLiteral("DURAND|P1                  |1"),
                                  QStringLiteral("MARTIN|P2                  |2")};
        QCOMPARE(lignes(requete), attendu);

        const Run second = lancer(QStringLiteral("morpel.exe"), f);
        QCOMPARE(second.code, 0);
        QVERIFY(second.sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\nTotal_Erreur=4\r\n")));
        QCOMPARE(lignes(requete), attendu);
    }

    void sejours_inseres_une_fois()
    {
        const QString f = donnees({sejour(QStringLiteral("12"), QStringLiteral("P1"), QStringLiteral("A1")),
                                   sejour(QStringLiteral("13"), QStringLiteral("P1"), QStringLiteral("DOUBLE")),
                                   sejour(QStringLiteral("14"), QStringLiteral("P2"), QStringLiteral("DOUBLE"))});
        const Run r = lancer(QStringLiteral("morsev.exe"), f);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.sortie.endsWith(QStringLiteral("Total_Ecrite=1\r\nTotal_Erreur=2\r\n")), qPrintable(r.sortie));
        const QString requete =
            QStringLiteral("SELECT IdSejour || '|' || NumAdmin || '|' || NumAdminSejour FROM SEJOUR ORDER BY IdSejour");
        const QStringList attendu{QStringLiteral("     12|P1                  |                  A1")};
        QCOMPARE(lignes(requete), attendu);
        QVERIFY(lancer(QStringLiteral("morsev.exe"), f)
                    .sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\n"
                                                    "Total_Erreur=3\r\n")));
        QCOMPARE(lignes(requete), attendu);
    }

    void echec_ecrit_son_compte_rendu_data()
    {
        QTest::addColumn<QString>("chargeur");
        QTest::addColumn<bool>("baseAbsente");
        QTest::newRow("patients_fichier_illisible") << QStringLiteral("morpel.exe") << false;
        QTest::newRow("sejours_fichier_illisible") << QStringLiteral("morsev.exe") << false;
        QTest::newRow("patients_base_absente") << QStringLiteral("morpel.exe") << true;
        QTest::newRow("sejours_base_absente") << QStringLiteral("morsev.exe") << true;
    }
    void echec_ecrit_son_compte_rendu()
    {
        QFETCH(QString, chargeur);
        QFETCH(bool, baseAbsente);
        const QString absente = m_p->chemin(QStringLiteral("Bd/Absente.mdb"));
        QString f = m_p->chemin(QStringLiteral("absent.txt"));
        if (baseAbsente) {
            m_p->reglage("Base", absente);
            f = donnees(
                {patient(QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("01021950"), QStringLiteral("1"))});
        }
        const Run r = lancer(chargeur, f);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.sortie.contains(QStringLiteral("\r\nErreur : ")), qPrintable(r.sortie));
        QVERIFY(r.sortie.endsWith(QStringLiteral("Total_Ecrite=0\r\nTotal_Erreur=1\r\n")));
        QVERIFY(!QFile::exists(absente));
        QVERIFY(lignes(QStringLiteral("SELECT IdPat FROM PATIENT")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChargeurs)
#include "tst_chargeurs.moc"
