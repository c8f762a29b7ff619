#include "LignesTest.h"

#include "Class1.h"
#include "DisquePlein.h"
#include "LimiteTaille.h"

#include <QTest>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace LignesTest;
using FormatsRHS::Format;
using Reponse = Groupage::Interlocuteur::Reponse;

namespace {

enum class Cas { Verrouillee, LimiteDeTaille, DisquePlein };

// The program folder with stay 12 of patient P001 (administrative number ADM12) stored, and the user's file of one
// new week of it in the folder "envoi", grouped.
struct Import : Programme
{
    Import()
    {
        patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                QStringLiteral("75001"), 0);
        sejourDe(QStringLiteral("P001"), 12, 1, QStringLiteral("ADM12"));
        QDir().mkpath(envoi());
        [this] {
            QVERIFY(Ansi::ecrireLignes(envoi() + QStringLiteral("/rhs.txt"), {groupee(Format::M04, "032008")}));
        }();
    }

    [[nodiscard]] QString envoi() const { return chemin(QStringLiteral("envoi")); }

    // The import from the main menu, on the database of that path, the grouping kept: what the user was told.
    QStringList importer(const QString& nom, const QString& dossier, const QString& chemin)
    {
        i.reponses = {Reponse::Non};
        Class1 service(i);
        service.ConnAdo(Base::chaineConnexion(chemin));
        service.Importer(nom, dossier, i);
        return i.textes();
    }

    InterlocuteurTest i;
};

} // namespace

Q_DECLARE_METATYPE(Cas)

class TestEchecsImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A storing that the database or the disk refuses is told in the sentences of the entry form's save, never in
    // the engine's English alone; nothing is stored. A full disk is told as such, though the engine calls it an
    // I/O error.
    void causes_data()
    {
        QTest::addColumn<Cas>("cas");
        QTest::addColumn<QString>("cause");
        QTest::newRow("base_verrouillee")
            << Cas::Verrouillee << "La base est utilisée par un autre programme ; réessayez.";
        QTest::newRow("limite_de_taille")
            << Cas::LimiteDeTaille << "Fichier trop volumineux pour le disque ou pour la limite fixée.";
        QTest::newRow("disque_plein") << Cas::DisquePlein << "Plus de place sur le disque.";
    }
    void causes()
    {
        QFETCH(Cas, cas);
        QFETCH(QString, cause);
        Import p;
        QString base = p.base;
        std::unique_ptr<Base::Connexion> autre;
        std::unique_ptr<DisquePlein> disque;
        switch (cas) {
        case Cas::Verrouillee:
            autre = std::make_unique<Base::Connexion>(p.base);
            autre->executer(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case Cas::LimiteDeTaille:
            break;
        case Cas::DisquePlein:
            // The database alone on the full disk: the work files have room.
            disque = std::make_unique<DisquePlein>(p.chemin(QStringLiteral("plein")));
            if (!disque->disponible())
                QSKIP("No memory file system can be mounted here.");
            base = p.chemin(QStringLiteral("plein/Bdio.mdb"));
            p.cx.reset();
            QVERIFY(QFile::copy(p.base, base));
            QVERIFY(disque->remplir());
            break;
        }
        const QString compte = QStringLiteral("SELECT count(*) FROM RHS");
        const qint64 avant = cas == Cas::DisquePlein ? 0 : p.nombre(compte);

        QStringList vus;
        {
            // The work files fit; the database's journal cannot take one page more.
            std::optional<LimiteTaille> limite;
            if (cas == Cas::LimiteDeTaille)
                QVERIFY(limite.emplace(2048).posee());
            vus = p.importer(QStringLiteral("rhs.txt"), p.envoi(), base);
        }
        autre.reset();

        QVERIFY(!vus.isEmpty());
        const QString dernier = vus.last();
        QVERIFY2(dernier.startsWith(QStringLiteral("Importation annulée.\r\n\r\n")), qPrintable(dernier));
        QVERIFY2(dernier.contains(cause), qPrintable(dernier));
        if (cas != Cas::DisquePlein)
            QCOMPARE(p.nombre(compte), avant);
    }

    // The database itself chosen as the file to import, by its name or another one of the same file: refused as
    // every reader of the user's files refuses it, before any question; nothing is read nor stored.
    void baseChoisie_data()
    {
        QTest::addColumn<bool>("secondNom");
        QTest::newRow("nom_de_la_base") << false;
        QTest::newRow("second_nom") << true;
    }
    void baseChoisie()
    {
        QFETCH(bool, secondNom);
        Import p;
        QString choisi = p.base;
        if (secondNom) {
            choisi = p.envoi() + QStringLiteral("/rhs.grp");
            QCOMPARE(::link(QFile::encodeName(p.base).constData(), QFile::encodeName(choisi).constData()), 0);
        }
        const QFileInfo info(choisi);
        const qint64 avant = p.nombre(QStringLiteral("SELECT count(*) FROM RHS"));
        p.cx.reset();
        const QStringList vus = p.importer(info.fileName(), info.absolutePath(), p.base);
        QCOMPARE(vus, QStringList{QStringLiteral("Importation annulée.\r\n\r\nLe fichier %1 est la base de données "
                                                 "ouverte par le logiciel : choisissez un autre fichier.")
                                      .arg(choisi)});
        QVERIFY(p.i.questions.empty());
        QVERIFY(!QFileInfo::exists(p.temp() + QStringLiteral("/$Rhs.grp")));
        p.ouvrirBase();
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), avant);
    }
};

QTEST_GUILESS_MAIN(TestEchecsImport)
#include "tst_EchecsImport.moc"
