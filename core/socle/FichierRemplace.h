#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The one way the program puts a file in place: the new content is written beside the target (in a file that
// has no name until the end, so that a process killed midway leaves nothing behind), every write is checked,
// then the flush and the sync to the disk, and only then is the file renamed over the target. Any failure (a
// full disk, a refused write) keeps the older file as it was and gives its cause in French. A small write that
// the disk refuses is seen too: the data is written and checked here, never left to a close that hides it.
class FichierRemplace
{
public:
    enum class Mode {
        // An existing target is replaced, keeping its permissions.
        Remplacer,
        // The target must not exist: it is never replaced, even by a file made meanwhile by someone else.
        Creer,
    };

    // Opens the work file beside the target. A target that is a folder, or an existing file that may not be
    // written, is refused (the failure shows at the first write or at valider()). A target that is a symbolic link
    // replaces the file it points to. A new target takes the permissions given, or the default ones.
    explicit FichierRemplace(const QString& cible, Mode mode = Mode::Remplacer,
                             QFileDevice::Permissions permissions = {});
    // A file neither placed nor prepared for a lot goes away, and the target stays as it was.
    ~FichierRemplace();
    FichierRemplace(const FichierRemplace&) = delete;
    FichierRemplace& operator=(const FichierRemplace&) = delete;

    // Appends bytes; false once anything failed.
    [[nodiscard]] bool ecrire(QByteArrayView octets);
    // Everything on the disk, synced, not yet in place.
    [[nodiscard]] bool preparer();
    // Renames the prepared file over the target (Creer: only while there is none).
    [[nodiscard]] bool placer();
    // preparer() then placer().
    [[nodiscard]] bool valider();
    // Gives the work up; the target stays as it was.
    void abandonner();

    [[nodiscard]] bool enErreur() const { return m_code != 0; }
    [[nodiscard]] bool abandonne() const { return m_etat == Etat::Abandonne; }
    [[nodiscard]] const QString& cible() const { return m_cible; }
    // The system's error number of the failure (0 when none).
    [[nodiscard]] int code() const { return m_code; }
    // The cause alone ("plus de place sur le disque").
    [[nodiscard]] QString cause() const;
    // The whole sentence, naming the file.
    [[nodiscard]] QString erreur() const;

    // The bytes as the whole new content of the file. False, with the sentence in *erreur when asked, on failure.
    [[nodiscard]] static bool remplacer(const QString& cible, QByteArrayView octets, QString* erreur = nullptr,
                                        Mode mode = Mode::Remplacer, QFileDevice::Permissions permissions = {});

private:
    friend class LotFichiers;
    enum class Etat { Ouvert, Prepare, Place, Abandonne };

    // The prepared file named beside its target; then renamed over it (or named as it, Creer).
    bool nommer();
    bool renommer();
    bool echouer(int code);
    bool viderTampon();
    // Every byte to the disk, each write checked.
    bool ecrireDisque(QByteArrayView octets);
    void fermer();

    QString m_cible;
    QByteArray m_cibleNative;
    QByteArray m_dossier;
    Mode m_mode;
    Etat m_etat = Etat::Ouvert;
    int m_fd = -1;
    // The name the work file has on the disk; empty while it has none (an unnamed file of the folder).
    QByteArray m_nomTravail;
    // The bytes not yet written (m_rempli of them), in room taken at the first write and kept to the end.
    std::unique_ptr<char[]> m_tampon;
    qsizetype m_rempli = 0;
    int m_code = 0;
    // The target is a database this process is connected to.
    bool m_base = false;
};

// Files that belong together (an export and its companion files): each written beside its target, then all put
// in place only once every one of them is whole. A failure before the renames keeps every older file. Before its
// first rename a set of two files or more writes its journal (the files, and the second name each older file keeps
// meanwhile); a refused rename puts back the files already changed, and a run stopped between the renames is undone
// by the next reprendre() on the journal's folder (finished when every file was already in place).
class LotFichiers
{
public:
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
    // back as it was before that run, or finished when all its files were already in place, and its work files
    // go. One sentence for each set dealt with; the journal of a set that cannot be dealt with now (a folder gone,
    // a rename refused) stays for the next time, and its sentence says why.
    [[nodiscard]] static QStringList reprendre(const QString& dossierJournal);

    // Called before each step that changes a name on the disk while a set is placed, with the step's number from
    // 0: tests stop the process or disturb the files there. None by default.
    static void definirTemoin(std::function<void(int)> temoin);

private:
    std::vector<std::unique_ptr<FichierRemplace>> m_fichiers;
    QStringList m_retraits;
    QString m_dossierJournal;
    QString m_erreur;
};
