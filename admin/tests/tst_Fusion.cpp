#include "DossierProgramme.h"
#include "FauxGroupeur.h"
#include "Fusion.h"

#include <QtTest>

namespace {

// What a fake loader does on its run.
enum class Conduite { Ecrit, NEcritRien, Bloque };

} // namespace

class TestFusion : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    QString journal() const { return m_p->chemin(QStringLiteral("appels.txt")); }
    QString temp(const QString& nom) const { return QDir(m_p->temp()).filePath(nom); }

    // Installs a fake loader: it logs its arguments, one per line, then a blank line, and writes an output
    // naming itself and its number (CR LF, no final line end: the merge adds none).
    void installer(const QString& nom, Conduite conduite) const
    {
        QByteArray s =
            "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo; } >> '" + journal().toUtf8() + "'\n";
        if (conduite == Conduite::Ecrit)
            s += "printf '" + nom.toUtf8() + " %s\\r\\nTotal_Erreur=0' \"$3\" > \"$2\"\n";
        else if (conduite == Conduite::Bloque)
            s += "exec sleep 30\n";
        QFile f(m_p->chemin(nom));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s);
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }

    static QByteArray contenu(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    static void poser(const QString& chemin, const QByteArray& octets)
    {
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    }

private Q_SLOTS:
    void init()
    {
        Fusion::definirPause(std::chrono::milliseconds(0));
        m_p = std::make_unique<DossierProgramme>();
        QVERIFY(QDir().mkpath(m_p->temp()));
        m_p->reglage("Temp", m_p->temp());
    }
    void cleanup() { m_p.reset(); }

    void chargeurs_dans_l_ordre_et_sorties_ajoutees()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        installer(Fusion::kChargeurSejours, Conduite::Ecrit);
        // A name holding spaces and a quote reaches the loader as one argument.
        const QString p1 = m_p->chemin(QStringLiteral("Patients d'\"ailleurs\" 1.txt"));
        const QString p2 = m_p->chemin(QStringLiteral("p2.txt"));
        const QString s1 = m_p->chemin(QStringLiteral("séjours.txt"));
        poser(temp(Fusion::kFusionPatients), "avant\r\n");
        InterlocuteurTest i;
        Fusion f(i);
        QVERIFY(f.fusionner({p1, p2}, {s1}));
        QVERIFY(i.messages.empty());

        const QString sortie = temp(Fusion::kSortie);
        const QString attendu = QStringList{p1, sortie, QStringLiteral("1"), {}, p2, sortie, QStringLiteral("2"), {},
                                            s1, sortie, QStringLiteral("1"), {}, {}}
                                    .join(QLatin1Char('\n'));
        QCOMPARE(QString::fromUtf8(contenu(journal())), attendu);
        QCOMPARE(contenu(temp(Fusion::kFusionPatients)),
                 QByteArray("avant\r\nmorpel.exe 1\r\nTotal_Erreur=0morpel.exe 2\r\nTotal_Erreur=0"));
        QCOMPARE(contenu(temp(Fusion::kFusionSejours)), QByteArray("morsev.exe 1\r\nTotal_Erreur=0"));
        // The last output stays in place.
        QCOMPARE(contenu(sortie), QByteArray("morsev.exe 1\r\nTotal_Erreur=0"));

        // A second merge adds to the first.
        QVERIFY(f.fusionner({}, {s1}));
        QCOMPARE(contenu(temp(Fusion::kFusionSejours)), QByteArray("morsev.exe 1\r\nTotal_Erreur=0morsev.exe 1\r\n"
                                                                   "Total_Erreur=0"));
    }

    void listes_vides_rien_ne_part()
    {
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        InterlocuteurTest i;
        QVERIFY(Fusion(i).fusionner({}, {}));
        QVERIFY(!QFile::exists(journal()));
        QVERIFY(!QFile::exists(temp(Fusion::kFusionPatients)));
        QVERIFY(i.messages.empty());
    }

    void echec_arrete_et_retablit_data()
    {
        QTest::addColumn<int>("conduite");
        QTest::addColumn<bool>("installe");
        QTest::newRow("n_ecrit_rien") << int(Conduite::NEcritRien) << true;
        QTest::newRow("delai_depasse") << int(Conduite::Bloque) << true;
        QTest::newRow("chargeur_absent") << int(Conduite::Ecrit) << false;
    }
    void echec_arrete_et_retablit()
    {
        QFETCH(int, conduite);
        QFETCH(bool, installe);
        installer(Fusion::kChargeurPatients, Conduite::Ecrit);
        if (installe)
            installer(Fusion::kChargeurSejours, static_cast<Conduite>(conduite));
        poser(temp(Fusion::kFusionPatients), "fusion d'hier\r\n");
        const QString s1 = m_p->chemin(QStringLiteral("s1.txt"));
        const QString s2 = m_p->chemin(QStringLiteral("s2.txt"));
        InterlocuteurTest i;
        i.attente = std::chrono::milliseconds(300);
        // The patients run leaves its output in place: it must not be appended for the failed stays run.
        QVERIFY(!Fusion(i).fusionner({m_p->chemin(QStringLiteral("p.txt"))}, {s1, s2}));

        QCOMPARE(contenu(temp(Fusion::kFusionPatients)), QByteArray("fusion d'hier\r\n"));
        QVERIFY(!QFile::exists(temp(Fusion::kFusionSejours)));
        // The second stays file is never handed over.
        QVERIFY(!contenu(journal()).contains("s2.txt"));
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY2(i.messages[0].texte.startsWith(
                     QStringLiteral("La fusion a été interrompue : morsev.exe, fichier 1 (%1)\r\n").arg(s1)),
                 qPrintable(i.messages[0].texte));
        QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
        QCOMPARE(i.messages[0].icone, Icone::Exclamation);
        QCOMPARE(i.debuts, i.fins);
    }

    void ajout_cree_la_destination_et_garde_la_source()
    {
        const QString source = temp(QStringLiteral("source"));
        const QString dest = temp(QStringLiteral("dest"));
        const QByteArray octets("\x00\xe9\r\nsans fin\r", 12);
        poser(source, octets);
        Fusion::AjouterAuFichier(source, dest);
        Fusion::AjouterAuFichier(source, dest);
        QCOMPARE(contenu(dest), octets + octets);
        QCOMPARE(contenu(source), octets);
        QVERIFY_THROWS_EXCEPTION(Erreur, Fusion::AjouterAuFichier(temp(QStringLiteral("absente")), dest));
        QCOMPARE(contenu(dest), octets + octets);
    }
};

QTEST_GUILESS_MAIN(TestFusion)
#include "tst_Fusion.moc"
