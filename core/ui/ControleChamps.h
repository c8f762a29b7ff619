#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QAbstractButton;
class QWidget;

// The checks of an entry window's fields and the keyboard of its command buttons.
//
// Enter (or the keypad's Enter) and leaving the field run the same check; the check shows its own messages and
// names the field the focus goes to next, or nullptr when the focus is left where it is. After Enter the focus
// goes there; after a leave (Tab, Shift+Tab, a click) it stays where the user took it, unless the check names the
// field it ran for. The move is made at once, before the program reads the next key: a key typed after Enter without
// a pause goes where it would after a pause. A check may instead refuse the value: the focus comes back to the field
// it names, and a command waiting on it does not run.
//
// A leave is a move of the focus to another widget of the same window (the one given at construction): a
// message box taking the focus, another window or a popup is not a leave. One check at a time: nothing starts
// while a check runs, nor when the focus leaves because a check moved it. A field's whole text is selected
// when it gets the focus (Clavier::toutSelectionner).
//
// A command button runs its command through Commande::executer, whether it is clicked, pressed with its access
// key or with Enter while it has the focus (the program's keys, Clavier.h); the check of the field that has the
// focus runs first, as a leave whose move is not made, and a refusal stops the command. The buttons take no focus
// from the mouse, so that the field keeps it. A quit button runs no check, before its command or when it takes the
// focus. A button or check box that has the focus shows it.
class ControleChamps : public QObject
{
    Q_OBJECT
public:
    // What a check decides: the field the focus goes to next (nullptr: no move) and whether the value is refused.
    struct Suite
    {
        QWidget* champ = nullptr;
        bool refus = false;
        // A check that names the next field, or nullptr.
        Suite(QWidget* suivant = nullptr) : champ(suivant) {} // NOLINT(google-explicit-constructor)
    };
    // The value is refused: the focus comes back to that field.
    [[nodiscard]] static Suite refuser(QWidget* champ)
    {
        Suite s(champ);
        s.refus = true;
        return s;
    }
    using Controle = std::function<Suite()>;

    // The window whose fields are watched; the helper is its child.
    explicit ControleChamps(QWidget* fenetre);
    ~ControleChamps() override;

    void surveiller(QWidget* champ, Controle controle);
    // A button of the window that runs a command (see above).
    void commande(QAbstractButton* bouton, std::function<void()> action);
    // A button that closes the window ("Quitter"): its command runs without any check.
    void sortie(QAbstractButton* bouton, std::function<void()> action);

    // Runs the field's check as Enter does, the move included; the next field or nullptr.
    QWidget* controler(QWidget* champ);
    // Runs the check of the field that has the focus, as a leave whose move is not made; false when it refuses.
    bool avantCommande();
    [[nodiscard]] bool enCours() const { return m_enCours; }
    // True while the check running was started by its field losing the focus (not by Enter): a check that sends
    // the focus on only from Enter names no field then.
    [[nodiscard]] bool parSortie() const { return m_parSortie; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void focusChange(QWidget* ancien, QWidget* nouveau);
    void deplacer(QWidget* vers);
    // Runs the check; the suite it gives, a refusal included.
    Suite executer(QWidget* champ, bool parSortie);
    void brancher(QAbstractButton* bouton, std::function<void()> action, bool controle);
    void montrerFocus(QWidget* w) const;

    QWidget* m_fenetre;
    QHash<QObject*, Controle> m_controles;
    QSet<QObject*> m_sorties;
    bool m_enCours = false;
    bool m_parSortie = false;
    // The posted move being made: the field it leaves is not checked.
    bool m_deplacement = false;
    // The field left for a quit button: its check runs if the focus then goes on elsewhere.
    QPointer<QWidget> m_enAttente;
};
