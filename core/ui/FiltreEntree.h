#pragma once

#include <QObject>

class QWidget;

// Enter (or the keypad's Enter) in a watched field moves the focus to the next field of the entry path,
// as the program's entry forms expect. A field can instead have Enter emit `entree` and keep the focus.
class FiltreEntree : public QObject
{
    Q_OBJECT
public:
    explicit FiltreEntree(QObject* parent = nullptr);

    // Enter moves from the field to the next one of the tab order.
    void surveiller(QWidget* champ);
    // Enter emits `entree(champ)`; the receiver decides where the focus goes.
    void signaler(QWidget* champ);

Q_SIGNALS:
    void entree(QWidget* champ);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QList<QWidget*> m_signales;
};
