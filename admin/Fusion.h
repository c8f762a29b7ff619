#pragma once

#include "Groupage.h"

#include <QString>
#include <QStringList>

#include <chrono>

// The merge of data files produced elsewhere: each patients file, then each stays file, is handed to its
// outside loader, and each loader's output is appended to the merge file of its kind in the work folder. The
// first failure stops the merge. A loader commits its rows as it ends, so the merge files keep the output of
// every run that ended, this merge's included: they say what went into the database. Before a run a journal
// names it; a merge that finds one left behind by a merge that was killed appends the output of that run first.
class Fusion
{
public:
    static constexpr int kMaxFichiers = 9;
    static inline const QString kChargeurPatients = QStringLiteral("morpel.exe");
    static inline const QString kChargeurSejours = QStringLiteral("morsev.exe");
    static inline const QString kFusionPatients = QStringLiteral("Fusion_P.txt");
    static inline const QString kFusionSejours = QStringLiteral("Fusion_S.txt");
    static inline const QString kSortie = QStringLiteral("Fusion.$$$");
    // The run under way: the loader, its merge file, the file's number, the merge file's size before the run
    // and the data file, one a line (UTF-8). Only a merge that stopped halfway leaves it.
    static inline const QString kJournal = QStringLiteral("Fusion.jnl");
    // Held (an exclusive lock) by the merge and, handed down, by each loader for as long as it runs, even after the
    // merge that started it has gone: a merge does not start while a loader of an earlier one still runs.
    static inline const QString kVerrou = QStringLiteral("Fusion.lck");
    // The line put before an output recovered from a merge that was killed.
    static inline const QString kRecupere = QStringLiteral("Compte rendu récupéré d'une fusion interrompue : ");

    explicit Fusion(Groupage::Interlocuteur& interlocuteur) : m_interlocuteur(interlocuteur) {}

    // Runs the loaders on the files in order. Nothing when both lists are empty. A failure, a loader's exit code
    // other than 0 included, is told to the interlocutor ("Information") and stops the merge; false then.
    bool fusionner(const QStringList& patients, const QStringList& sejours);

    // Runs one loader of the program folder on the data file (number: its position among the files of its
    // kind, from 1), then appends the output it wrote to the merge file. The output is deleted before the run:
    // a run that writes none fails rather than appending an earlier run's output again. Gives the loader's exit
    // code (-1 when a signal ended it). Throws Erreur, after appending whatever output a loader stopped before
    // its end left.
    int LancerChargeur(const QString& chargeur, const QString& fichierDonnees, int numero, const QString& fusion,
                       const QString& sortie);

    // Appends the source's bytes, unchanged, to the destination, created when missing; the source stays. Throws
    // Erreur when the source cannot be read or the destination written; the destination is then cut back to
    // what it held before.
    static void AjouterAuFichier(const QString& source, const QString& destination);

    // The pause after each run, which leaves the loader's writes time to settle; tests shorten it.
    [[nodiscard]] static std::chrono::milliseconds pause();
    static void definirPause(std::chrono::milliseconds pause);

private:
    // Appends the output of the run a killed merge left in its journal, marked as recovered. Throws Erreur.
    void reprendre(const QString& journal, const QString& sortie);

    Groupage::Interlocuteur& m_interlocuteur;
    // The run that failed had started its loader, which may have committed rows.
    bool m_lance = false;
    // The lock of the merge under way, handed down to its loaders (-1 outside a merge).
    int m_verrou = -1;
};
