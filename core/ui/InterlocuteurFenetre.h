#pragma once

#include "Groupage.h"
#include "Shell.h"

#include <QPointer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The window side of a wait for an outside program: busy cursor, message boxes of the window, and after a
// few seconds a modal box whose button stops the program.
class InterlocuteurFenetre : public Groupage::Interlocuteur
{
public:
    // How the window has the system show a file (the shell service).
    using Ouvreur = std::function<void(const QString& fichier)>;

    explicit InterlocuteurFenetre(QWidget* parent, Ouvreur ouvreur = Shell::ouvrir,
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

private:
    QPointer<QWidget> m_parent;
    Ouvreur m_ouvreur;
    std::chrono::milliseconds m_delai;
    std::unique_ptr<QProgressDialog> m_boite;
    bool m_curseur = false;
};
