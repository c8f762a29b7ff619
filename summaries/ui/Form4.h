#pragma once

#include "FenetreResume.h"
#include "FicheResume.h"
#include "InterlocuteurFenetre.h"

#include <QWidget>

#include <memory>

class Class5;
class ControleChamps;
class FiltreEntree;
class QLabel;
class QLineEdit;

namespace Ui {
class Form4;
}

// The weekly summary entry form. Its rules are FicheResume's: each handler copies the widgets into the rules'
// screen, runs the rule and copies the screen back, then moves the focus where the rule says.
class Form4 : public QWidget, public FenetreResume
{
    Q_OBJECT

public:
    explicit Form4(QWidget* parent = nullptr);
    ~Form4() override;

    // As the summary service drives it.
    void sKeyPatient(const QString& cle) override { m_fiche->sKeyPatient(cle); }
    void sKeyMvt(const QString& cle) override { m_fiche->sKeyMvt(cle); }
    void sKeyRhs(const QString& cle) override { m_fiche->sKeyRhs(cle); }
    void Connx(const QString& chaine) override { m_fiche->Connx(chaine); }
    void ConnAdo(const QString& chaine) override { m_fiche->ConnAdo(chaine); }
    void iMethode(qint16 methode) override { m_fiche->iMethode(methode); }
    void DeclarSM(const TableauSM& tableau) override { m_fiche->DeclarSM(tableau); }
    void OuvrirConn() override { m_fiche->OuvrirConn(); }
    void RemplirInfosSM() override { m_fiche->RemplirInfosSM(); }
    void RemplirInfos(const QString& sCle, int iReprise) override;
    void RemplirCboLundi(int iView) override;
    [[nodiscard]] bool lundiLibre() const override { return !m_fiche->ecran().lundis.isEmpty(); }
    void montrer() override;
    void abandonner() override;

    void sKeySejour(const QString& cle) { m_fiche->sKeySejour(cle); }
    void iCatalogue(qint16 catalogue);
    void sTabDiag(const QStringList& tableau) { m_fiche->sTabDiag(tableau); }
    void sLibDiag(const QString& texte);
    void Rafraichir_Diag();

    [[nodiscard]] FicheResume& fiche() const { return *m_fiche; }
    [[nodiscard]] Class5& diagnostics() const { return *m_class5; }
    // The field the last rule sent the focus to, "" for none.
    [[nodiscard]] const QString& dernierChamp() const { return m_dernierChamp; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void lireEcran();
    void ecrireEcran();
    // Runs a rule between the two copies; the screen is written back however the rule ends.
    template <typename Regle> auto appliquer(Regle&& regle);
    // Sends the focus to the named field.
    void allerA(const QString& champ);
    [[nodiscard]] QWidget* champ(const QString& nom) const;
    [[nodiscard]] static int indice(const QObject* objet);
    void entree(QWidget* champ);
    void Command2_Click();
    // "Enregistrer" (0), "Ajouter" (1) and "Imprimer" (3).
    void Command_Click(int index);
    void Quitter();
    // The question of "Quitter", asked however the form closes; the diagnosis dialog's own question follows.
    [[nodiscard]] bool accordQuitter();

    // The form's messages: the screen the rule has set so far is shown behind the box (a label found before a
    // code is refused), not the one the rule started from.
    class Interlocuteur : public InterlocuteurFenetre
    {
    public:
        explicit Interlocuteur(Form4& f) : InterlocuteurFenetre(&f), m_f(f) {}
        void message(const QString& texte, const QString& titre, Icone icone) override;
        [[nodiscard]] Reponse question(const QString& texte, const QString& titre, Icone icone, Boutons boutons,
                                       Reponse defaut) override;
        // The listing of each save in a window of its own.
        void ouvrir(const QString& fichier) override
        {
            nouveauTexte();
            InterlocuteurFenetre::ouvrir(fichier);
        }

    private:
        Form4& m_f;
    };
    // Before a box shows in the middle of a rule: the rule's screen written and painted.
    void montrerEnCours();

    std::unique_ptr<Ui::Form4> ui;
    Interlocuteur m_interlocuteur;
    // Rules running now (a rule's box may start another).
    int m_reglesEnCours = 0;
    std::unique_ptr<Class5> m_class5;
    std::unique_ptr<FicheResume> m_fiche;
    ControleChamps* m_controles = nullptr;
    FiltreEntree* m_entree = nullptr;
    QLabel* m_panneaux[4] = {};
    QString m_dernierChamp;
};
