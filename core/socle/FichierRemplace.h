#pragma once

#include "OperationsDisque.h"
#include "RegistreTravail.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <memory>
#include <optional>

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
    // The name nommer() will give the file (a set records it before), or "" when it takes none or, with the system's
    // error number in code, when no name can be drawn there.
    QByteArray nomPrevu(int& code);
    // From now on the bytes written are followed, so that the file can be known again by what it holds.
    void suivreEmpreinte();
    // What the file holds once prepared (suivreEmpreinte() called before the first write).
    [[nodiscard]] std::optional<OperationsDisque::Identite> identite() const;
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
    // The name the work file has on the disk; empty while it has none (an unnamed file of the folder). Noted in the
    // register of work names before it is made, until it is gone.
    QByteArray m_nomTravail;
    RegistreTravail::Inscription m_inscription;
    std::unique_ptr<OperationsDisque::Empreinte> m_empreinte;
    QByteArray m_nomPrevu;
    // The bytes not yet written (m_rempli of them), in room taken at the first write and kept to the end.
    std::unique_ptr<char[]> m_tampon;
    qsizetype m_rempli = 0;
    int m_code = 0;
    // The target is a database this process is connected to.
    bool m_base = false;
};
