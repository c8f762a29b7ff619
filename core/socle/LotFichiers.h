#pragma once

#include "FichierRemplace.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Files that belong together (an export and its companion files): each written beside its target, then all put
// in place only once every one of them is whole. A failure before the renames keeps every older file. Before its
// first rename a set of two files or more writes its journal (the files, the second name each older file keeps
// meanwhile, and how the older and the new files are known again); a refused rename puts back the files already
// changed, and a run stopped between the renames is undone by the next reprendre() on the journal's folder
// (finished when every file was already in place). Only files that are still the ones the set left are put back
// or removed: a file another program or another workstation put there since is left as it is, and named.
class LotFichiers
{
public:
    // What a path is when it is one of the program's own files ("le fichier des utilisateurs"), "" otherwise.
    using Protection = std::function<QString(const QString&)>;

    // The journal goes into that folder (where the next start looks); none given: beside the first file.
    explicit LotFichiers(QString dossierJournal = {});
    LotFichiers(const LotFichiers&) = delete;
    LotFichiers& operator=(const LotFichiers&) = delete;

    // A new file of the lot; the lot keeps it until it is placed or goes.
    FichierRemplace& fichier(const QString& cible);
    // The target goes away when the lot is placed (an export that found nothing to write leaves no older file).
    void retirer(const QString& cible);
    // Prepares every file not given up, then renames each over its target and removes the targets to remove.
    // False, with the cause in erreur(), when any of them failed; for a set of two files or more the sentence
    // then also says what became of the set.
    [[nodiscard]] bool placer();
    [[nodiscard]] const QString& erreur() const { return m_erreur; }

    // The sets whose renames a stopped run left halfway, as their journals in the folder name them: each is put
    // back as it was before that run, or finished when all its files were already in place. One sentence for each
    // set dealt with; the journal of a set that cannot be dealt with now (a folder gone or standing for a disk not
    // there yet, a rename refused) stays for the next time, and its sentence says why. A journal that names one of
    // the program's own files is no journal of a set: it is refused, and nothing is touched. An empty journal (a
    // stop while it was given its name) is a set that never began: it goes without a word.
    [[nodiscard]] static QStringList reprendre(const QString& dossierJournal, const Protection& protection);

    // Called before each step that changes a name on the disk while a set is placed, with the step's number from
    // 0: tests stop the process or disturb the files there. None by default.
    static void definirTemoin(std::function<void(int)> temoin);

private:
    class Placement;

    std::vector<std::unique_ptr<FichierRemplace>> m_fichiers;
    QStringList m_retraits;
    QString m_dossierJournal;
    QString m_erreur;
};
