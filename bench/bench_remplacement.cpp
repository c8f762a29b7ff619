// What the checked writer's safety costs: the register of work names on every replaced file, the digests of a set's
// files, and the recovery that knows them again by reading them.
//   bench_remplacement [small files] [megabytes per file of the set]      (200 and 26 by default)
// 1. Small files (1 KB, as a settings file or the grouping program's Quorl.ini) replaced one after another through
//    FichierRemplace::remplacer, against the same bytes written beside the target, synced and renamed over it with
//    its folder synced (the reference).
// 2. A set of three files (the size of a period export of 100,000 summaries) placed through LotFichiers, its journal
//    holding the digests of the older and the new files, against the same three files each replaced alone.
// 3. That set stopped halfway, put back by the next reprendre(), against a plain read of the files of its folder.
// Medians of five runs, each step in turn with its reference.
#include "Environnement.h"
#include "FichierRemplace.h"
#include "LotFichiers.h"
#include "Mesures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kFois = 5;
const QStringList kNoms = {QStringLiteral("Periode.txt"), QStringLiteral("Periode_HospPmsi.txt"),
                           QStringLiteral("Periode_PatSej.txt")};

struct Arret
{
};

// Written beside the target, synced, renamed over it, the folder synced: what any careful writer does.
void remplacerSimplement(const QString& cible, const QByteArray& octets)
{
    const QByteArray c = QFile::encodeName(cible);
    const QByteArray provisoire = c + ".tmp";
    const int fd = ::open(provisoire.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, octets.constData(), static_cast<size_t>(octets.size())) != octets.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(provisoire.constData(), c.constData()) != 0)
        qFatal("écriture simple impossible : %s", c.constData());
    const int d = ::open(QFile::encodeName(QFileInfo(cible).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(d);
    ::close(d);
}

// Lines of an RHS file, to the size asked.
QByteArray contenu(qsizetype taille, char graine)
{
    QByteArray ligne(140, graine);
    ligne += "\r\n";
    QByteArray octets;
    octets.reserve(taille + ligne.size());
    for (int i = 0; octets.size() < taille; ++i) {
        ligne[i % 140] = static_cast<char>('0' + i % 10);
        octets += ligne;
    }
    return octets;
}

// The medians of the step and of its reference, run in turn (a machine others load changes between runs); avant
// runs untimed before each.
std::pair<double, double> enAlternance(const std::function<void()>& avant, const std::function<void()>& etape,
                                       const std::function<void()>& reference)
{
    std::vector<double> e;
    std::vector<double> r;
    for (int i = 0; i < kFois; ++i) {
        if (avant)
            avant();
        r.push_back(Mesures::mesurer(reference));
        if (avant)
            avant();
        e.push_back(Mesures::mesurer(etape));
    }
    return {Mesures::mediane(e), Mesures::mediane(r)};
}

void placer(const QString& dossier, const QString& journaux, const QByteArray& octets)
{
    LotFichiers lot(journaux);
    for (const QString& n : kNoms) {
        if (!lot.fichier(QDir(dossier).filePath(n)).ecrire(octets))
            qFatal("écriture impossible");
    }
    if (!lot.placer())
        qFatal("%s", qPrintable(lot.erreur()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int petits = arguments.size() > 1 ? arguments[1].toInt() : 200;
    const qsizetype mo = arguments.size() > 2 ? arguments[2].toInt() : 26;
    QTemporaryDir programme;
    QTemporaryDir dossier;
    // The register of work names lies in the program folder.
    Environnement::definirDossierProgramme(programme.path());

    const QByteArray petit = contenu(1024, 'p');
    const QString cible = dossier.filePath(QStringLiteral("Quorl.ini"));
    const QString reference = dossier.filePath(QStringLiteral("Quorl.ref"));
    const auto [verifies, simples] = enAlternance(
        {},
        [&] {
            for (int i = 0; i < petits; ++i) {
                if (!FichierRemplace::remplacer(cible, petit))
                    qFatal("remplacement impossible");
            }
        },
        [&] {
            for (int i = 0; i < petits; ++i)
                remplacerSimplement(reference, petit);
        });
    std::printf("%d fichiers de 1 Ko remplacés l'un après l'autre\n", petits);
    Mesures::ligne("écrivain vérifié (registre des noms de travail)", verifies, simples);
    Mesures::ligne("référence : écrit à côté, synchronisé, renommé", simples, simples);

    const QByteArray anciens = contenu(mo << 20, 'a');
    const QByteArray nouveaux = contenu(mo << 20, 'n');
    const auto remettreAnciens = [&] {
        for (const QString& n : kNoms)
            remplacerSimplement(QDir(dossier.path()).filePath(n), anciens);
    };
    const auto [ensemble, seuls] = enAlternance(
        remettreAnciens, [&] { placer(dossier.path(), programme.path(), nouveaux); },
        [&] {
            for (const QString& n : kNoms) {
                if (!FichierRemplace::remplacer(QDir(dossier.path()).filePath(n), nouveaux))
                    qFatal("remplacement impossible");
            }
        });
    std::printf("Trois fichiers de %lld Mo sur des anciens de même taille\n", static_cast<long long>(mo));
    Mesures::ligne("ensemble (journal, empreintes des anciens et des nouveaux)", ensemble, seuls);
    Mesures::ligne("référence : chacun remplacé seul", seuls, seuls);

    // Stopped once the first file is in place and the second has its second name: the next reprendre() reads each
    // name to know what it holds.
    const auto arreter = [&] {
        // The stop left for the reference's read is put back first.
        (void)LotFichiers::reprendre(programme.path(), {});
        remettreAnciens();
        LotFichiers::definirTemoin([](int e) {
            if (e == 5)
                throw Arret();
        });
        try {
            placer(dossier.path(), programme.path(), nouveaux);
        } catch (const Arret&) {
        }
        LotFichiers::definirTemoin({});
    };
    const auto [reprise, lecture] = enAlternance(
        arreter,
        [&] {
            if (LotFichiers::reprendre(programme.path(), {}).size() != 1)
                qFatal("reprise sans phrase");
        },
        [&] {
            const QDir d(dossier.path());
            for (const QString& n : d.entryList(QDir::Files | QDir::Hidden)) {
                QFile f(d.filePath(n));
                if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
                    qFatal("lecture impossible");
            }
        });
    std::printf("Cet ensemble arrêté à mi-chemin\n");
    Mesures::ligne("reprise au démarrage (anciens remis)", reprise, lecture);
    Mesures::ligne("référence : lecture de chaque fichier du dossier", lecture, lecture);
    return 0;
}
