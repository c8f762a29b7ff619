// Writes and reads back N RHS lines (default one million) through the layout tables, and prints the
// lines per second of each direction. Usage: bench_lignes_rhs [N]
#include "Erreur.h"
#include "FormatsRHS.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace FormatsRHS;

namespace {

struct Modele
{
    Format format;
    bool groupee;
    Valeurs valeurs;
};

// Deterministic pseudo-random digits and letters A to L, each value within its field's width.
std::vector<Modele> modeles(int nombre)
{
    std::uint32_t graine = 12345;
    auto suivant = [&graine](std::uint32_t borne) {
        graine = graine * 1664525u + 1013904223u;
        return (graine >> 8) % borne;
    };
    std::vector<Modele> m;
    for (int k = 0; k < nombre; ++k) {
        const auto f = static_cast<Format>(suivant(4));
        const Disposition& d = disposition(f);
        const int nbActes = static_cast<int>(suivant(kMaxActes + 1));
        Modele x{f, suivant(2) == 0, {}};
        for (const Definition& def : d.champs) {
            const int largeur = 1 + static_cast<int>(suivant(static_cast<std::uint32_t>(def.largeur)));
            QString s;
            // No "M": the grouped-line test looks for the first "M0" or "M1" of the line.
            for (int i = 0; i < largeur; ++i)
                s += QChar(u'0' + suivant(29));
            x.valeurs[def.champ] = s;
        }
        x.valeurs[NbActes] = QString::number(nbActes).rightJustified(2, u'0');
        for (int i = nbActes; i < kMaxActes; ++i)
            x.valeurs[Acte1 + i].clear();
        for (const Definition& def : entete())
            x.valeurs[def.champ] = QString(def.largeur, u'0');
        m.push_back(std::move(x));
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    // A few hundred distinct lines, whose values stay in the cache as a caller's values would.
    const std::vector<Modele> m = modeles(256);
    QTextStream out(stdout);

    // Lines go by batches, as a file is processed, so the figure is not that of a gigabyte of memory.
    constexpr std::size_t kLot = 4096;
    std::vector<QString> lignes(kLot);
    QElapsedTimer t;
    qint64 ecritureNs = 0;
    qint64 lectureNs = 0;
    long long octets = 0;
    std::uint64_t somme = 0;
    for (long long debut = 0; debut < n; debut += static_cast<long long>(kLot)) {
        const std::size_t taille = static_cast<std::size_t>(std::min<long long>(kLot, n - debut));
        t.start();
        for (std::size_t k = 0; k < taille; ++k) {
            const Modele& x = m[(static_cast<std::size_t>(debut) + k) % m.size()];
            lignes[k] = x.groupee ? ecrireGroupee(x.format, x.valeurs) : ecrire(x.format, x.valeurs);
        }
        ecritureNs += t.nsecsElapsed();

        // Reading touches every field through the table and checks the act count came back.
        t.start();
        for (std::size_t k = 0; k < taille; ++k) {
            const Modele& x = m[(static_cast<std::size_t>(debut) + k) % m.size()];
            const std::optional<LigneLue> l = lire(lignes[k]);
            if (!l || l->champ(NbActes) != x.valeurs[NbActes]) {
                out << "ligne " << debut + static_cast<long long>(k) << " illisible\n";
                return 1;
            }
            for (int c = 0; c < NbChamps; ++c) {
                const QStringView v = l->champ(static_cast<Champ>(c));
                somme += static_cast<std::uint64_t>(v.size()) + (v.isEmpty() ? 0 : v.front().unicode());
            }
        }
        lectureNs += t.nsecsElapsed();
        for (std::size_t k = 0; k < taille; ++k)
            octets += lignes[k].size();
    }
    const double ecriture = static_cast<double>(ecritureNs) / 1e9;
    const double lecture = static_cast<double>(lectureNs) / 1e9;

    out << n << " lignes, " << octets / n << " caractères en moyenne (contrôle " << somme << ")\n";
    out << "écriture : " << qRound64(static_cast<double>(n) / ecriture) << " lignes/s (" << ecriture << " s)\n";
    out << "lecture  : " << qRound64(static_cast<double>(n) / lecture) << " lignes/s (" << lecture << " s)\n";
    out << "les deux : " << qRound64(static_cast<double>(n) / (ecriture + lecture)) << " lignes/s\n";
    return 0;
}
