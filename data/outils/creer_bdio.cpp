// Builds the empty main database shipped in the program folder, at the current layout.
#include "Erreur.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: creer_bdio <fichier>\n");
        return 2;
    }
    const QString cible = args.at(1);
    const QString provisoire = cible + QStringLiteral(".tmp");
    QFile::remove(provisoire);
    try {
        Schema::creerBaseCourante(provisoire);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Replaced only once the new file is complete.
    QFile::remove(cible);
    if (!QFile::rename(provisoire, cible)) {
        std::fprintf(stderr, "impossible de placer %s\n", qPrintable(cible));
        QFile::remove(provisoire);
        return 1;
    }
    return 0;
}
