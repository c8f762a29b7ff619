#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The checks of an entry window's fields. Enter (or the keypad's Enter) and leaving the field run the same
// check; the check shows its own messages and names the field the focus goes to next, or nullptr when the
// focus is left where it is (Enter) or where the user took it (leave). The move is posted, so it comes after
// the event that ran the check has ended.
//
// A leave is a move of the focus to another widget of the same window (the one given at construction): a
// message box taking the focus, another window or a popup is not a leave. One check at a time: nothing starts
// while a check runs, nor when the focus leaves because a check moved it. A field's whole text is selected
// when it gets the focus.
class ControleChamps : public QObject
{
    Q_OBJECT
public:
    // Runs the field's check; the next field or nullptr.
    using Controle = std::function<QWidget*()>;

    // The window whose fields are watched; the helper is its child.
    explicit ControleChamps(QWidget* fenetre);

    void surveiller(QWidget* champ, Controle controle);
    // Only selects the field's whole text when it gets the focus.
    void selectionnerAEntree(QWidget* champ);

    // Runs the field's check as Enter does, the move included; the next field or nullptr.
    QWidget* controler(QWidget* champ);
    [[nodiscard]] bool enCours() const { return m_enCours; }
    // True while the check running was started by its field losing the focus (not by Enter): a check that sends
    // the focus on only from Enter names no field then.
    [[nodiscard]] bool parSortie() const { return m_parSortie; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void focusChange(QWidget* ancien, QWidget* nouveau);
    void deplacer(QWidget* vers);

    QWidget* m_fenetre;
    QHash<QObject*, Controle> m_controles;
    bool m_enCours = false;
    bool m_parSortie = false;
    // The posted move being made: the field it leaves is not checked.
    bool m_deplacement = false;
};
