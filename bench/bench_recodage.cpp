// The one-off act recoding of the summaries (default 100,000, all of catalogue 1 as an old database holds them)
// with 1,000 Recod pairs drawn from the acts they hold, against one plain UPDATE of the same rows, measured in the
// same run on copies of the same file (median of three each):
//
//   bench_recodage [summaries] [pairs] [--base <file>]
//
// With --base, the summaries come from that database (made there when it does not exist, and kept).

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Generateur.h"
#include "Ini.h"
#include "Mesures.h"
#include "Recodage.h"
#include "Reglages.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString fichierBase = Mesures::optionBase(args);
    const Generateur::Options options = Mesures::options(args, Mesures::Compte::Resumes);
    const int paires = args.size() > 2 ? args.at(2).toInt() : 1000;

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    QDir(dossier.path()).mkpath(QStringLiteral("Bd"));
    const QString cim = dossier.filePath(QStringLiteral("Bd/Cim.mde"));
    const QString source = fichierBase.isEmpty() ? dossier.filePath(QStringLiteral("Bd/Source.mdb")) : fichierBase;
    const QString prete = dossier.filePath(QStringLiteral("Bd/Prete.mdb"));
    const QString base = dossier.filePath(QStringLiteral("Bd/Bdio.mdb"));
    const QString reference = dossier.filePath(QStringLiteral("Bd/Reference.mdb"));
    try {
        if (!Module6::EcrireIni(Environnement::fichierIni(), Reglages::Section::kFichiers, Reglages::Cle::kCim, cim))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(Environnement::fichierIni()));
        BaseCatalogue::creer(cim);
        if (!QFileInfo::exists(source))
            (void)Mesures::generer(source, options);
        Mesures::copierFichier(source, prete);

        // The summaries as an old database holds them, and pairs for acts they really carry.
        QSet<QString> actes;
        qint64 resumes = 0;
        qint64 lignes = 0;
        {
            const Base::Connexion c(prete);
            resumes = c.valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();
            lignes = c.executer(QStringLiteral("UPDATE RHS SET Catalogue = 1 WHERE Catalogue > 0")).numRowsAffected();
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

        // Turn about, each on its own copy of the same file.
        std::vector<double> recodages;
        std::vector<double> references;
        int recodes = 0;
        for (int k = 0; k < 3; ++k) {
            Mesures::copierFichier(prete, base);
            recodages.push_back(Mesures::mesurer([&] { Module1::RecoderActesRHS(Base::chaineConnexion(base)); }));
            recodes = Base::Connexion(base)
                          .valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE Actes LIKE '%NV%'"))
                          .toInt();
            Mesures::copierFichier(prete, reference);
            references.push_back(Mesures::mesurer([&] {
                const Base::Connexion c(reference);
                Base::Transaction t(c);
                c.executer(QStringLiteral("UPDATE RHS SET Actes = Actes, Catalogue = 2 WHERE Catalogue > 0"));
                t.valider();
            }));
        }
        const double recodage = Mesures::mediane(recodages);
        const double plain = Mesures::mediane(references);
        std::printf("%lld résumés, %lld de catalogue 1, %d paires (%lld actes distincts recodables), %d résumés "
                    "recodés (médianes de 3)\n",
                    static_cast<long long>(resumes), static_cast<long long>(lignes), paires,
                    static_cast<long long>(actes.size()), recodes);
        std::printf("  recodage                            %10.1f ms\n", recodage);
        std::printf("  référence : un UPDATE de ces lignes %10.1f ms\n", plain);
        std::printf("  rapport                             %10.2f (objectif <= 2)\n", recodage / plain);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "bench_recodage: %s\n", e.what());
        return 1;
    }
    return 0;
}
