#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fprinc;
}
class TfAttente;

// The folder dialog: the user picks the program folder that the update goes into. Created, it runs the
// start checks of the settings; its OK checks the folder, installs, then hands over to the wait window.
class Tfprinc : public QDialog
{
    Q_OBJECT

public:
    // dossierPropre: the updater's own folder, where setup.ini and the packages lie.
    explicit Tfprinc(QString dossierPropre, QWidget* parent = nullptr);
    ~Tfprinc() override;

    // The wait window, created hidden after the start checks.
    [[nodiscard]] TfAttente& attente() const;

    // The folder list's current folder.
    [[nodiscard]] QString dossierCourant() const;
    // Moves the folder list (and the volume list with it) to the folder.
    void allerA(const QString& dossier);

Q_SIGNALS:
    // The program is to end.
    void termine();

protected:
    // The close button and Escape end the program without a question.
    void reject() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void lstRepChange();
    void lstLectChange(int index);
    void btnOKClick();
    void btnAnnulClick();
    void remplirLecteurs();
    void montrerLecteurDe(const QString& dossier);

    std::unique_ptr<Ui::fprinc> m_ui;
    QString m_propre;
    QString m_dossier;
    std::unique_ptr<TfAttente> m_attente;
};
