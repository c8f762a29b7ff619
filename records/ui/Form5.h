#pragma once

#include "CartePatient.h"
#include "FichePatient.h"
#include "InterlocuteurFenetre.h"

#include <QWidget>

#include <memory>

class ControleChamps;
class QCheckBox;

namespace Ui {
class Form5;
}

// The patient card: creates a patient, corrects one (his identifier included) or only shows him. Made by the
// patient service, which loads and shows it; it then lives until the user closes it, and its closing refreshes
// the browser.
class Form5 : public QWidget, public CartePatient
{
    Q_OBJECT

public:
    explicit Form5(QWidget* parent = nullptr);
    ~Form5() override;

    void Mode(int mode) override;
    void Connexion(const QString& chaine) override;
    void DeclarPAT(const TableauPatient& tableau) override;
    void Ajouter() override;
    void Charger() override;
    void effacerEnregistre() override { m_enregistre = false; }
    void interdireEnregistrer() override;
    void montrer() override;
    void abandonner() override;

    // Set by every press of "&Enregistrer" since the service opened the card.
    [[nodiscard]] bool enregistre() const { return m_enregistre; }

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    // The identifier box gets the next free number (empty when there is none).
    void ProposerIdPat();
    void ViderFiche();
    [[nodiscard]] FichePatient::Saisie saisie() const;
    void afficher(const FichePatient::Saisie& s);
    void Command1_0_Click();
    void Command1_1_Click();
    void Sexe_Click(bool coche, QCheckBox* autre);
    // Shows what the field's check says; the field the focus goes to next.
    QWidget* controler(FichePatient::Champ champ, const QString& texte);
    [[nodiscard]] QWidget* champ(FichePatient::Champ champ) const;

    std::unique_ptr<Ui::Form5> ui;
    FichePatient m_fiche;
    InterlocuteurFenetre m_interlocuteur;
    ControleChamps* m_controles = nullptr;
    bool m_enregistre = false;
};
