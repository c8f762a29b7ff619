#pragma once

#include "ListeDiagnostics.h"

#include <QWidget>

#include <memory>

class Class3;
class ControleChamps;
class QLineEdit;

namespace Ui {
class Form1;
}

// The associated-diagnosis dialog: one box per diagnosis, the label of the code looked up, and the list
// handed back when recorded. A top-level window of its own, modeless. Its properties outlive the window:
// closing it keeps them, and the next opening fills the boxes from them.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    QString sAnnee;
    qint16 iNbdiag = 5;
    qint16 iNbCar = 8;
    // Written while the window is open, the list changes neither the boxes nor the reference.
    QString sTabDiag;

    // Loads and shows the window, or brings it forward when it is open.
    void montrer();
    [[nodiscard]] QLineEdit* boite(int i) const;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void Form_Load();
    void RemplirDiag();
    [[nodiscard]] QString LireDiag() const;
    QWidget* controler(int i);
    void OK_Click();
    void Annul_Click();
    void montrerLibelle(const QString& libelle);

    std::unique_ptr<Ui::Form1> ui;
    ControleChamps* m_controles = nullptr;
    std::unique_ptr<Class3> m_catalogue;
    QString m_reference;
};
