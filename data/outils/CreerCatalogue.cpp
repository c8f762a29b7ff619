// Builds the demonstration code catalogue of the program folder from the readable sources of
// data/catalogue, and writes the catalogue update files from the same sources so that the first start
// of the program runs its update on them.
//
// creer_catalogue <sources folder> <catalogue file> [<folder of the update files>]

#include "Ansi.h"
#include "Base.h"
#include "BaseCatalogue.h"
#include "ChampsSepares.h"
#include "MiseAjour.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

namespace {

// One catalogue table to fill: the source file's name, its parameterised INSERT, how many fields
// of each record are bound, and which of those positions are bound as integers.
struct Source
{
    const char* fichier;
    const char* insertion;
    int colonnes;
    QList<int> entiers;
};

// Loaded in this order inside one transaction; ccam binds Phase as an integer, and ccam0b binds
// both Phase and Activite.
const QList<Source> kSources = {
    {"cim.txt", "INSERT INTO CIM (Code, LibCourt, LibLong, P, M, E, D) VALUES (?, ?, ?, ?, ?, ?, ?)", 7, {}},
    {"actem.txt", "INSERT INTO ACTEM (Code, Libelle) VALUES (?, ?)", 2, {}},
    {"ccam.txt", "INSERT INTO CCAM (Code, Phase, LibCourt, LibLong) VALUES (?, ?, ?, ?)", 4, {1}},
    {"ccam0b.txt", "INSERT INTO CCAM0b (Code, Phase, Activite, LibCourt, LibLong) VALUES (?, ?, ?, ?, ?)", 5, {1, 2}},
    {"cmc.txt", "INSERT INTO CMC (Code, Libelle) VALUES (?, ?)", 2, {}},
    {"ghj.txt", "INSERT INTO GHJ (Code, Libelle) VALUES (?, ?)", 2, {}},
    {"erreurs_kz.txt", "INSERT INTO ERREURS_KZ (Code, Libelle) VALUES (?, ?)", 2, {}},
    {"recod.txt", "INSERT INTO Recod (Champ1, Champ2) VALUES (?, ?)", 2, {}},
};

// Reads a whole file, throwing an Erreur when it cannot be opened or is not valid UTF-8.
QString lireUtf8(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Impossible de lire %1").arg(chemin));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texte = utf8(f.readAll());
    if (utf8.hasError())
        throw Erreur(QStringLiteral("%1 n'est pas en UTF-8").arg(chemin));
    return texte;
}

void charger(const Base::Connexion& c, const QString& dossier, const Source& s)
{
    const QString nom = QString::fromLatin1(s.fichier);
    const auto enregistrements = ChampsSepares::lireEnregistrements(lireUtf8(dossier + QLatin1Char('/') + nom), nom);
    Base::Requete q(c, QString::fromLatin1(s.insertion));
    for (const QStringList& e : enregistrements) {
        for (int i = 0; i < s.colonnes; ++i) {
            // A record shorter than the table gets empty values for its missing fields, which are
            // then bound as NULL.
            QString v = i < e.size() ? e.at(i) : QString();
            // Only the code column is rewritten by BaseCatalogue::codeCompare before it is stored.
            if (i == 0)
                v = BaseCatalogue::codeCompare(v);
            if (v.isEmpty())
                q.lier(i, QVariant(QMetaType::fromType<QString>()));
            else if (s.entiers.contains(i))
                q.lier(i, v.trimmed().toInt());
            else
                q.lier(i, v);
        }
        q.executer();
    }
}

void ecrireMiseAJour(const QString& source, const QString& cible)
{
    // The UTF-8 source is cut into lines and rewritten through Ansi's Windows-1252 writer; a
    // failed write becomes an Erreur.
    if (!Ansi::ecrireLignes(cible, Ansi::decouperLignes(lireUtf8(source))))
        throw Erreur(QStringLiteral("Impossible d'écrire %1").arg(cible));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: creer_catalogue <sources> <catalogue> [<dossier des mises à jour>]\n");
        return 2;
    }
    const QString sources = args.at(1);
    const QString cible = QFileInfo(args.at(2)).absoluteFilePath();
    // The catalogue is built under a second name and replaces the old one only after every table
    // has loaded and been committed.
    const QString provisoire = cible + QStringLiteral(".nouveau");
    try {
        // A leftover from an earlier failed run is removed so that creation starts from no file.
        QFile::remove(provisoire);
        BaseCatalogue::creer(provisoire);
        {
            const Base::Connexion c(provisoire);
            Base::Transaction t(c);
            for (const Source& s : kSources)
                charger(c, sources, s);
            t.valider();
        }
        // The old catalogue goes together with its -wal and -shm side files, so no stale journal
        // is left paired with the new file.
        for (const QString& suffixe : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(cible + suffixe);
        if (!QFile::rename(provisoire, cible))
            throw Erreur(QStringLiteral("Impossible de renommer %1 en %2").arg(provisoire, cible));
        // The update files are optional and are written only after the catalogue is in place; if
        // writing them fails, the new catalogue stays and the exit code is still 1.
        if (args.size() > 3) {
            const QDir dossier(args.at(3));
            ecrireMiseAJour(sources + QStringLiteral("/ccam0b.txt"), dossier.filePath(MiseAjour::kFichierActes));
            ecrireMiseAJour(sources + QStringLiteral("/cim.txt"), dossier.filePath(MiseAjour::kFichierDiagnostics));
        }
    } catch (const Erreur& e) {
        // The partial catalogue is deleted on any Erreur; the existing one is left as it was only
        // when the failure came before its removal.
        QFile::remove(provisoire);
        std::fprintf(stderr, "creer_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
