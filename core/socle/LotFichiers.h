#pragma once

#include "FichierRemplace.h"
#include "OperationsDisque.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Files that belong together (an export and its companion files): each written beside its target, then all put
// in place only once every one of them is whole. A failure before the renames keeps every older file. Before its
// first rename a set of two files or more writes its journal (the files, the second name each older file keeps
// meanwhile, and the size and digest of the older and the new files); a refused rename puts back the files already
// changed, and a run stopped between the renames is undone by the next reprendre() on the journal's folder
// (finished when every file was already in place). A file is known again by what it holds: only files that still
// hold what the set left are put back or removed, whatever disk they are on now; a file another program or another
// workstation put there since is left as it is, and named.
class LotFichiers
{
public:
    using Protection = OperationsDisque::Protection;
    // Asks the user about a set the recovery cannot deal with now (its files under none of their names, its folder
    // not there or unreadable, a rename refused, a journal it cannot judge): the question's text. True gives the set up
    // (its files stay as they are, its journal goes); false keeps it waiting, and it is asked again at the next
    // recovery.
    using Question = std::function<bool(const QString& texte)>;

    // The journal goes into that folder (where the next start looks); none given: beside the first file. A set whose
    // journal waits in that folder holds its files back from this one, even when it has one file alone; a journal
    // there that names one of the program's own files (as the protection tells them) is refused by the recovery and
    // never followed: it holds nothing back.
    explicit LotFichiers(QString dossierJournal = {}, Protection protection = {});
    LotFichiers(const LotFichiers&) = delete;
    LotFichiers& operator=(const LotFichiers&) = delete;

    // A new file of the lot; the lot keeps it until it is placed or goes.
    FichierRemplace& fichier(const QString& cible);
    // The target goes away when the lot is placed (an export that found nothing to write leaves no older file).
    void retirer(const QString& cible);
    // Prepares every file not given up, then renames each over its target and removes the targets to remove.
    // False, with the cause in erreur(), when any of them failed; for a set of two files or more the sentence
    // then also says what became of the set. A set that names one file twice (under one name or two) is refused
    // before anything changes.
    [[nodiscard]] bool placer();
    [[nodiscard]] const QString& erreur() const { return m_erreur; }

    // The sets whose renames a stopped run left halfway, as their journals in the folder name them: each is put
    // back as it was before that run, or finished when all its files were already in place. One sentence for each
    // set dealt with. A set that cannot be dealt with now (its files under none of their names, its folder not there,
    // a name of it that cannot be looked at or read, a rename refused), or whose journal cannot be judged (damaged, or
    // of an earlier version), is asked about: given up, its files stay as they are and its journal goes; kept (and
    // without a question), its journal stays for the next time and its sentence says why. A journal that names one of
    // the program's own files, a path the program never writes, or one file twice, is no journal of a set: it is
    // refused, and nothing is touched. An empty journal (a stop while it was given its name) is a set that never began:
    // it goes without a word.
    [[nodiscard]] static QStringList reprendre(const QString& dossierJournal, const Protection& protection,
                                               const Question& question = {});

    // Called before each step that changes a name on the disk while a set is placed, with the step's number from
    // 0: tests stop the process or disturb the files there. None by default.
    static void definirTemoin(std::function<void(int)> temoin);

private:
    class Placement;

    std::vector<std::unique_ptr<FichierRemplace>> m_fichiers;
    QStringList m_retraits;
    QString m_dossierJournal;
    Protection m_protection;
    QString m_erreur;
};
