#pragma once

#include "Groupage.h"

#include <QString>
#include <QStringList>

#include <chrono>

// The merge of data files produced elsewhere: each patients file, then each stays file, is handed to its
// outside loader, and each loader's output is appended to the merge file of its kind in the work folder. A
// failed run stops the merge and cuts both merge files back to what they held before it, so that a failure
// never loses the outputs of earlier merges.
class Fusion
{
public:
    static constexpr int kMaxFichiers = 9;
    static inline const QString kChargeurPatients = QStringLiteral("morpel.exe");
    static inline const QString kChargeurSejours = QStringLiteral("morsev.exe");
    static inline const QString kFusionPatients = QStringLiteral("Fusion_P.txt");
    static inline const QString kFusionSejours = QStringLiteral("Fusion_S.txt");
    static inline const QString kSortie = QStringLiteral("Fusion.$$$");

    explicit Fusion(Groupage::Interlocuteur& interlocuteur) : m_interlocuteur(interlocuteur) {}

    // Runs the loaders on the files in order. Nothing when both lists are empty. A failure is told to the
    // interlocutor ("Information") and stops the merge; false then.
    bool fusionner(const QStringList& patients, const QStringList& sejours);

    // Runs one loader of the program folder on the data file (number: its position among the files of its
    // kind, from 1), then appends the output it wrote to the merge file. The output is deleted before the run:
    // a run that writes none fails rather than appending an earlier run's output again. Throws Erreur.
    void LancerChargeur(const QString& chargeur, const QString& fichierDonnees, int numero, const QString& fusion,
                        const QString& sortie);

    // Appends the source's bytes, unchanged, to the destination, created when missing; the source stays. Throws
    // Erreur when the source cannot be read or the destination written.
    static void AjouterAuFichier(const QString& source, const QString& destination);

    // The pause after each run, which leaves the loader's writes time to settle; tests shorten it.
    [[nodiscard]] static std::chrono::milliseconds pause();
    static void definirPause(std::chrono::milliseconds pause);

private:
    Groupage::Interlocuteur& m_interlocuteur;
};
