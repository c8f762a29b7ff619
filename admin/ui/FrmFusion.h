#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QListWidget;
class QMdiArea;

namespace Ui {
class FrmFusion;
}

// "Fusionner des données": the patients files and the stays files to hand to the outside loaders, and the
// button that runs them. One window at a time; closing it forgets its lists.
class FrmFusion : public QWidget
{
    Q_OBJECT

public:
    // The menu command: shows the window in the area, or brings the open one forward as it stands.
    static FrmFusion* afficher(QMdiArea* zone);
    // The open window, or nullptr.
    [[nodiscard]] static FrmFusion* ouvert();

    ~FrmFusion() override;

private:
    explicit FrmFusion(QWidget* parent = nullptr);

    void ajouter(QListWidget& liste);
    void retirer(QListWidget& liste);
    void fusionner();

    std::unique_ptr<Ui::FrmFusion> ui;

    static QPointer<FrmFusion> s_instance;
};
