#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fAttente;
}

// The wait window: shown while the update is installed, then the closing text and its OK button, which
// ends the program. Always on top, no title-bar button, no command until the end.
class TfAttente : public QDialog
{
    Q_OBJECT

public:
    explicit TfAttente(QWidget* parent = nullptr);
    ~TfAttente() override;

    // Shows the window with this text and paints it before the work blocks the loop.
    void afficherTravail(const QString& texte);
    // The closing text and the OK button.
    void terminer(const QString& texte);

Q_SIGNALS:
    void termine();

protected:
    // Escape and the window manager's close only act once the work is done, as OK.
    void reject() override;

private:
    void btnOKClick();

    std::unique_ptr<Ui::fAttente> m_ui;
    bool m_fini = false;
};
