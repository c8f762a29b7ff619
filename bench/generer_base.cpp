// Creates a main database filled with synthetic patients:
//   generer_base <fichier> <patients> [graine] [--ancienne] [--rhs <nombre maximal de résumés>]
#include "Base.h"
#include "Erreur.h"
#include "Generateur.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Parses a file path, a patient count and an optional seed, with the flags "--ancienne" and
// "--rhs" taken out first. It creates an empty database in the old or the current layout, fills it
// through Generateur::remplir, and prints the counts and the seconds taken. It returns 2 on bad
// arguments and 1 when creation or filling throws Erreur.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll drops every "--ancienne" wherever it stands, so the remaining positional arguments
    // keep their order.
    const bool ancienne = args.removeAll(QStringLiteral("--ancienne")) > 0;
    Generateur::Options o;
    const qsizetype iRhs = args.indexOf(QStringLiteral("--rhs"));
    bool ok = true;
    // A trailing "--rhs" with no value stays in args and is then read as a count or seed, which
    // fails as "nombre invalide".
    if (iRhs >= 0 && iRhs + 1 < args.size()) {
        o.rhsMax = args.at(iRhs + 1).toLongLong(&ok);
        // Drops the first "--rhs" and its value, so only the file, the patients and the seed
        // remain.
        args.remove(iRhs, 2);
    }
    if (!ok || args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: generer_base <fichier> <patients> [graine] [--ancienne] [--rhs <n>]\n");
        return 2;
    }
    o.patients = args.at(1).toInt(&ok);
    if (ok && args.size() == 3)
        o.graine = args.at(2).toUInt(&ok);
    if (!ok || o.patients < 0) {
        std::fprintf(stderr, "nombre invalide\n");
        return 2;
    }
    try {
        QElapsedTimer chrono;
        // Started before the schema is created, so the printed seconds include creation as well as
        // filling.
        chrono.start();
        if (ancienne)
            Schema::creerAncienneBase(args.at(0));
        else
            Schema::creerBaseCourante(args.at(0));
        const Generateur::Bilan b = Generateur::remplir(Base::chaineConnexion(args.at(0)), o);
        std::printf("%lld patients, %lld séjours, %lld mouvements, %lld résumés en %.2f s\n", b.patients, b.sejours,
                    b.mouvements, b.rhs, chrono.elapsed() / 1000.0);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
