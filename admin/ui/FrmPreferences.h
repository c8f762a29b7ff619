#pragma once

#include "EditeurPreferences.h"
#include "InterlocuteurFenetre.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class FiltreEntree;
class QMdiArea;
class QTreeWidgetItem;

namespace Ui {
class FrmPreferences;
}

// "Préférences": the keys of sections Etablissement, Bases and Variables of Vantor.ini, read and written one
// value at a time; the main database's establishment row follows section Etablissement. One window at a time.
class FrmPreferences : public QWidget
{
    Q_OBJECT

public:
    // The menu command: shows the window in the area, loaded; an open window is brought forward as it stands.
    // The level and what the main window does when the main database changes are given when it opens.
    static FrmPreferences* afficher(QMdiArea* zone, bool administrateur, EditeurPreferences::Hote hote);
    // The open window, or nullptr.
    [[nodiscard]] static FrmPreferences* ouvert();

    ~FrmPreferences() override;

    [[nodiscard]] const EditeurPreferences& editeur() const { return m_editeur; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    FrmPreferences(bool administrateur, EditeurPreferences::Hote hote, QWidget* parent = nullptr);

    void Form_Load();
    void noeudChoisi(QTreeWidgetItem* noeud);
    void optionChoisie(int option);
    void Text3_Entree();
    void parcourir();
    void quitter();

    std::unique_ptr<Ui::FrmPreferences> ui;
    InterlocuteurFenetre m_interlocuteur;
    EditeurPreferences m_editeur;
    FiltreEntree* m_entree = nullptr;

    static QPointer<FrmPreferences> s_instance;
};
