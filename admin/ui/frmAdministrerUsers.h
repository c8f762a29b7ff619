#pragma once

#include "ComptesUtilisateurs.h"
#include "InterlocuteurFenetre.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMdiArea;
class QModelIndex;
class QToolBar;

namespace Ui {
class frmAdministrerUsers;
}

// "Mot de passe": the accounts of the users file, one added or deleted at a time; a password is never shown.
// One window at a time, of a fixed size.
class frmAdministrerUsers : public QWidget
{
    Q_OBJECT

public:
    // The menu command: shows the window in the area, the accounts read afresh; an open window is brought
    // forward as it stands.
    static frmAdministrerUsers* afficher(QMdiArea* zone);
    // The open window, or nullptr.
    [[nodiscard]] static frmAdministrerUsers* ouvert();

    ~frmAdministrerUsers() override;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    explicit frmAdministrerUsers(QWidget* parent = nullptr);

    void ligneChoisie(const QModelIndex& index);
    void ajouter();
    void supprimer();
    void aide();

    std::unique_ptr<Ui::frmAdministrerUsers> ui;
    QToolBar* Toolbar1 = nullptr;
    InterlocuteurFenetre m_interlocuteur;
    ComptesUtilisateurs m_comptes;

    static QPointer<frmAdministrerUsers> s_instance;
};
