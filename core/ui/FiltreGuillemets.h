#pragma once

#include <QObject>

class QWidget;

// Warns, as soon as it is typed, of an apostrophe or a double quote typed without Shift, Ctrl or Alt into a
// watched box (the unshifted quote keys of a French keyboard): the program's searches and names refuse them.
// A warning only: the character still goes into the box.
class FiltreGuillemets : public QObject
{
    Q_OBJECT
public:
    // The boxes' window: the warning's parent; the filter is its child.
    explicit FiltreGuillemets(QWidget* fenetre);

    void surveiller(QWidget* champ);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QWidget* m_fenetre;
};
