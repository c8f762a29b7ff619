// Start-up upgrades of an oldest-layout main database of N weekly summaries (default 100,000):
//   bench_miseaniveau [résumés] [graine]
// Prints the generator's time, then each step of a first start and of the next one.
#include "Base.h"
#include "Erreur.h"
#include "Generateur.h"
#include "Mesures.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double mesurer(const char* etape, const std::function<void()>& f)
{
    QElapsedTimer chrono;
    chrono.start();
    f();
    const double s = chrono.nsecsElapsed() / 1e9;
    std::printf("  %-28s %8.3f s\n", etape, s);
    return s;
}

double demarrer(const QString& chemin)
{
    const QString chaine = Base::chaineConnexion(chemin);
    double total = 0;
    total += mesurer("AjouterChampsOpt", [&] { Module1::AjouterChampsOpt(chaine); });
    total += mesurer("AjouterChampsRHS", [&] {
        if (Module1::NombreChamps(QStringLiteral("RHS"), chemin) == 33)
            Module1::AjouterChampsRHS(QStringLiteral("RHS"), chaine);
    });
    total +=
        mesurer("AjouterNumAdminSejour", [&] { Module1::AjouterNumAdminSejour(QStringLiteral("SEJOUR"), chaine); });
    total += mesurer("CompleterChampsRHS", [&] { Module1::CompleterChampsRHS(chaine); });
    total += mesurer("CopierTypeActivRHS", [&] { Module1::CopierTypeActivRHS(chaine); });
    total += mesurer("RemplirNumAdminSejour", [&] { Module1::RemplirNumAdminSejour(chaine); });
    std::printf("  %-28s %8.3f s\n", "total", total);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Resumes);
    QTemporaryDir dossier;
    const QString chemin = dossier.path() + QStringLiteral("/Bdio.mdb");
    try {
        QElapsedTimer chrono;
        chrono.start();
        Schema::creerAncienneBase(chemin);
        const Generateur::Bilan b = Generateur::remplir(Base::chaineConnexion(chemin), o);
        std::printf("Générateur : %lld patients, %lld séjours, %lld mouvements, %lld résumés en %.2f s\n", b.patients,
                    b.sejours, b.mouvements, b.rhs, chrono.elapsed() / 1000.0);

        std::printf("Premier démarrage (ancienne disposition) :\n");
        demarrer(chemin);
        Base::Connexion c(chemin);
        const qlonglong restants =
            c.valeur(QStringLiteral("SELECT (SELECT count(*) FROM RHS WHERE Diag20 IS NULL OR ZoneReservee IS NULL) + "
                                    "(SELECT count(*) FROM SEJOUR WHERE NumAdminSejour IS NULL) + "
                                    "(SELECT count(*) FROM RHS AS R JOIN SEJOUR AS S ON S.IdSejour = "
                                    "substr(R.IdMvt, 1, 7) WHERE R.TypeActiv IS NOT S.TypeActiv)"))
                .toLongLong();
        if (restants != 0) {
            std::fprintf(stderr, "mise à niveau incomplète : %lld lignes\n", restants);
            return 1;
        }
        std::printf("Démarrage suivant :\n");
        demarrer(chemin);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
