#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

namespace Ui {
class FrmInfoDemar;
}

// A block of text to read under a caption chosen by the caller ("Information" unless set). A separate
// top-level window, a new one per use, discarded when closed; Escape or Ctrl+W closes it (Clavier.h).
class FrmInfoDemar : public QWidget
{
    Q_OBJECT

public:
    explicit FrmInfoDemar(QWidget* parent = nullptr);
    ~FrmInfoDemar() override;

    // A new window of the text, under the caption ("Information" when none is given), shown in front of the main
    // window and active.
    static FrmInfoDemar* afficher(const QString& texte, const QString& titre = {});

    // The value, converted to text, becomes the window's text.
    void setTexte(const QVariant& valeur);
    [[nodiscard]] QString texte() const;

private:
    std::unique_ptr<Ui::FrmInfoDemar> ui;
};
