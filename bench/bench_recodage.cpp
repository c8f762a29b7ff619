// Time of the one-off act recoding on a synthetic main database: 100,000 summaries (catalogue 1) and
// 1,000 Recod pairs drawn from the acts they hold.
//
// bench_recodage [summaries] [pairs]

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Generateur.h"
#include "Ini.h"
#include "Recodage.h"
#include "Reglages.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 resumes = args.size() > 1 ? args.at(1).toLongLong() : 100000;
    const int paires = args.size() > 2 ? args.at(2).toInt() : 1000;

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    QDir(dossier.path()).mkpath(QStringLiteral("Bd"));
    const QString cim = dossier.filePath(QStringLiteral("Bd/Cim.mde"));
    const QString base = dossier.filePath(QStringLiteral("Bd/Bdio.mdb"));
    try {
        if (!Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kCim, cim))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        BaseCatalogue::creer(cim);
        Schema::creerBaseCourante(base);
        Generateur::Options options;
        options.patients = static_cast<int>(resumes / 10 + 100);
        options.rhsMax = resumes;
        const Generateur::Bilan bilan = Generateur::remplir(Base::chaineConnexion(base), options);

        // The summaries as an old database holds them, and pairs for acts they really carry.
        QSet<QString> actes;
        {
            const Base::Connexion c(base);
            c.executer(QStringLiteral("UPDATE RHS SET Catalogue = 1 WHERE Catalogue > 0"));
            QSqlQuery q = c.executer(QStringLiteral("SELECT Actes FROM RHS WHERE Catalogue = 1"));
            while (q.next() && actes.size() < paires) {
                const QString a = q.value(0).toString();
                for (qsizetype i = 0; i + 8 <= a.size() && actes.size() < paires; i += 8)
                    actes.insert(a.mid(i, 8));
            }
        }
        {
            const Base::Connexion c(cim);
            Base::Transaction t(c);
            int n = 0;
            for (const QString& a : actes)
                c.executer(QStringLiteral("INSERT INTO Recod (Champ1, Champ2) VALUES (?, ?)"),
                           {a, QStringLiteral("NV%1").arg(++n, 5, 10, QLatin1Char('0')) + a.right(1)});
            for (; n < paires; ++n)
                c.executer(QStringLiteral("INSERT INTO Recod (Champ1, Champ2) VALUES (?, ?)"),
                           {QStringLiteral("ZZ%1").arg(n, 5, 10, QLatin1Char('0')) + QLatin1Char('0'),
                            QStringLiteral("YY%1").arg(n, 5, 10, QLatin1Char('0')) + QLatin1Char('0')});
            t.valider();
        }

        QElapsedTimer chrono;
        chrono.start();
        Module1::RecoderActesRHS(Base::chaineConnexion(base));
        const qint64 ms = chrono.elapsed();

        const Base::Connexion c(base);
        const int recodes = c.valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE Actes LIKE '%NV%'")).toInt();
        std::printf("%lld résumés, %d paires (%lld actes distincts recodables), %d résumés recodés : %lld ms\n",
                    static_cast<long long>(bilan.rhs), paires, static_cast<long long>(actes.size()), recodes,
                    static_cast<long long>(ms));
    } catch (const Erreur& e) {
        std::fprintf(stderr, "bench_recodage: %s\n", e.what());
        return 1;
    }
    return 0;
}
