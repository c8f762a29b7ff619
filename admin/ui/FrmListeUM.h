#pragma once

#include "CatalogueUM.h"
#include "InterlocuteurFenetre.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMdiArea;
class QToolBar;
class QTreeWidgetItem;

namespace Ui {
class FrmListeUM;
}

// "Catalogue des Unités Médicales": the units of the main database, one added or deleted at a time. One
// window at a time; its connection is opened when the command sets it and closed with the window.
class FrmListeUM : public QWidget
{
    Q_OBJECT

public:
    // The menu command: opens the connection at once, loads the list and shows the window in the area. An open
    // window is brought forward as it stands. Throws Erreur when the database or its units cannot be read (no
    // window is then shown).
    static FrmListeUM* afficher(QMdiArea* zone, const QString& connexion);
    // The open window, or nullptr.
    [[nodiscard]] static FrmListeUM* ouvert();

    ~FrmListeUM() override;

    // Opens the window's connection on the main database at once. Throws Erreur.
    void Connection(const QString& chaineConnexion);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    explicit FrmListeUM(QWidget* parent = nullptr);

    void Form_Load();
    void InitialiserListeUM();
    void RemplirListeUM();
    void AjouterLigneUM(const QString& code, const QString& libelle);
    // Removes the rows of that code, as stored; the fields keep their text.
    void retirerLignes(const QString& code);
    void ligneChoisie(QTreeWidgetItem* ligne);
    void ajouter();
    void supprimer();
    void aide();

    std::unique_ptr<Ui::FrmListeUM> ui;
    QToolBar* Toolbar1 = nullptr;
    InterlocuteurFenetre m_interlocuteur;
    CatalogueUM m_catalogue;

    static QPointer<FrmListeUM> s_instance;
};
