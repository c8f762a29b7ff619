// Writes and reads back N RHS lines (default one million) through the layout tables, and prints the
// lines per second of each direction. Then the line reader of the files taken in from elsewhere on the same L lines
// (default 200,000) ended by CR LF, by LF and by a CR alone, medians of three passes taken in turn, with the ratio of
// each to CR LF (goal: 1.5 or less for any line end). Usage: bench_lignes_rhs [N] [L]
#include "Ansi.h"
#include "Erreur.h"
#include "FormatsRHS.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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

// The lines of the reader's pass: the models' lines, each ended by fin, in a file of the folder.
QString fichierLignes(const QTemporaryDir& dossier, const std::vector<Modele>& m, long long n, const char* nom,
                      QByteArrayView fin)
{
    QFile f(dossier.filePath(QLatin1String(nom)));
    if (!f.open(QIODevice::WriteOnly))
        throw Erreur(QStringLiteral("écriture impossible : %1").arg(f.fileName()));
    QByteArray tout;
    for (long long k = 0; k < n; ++k) {
        const Modele& x = m[static_cast<std::size_t>(k) % m.size()];
        tout += (x.groupee ? ecrireGroupee(x.format, x.valeurs) : ecrire(x.format, x.valeurs)).toLatin1();
        tout += fin;
    }
    if (f.write(tout) != tout.size())
        throw Erreur(QStringLiteral("écriture impossible : %1").arg(f.fileName()));
    return f.fileName();
}

// One pass of the reader over the file: the milliseconds, and the lines and bytes it gave.
double lireFichier(const QString& chemin, long long& lignes, long long& octets)
{
    QElapsedTimer t;
    t.start();
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("lecture impossible : %1").arg(chemin));
    Ansi::LecteurLignes lecteur(f);
    QByteArrayView l;
    lignes = 0;
    octets = 0;
    while (lecteur.suivante(l)) {
        ++lignes;
        octets += l.size();
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

    // The same lines with each line end, read a piece at a time as a file taken in is read.
    const long long nLecteur = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 200000;
    try {
        QTemporaryDir dossier;
        struct Fin
        {
            const char* nom;
            QByteArrayView octets;
            std::vector<double> temps;
            long long lignes = 0;
            long long octetsLus = 0;
            QString chemin;
        };
        Fin fins[] = {{"CR LF", "\r\n", {}, 0, 0, {}}, {"LF", "\n", {}, 0, 0, {}}, {"CR alone", "\r", {}, 0, 0, {}}};
        for (Fin& f : fins)
            f.chemin = fichierLignes(dossier, m, nLecteur, f.nom, f.octets);
        for (int essai = 0; essai < 3; ++essai)
            for (Fin& f : fins)
                f.temps.push_back(lireFichier(f.chemin, f.lignes, f.octetsLus));
        const double reference = mediane(fins[0].temps);
        out << "\nline reader, " << nLecteur << " lines (median of 3):\n";
        for (const Fin& f : fins) {
            if (f.lignes != nLecteur || f.octetsLus != fins[0].octetsLus) {
                out << f.nom << ": " << f.lignes << " lines read instead of " << nLecteur << "\n";
                return 1;
            }
            out << "  " << qSetFieldWidth(9) << f.nom << qSetFieldWidth(0) << "  " << mediane(f.temps)
                << " ms   ratio to CR LF " << mediane(f.temps) / reference << " (goal 1.5 or less)\n";
        }
    } catch (const Erreur& e) {
        out << e.description() << "\n";
        return 1;
    }
    return 0;
}
