// The stand-in grouping program's line check: any line gets its findings, and a line it groups is a grouped
// line the RHS reader takes back.
#include "Ansi.h"
#include "Cible.h"
#include "FormatsRHS.h"
#include "Groupeur.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A grouping-function folder holding the tables the build installs.
struct Dossier
{
    QTemporaryDir dossier;
    std::unique_ptr<Telbun::Tables> tables;

    Dossier()
    {
        const QString sources = QStringLiteral(VANTOR_SOURCE_DIR);
        for (const char* f : {"data/catalogue/cmc.txt", "data/catalogue/ghj.txt", "data/catalogue/erreurs_kz.txt",
                              "platform/telbun/categories.txt"}) {
            const QString source = sources + QLatin1Char('/') + QLatin1String(f);
            if (!QFile::copy(source, dossier.filePath(QFileInfo(source).fileName())))
                std::abort();
        }
        QFile f(dossier.filePath(QStringLiteral("fonction.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write("AnneeDebut;AnneeFin;VClassif\n2007;9999;04\n") < 0)
            std::abort();
        f.close();
        tables = std::make_unique<Telbun::Tables>(dossier.path());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static Dossier d;
    const QString ligne = Ansi::decoder(Cible::octets(donnees, taille));
    const Telbun::Resultat r = Telbun::grouper({ligne}, *d.tables);
    EXIGER(r.compteurs.nbLus == 1);
    EXIGER(r.groupees.size() <= 1);
    for (const QString& groupee : r.groupees) {
        const auto lue = FormatsRHS::lire(groupee);
        EXIGER(lue);
        EXIGER(lue->groupee());
    }
    return 0;
}
