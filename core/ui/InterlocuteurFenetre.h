#pragma once

#include "Groupage.h"
#include "Shell.h"

#include <QPointer>

#include <functional>
#include <memory>

class FrmInfoDemar;
class QProgressDialog;
class QWidget;

// The window side of a wait for an outside program: busy cursor, message boxes of the window, and after a
// few seconds a modal box whose button stops the program. A listing that no application of the desktop takes is
// shown in a text window of the program; the listings of one interlocutor (of one command) share one window.
class InterlocuteurFenetre : public Groupage::Interlocuteur
{
public:
    // How the window has the system show a file (the shell service): true when something took it.
    using Ouvreur = std::function<bool(const QString& fichier)>;

    explicit InterlocuteurFenetre(QWidget* parent, Ouvreur ouvreur = &InterlocuteurFenetre::confierAuBureau,
                                  std::chrono::milliseconds delai = std::chrono::minutes(15));
    ~InterlocuteurFenetre() override;
    InterlocuteurFenetre(const InterlocuteurFenetre&) = delete;
    InterlocuteurFenetre& operator=(const InterlocuteurFenetre&) = delete;

    void debutAttente() override;
    void finAttente() override;
    void traiterEvenements() override;
    [[nodiscard]] std::chrono::milliseconds delai() const override { return m_delai; }
    [[nodiscard]] bool abandonner(const QString& programme, std::chrono::milliseconds ecoule) override;
    void message(const QString& texte, const QString& titre, Icone icone) override;
    [[nodiscard]] Reponse question(const QString& texte, const QString& titre, Icone icone, Boutons boutons,
                                   Reponse defaut) override;
    void ouvrir(const QString& fichier) override;

    // How long a wait runs before the box with its button appears.
    static constexpr std::chrono::milliseconds kAvantBoite{2000};

    // The desktop's application for the file, told nothing when there is none.
    static bool confierAuBureau(const QString& fichier);

protected:
    // The next listing shown here opens a text window of its own.
    void nouveauTexte() { m_texte.clear(); }

private:
    void montrerTexte(const QString& fichier);

    QPointer<QWidget> m_parent;
    Ouvreur m_ouvreur;
    std::chrono::milliseconds m_delai;
    std::unique_ptr<QProgressDialog> m_boite;
    bool m_curseur = false;
    QPointer<FrmInfoDemar> m_texte;
};
