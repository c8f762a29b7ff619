#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmSplash;
}

// The program's version and the current start-up step while the program starts; later the about box.
// Closes on its "X" button or on any character key typed while it is active.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // The step label (Label2).
    void setEtape(const QString& texte);
    [[nodiscard]] QString etape() const;

    // "2.05.01" for version 2.5 revision 1: the minor version and the revision on two digits.
    [[nodiscard]] static QString texteVersion(int majeure, int mineure, int revision);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    std::unique_ptr<Ui::frmSplash> ui;
};
