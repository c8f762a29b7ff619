#pragma once

#include "CarteSejour.h"
#include "ControleChamps.h"
#include "FicheSejour.h"
#include "InterlocuteurFenetre.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;

namespace Ui {
class Form2;
}

// "Séjour / Mouvement": one stay of a patient and one movement of it, for a new stay, a following movement or
// the correction of a stored one. Made by the stay service, which fills it and then shows it.
class Form2 : public QWidget, public CarteSejour
{
    Q_OBJECT

public:
    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    void Connection(const QString& vConn) override;
    void ConnectionADO(const QString& vConn) override;
    void ClePatient(const QString& sChaine) override;
    void CleAdmSejour(const QString& sChaine) override;
    void CleSejour(const QString& sChaine) override;
    void CleMvt(const QString& sChaine) override;
    void iView(qint16 iType) override;
    void Definir_Struct() override;
    void RemplirInfos(int iNiveau, int iReprise) override;
    void RemplirCombo(const QStringList& vCles, const QStringList& vValeurs, const QString& vCboNom) override;
    void RemplirUm() override;
    void montrer() override;
    void abandonner() override;

    // Command1(0) on and Command1(1) off in view 0, the reverse in view 1, both off in any other view.
    void Definir_Btns();
    // The checks before a command, the codes of a side they find without a valid date cleared: 0 when they pass,
    // negative when refused.
    int ValiderSaisie();

    // Presses a button of Command1 (0 "Suivant", 1 "Enregistrer", 2 "Quitter"); any other index does nothing.
    void Command1_Click(int index);

    [[nodiscard]] const FicheSejour& fiche() const { return m_fiche; }
    // What the boxes hold.
    [[nodiscard]] FicheSejour::Saisie saisie() const;

protected:
    void closeEvent(QCloseEvent* evenement) override;
    // Tab from a box that takes a code goes to the next box that takes one (FicheSejour::champApresTab).
    bool focusNextPrevChild(bool next) override;

private:
    void Suivant();
    void Enregistrer();
    void Quitter();
    // Closes the card at the end of "Suivant" or "Enregistrer", without the question of "Quitter".
    void fermer();
    // The administrative stay number right-aligned in its box and kept as the card's.
    void alignerIdSejour();
    void AfficherPatient();
    // True when the stay exists.
    bool AfficherSejour();
    void AfficherMvt(int iNiveau);
    void AfficherMvtPrecedent();
    void appliquer(const FicheSejour::Affichage& a);
    void Text3_KeyPress();
    void TabStrip1_Click();
    void TabStrip2_Click();
    // Selects the tab by code, its rule applied even when it was selected already.
    void choisirOnglet2(const QString& cle);
    void EffacerModes(int side);
    void ajuster();
    void typeChoisi(int index);
    // The activity type code the user chose.
    void definirType(const QString& code);
    // The stored activity type again, with the movement's dates and modes the card was opened with.
    void retablirType();
    void modeChoisi(QComboBox* liste, QLineEdit* boite, int index);

    QWidget* Text2_Controle(int index);
    QWidget* MaskEdBox1_Controle(int index);
    ControleChamps::Suite cboUM_Sortie();
    QWidget* cboTypeActivite_Sortie();
    QWidget* txtIdSejour_Sortie();
    QWidget* champ(FicheSejour::Champ c) const;
    // The field that widget is, Aucun for one no rule names.
    [[nodiscard]] FicheSejour::Champ champDe(const QWidget* w) const;
    // The label of the unit the list shows, whichever way its text came.
    void afficherLibelleUnite();
    // Writes a text the card chose into a list, which never counts as the user's choice.
    void ecrireListe(QComboBox* liste, const QString& texte);

    std::unique_ptr<Ui::Form2> ui;
    InterlocuteurFenetre m_interlocuteur;
    FicheSejour m_fiche;
    ControleChamps* m_controle = nullptr;
    QWidget* m_focusInitial = nullptr;
    // The entry of the activity list the user picked, -1 while none.
    int m_choixType = -1;
    // The two dates as each date box's check last saw them.
    QString m_datesControlees[2];
    // The card closes by one of its commands, not by its close box nor with the main window.
    bool m_parCommande = false;
};
