#pragma once

#include "Cdlg.h"
#include "Form7.h"
#include "Requetes.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class FiltreEntree;
class QMdiArea;

namespace Ui {
class FrmRequetes;
}

// "Formulaire de Requêtes SQL": composes a query from the lists of tables, fields and keywords, keeps it under
// a name, runs it into a new viewer and writes its result to a CSV file. One at a time, beside the main
// window's other windows. Its rules live in Requetes; its connection and the viewers' are read-only.
class FrmRequetes : public QWidget
{
    Q_OBJECT

public:
    // The open tool, or a new one that loads at its first showing.
    static FrmRequetes* partage();
    // The open tool, or nullptr.
    [[nodiscard]] static FrmRequetes* ouvert();

    ~FrmRequetes() override;

    // The main database's connection string, used when the window loads.
    void Connection(const QString& connexion);
    // The saved-queries file that "Enre&gistrer" adds to.
    void Fic_Sql(const QString& fichier);

    // Loads the window at its first showing and shows it in the area (the main window's when none is given);
    // an open window is only brought forward.
    void afficher(QMdiArea* zone = nullptr);

    // The saved queries read at load, in the order of list 3.
    [[nodiscard]] const QList<Requetes::Entree>& entrees() const { return m_entrees; }
    // Each result opens a new viewer; the last one opened.
    [[nodiscard]] Form7* dernierResultat() const { return m_dernierResultat; }
    // The window's own file dialog.
    Cdlg CDLG1;

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    explicit FrmRequetes(QWidget* parent = nullptr);

    void Form_Load();
    void ListerTables();
    void ListerChamps();
    void ChargerRequetes(const QString& fichier);
    void ListerRequetes();

    // Adds a piece at the end of the statement, wherever the caret is.
    void ajouter(const QString& morceau);
    void choisir(int liste, int index);
    void entree(QWidget* champ);

    void Executer();
    void ExecuterRequete(const QString& texte);
    void AfficherResultat(const QString& texte);
    void ExporterResultatCsv(const QString& texte);
    void Enregistrer();
    void Raz();
    void Quitter();

    std::unique_ptr<Ui::FrmRequetes> ui;
    FiltreEntree* m_entree = nullptr;
    Requetes m_requetes;
    QString m_connexion;
    QString m_ficSql;
    QList<Requetes::Entree> m_entrees;
    bool m_charge = false;
    // While an export writes its file, the window's commands wait and it cannot be closed.
    bool m_exportEnCours = false;
    QPointer<Form7> m_dernierResultat;

    static QPointer<FrmRequetes> s_instance;
};
