#pragma once

#include "ArbreSejours.h"
#include "ContexteNavigateur.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Class1;
class Class2;
class Class3;
class ListePatients;
class QLineEdit;
class QMdiArea;
class QToolBar;
class QTreeWidgetItem;

namespace Base {
class Connexion;
}

namespace Ui {
class Form6;
}

// The patients and stays browser: the patient list above, the stay tree of the current patient below.
// One browser at a time: partage() reaches it and opens a new one when it is closed.
class Form6 : public QWidget
{
    Q_OBJECT

public:
    // The shared browser, created and loaded when none is open.
    static Form6* partage();
    // The menu command: shows the shared browser in the area, bringing it forward when it is open.
    static void afficher(QMdiArea* zone);
    // The open browser, or nullptr: for callers that must not open one.
    [[nodiscard]] static Form6* ouvert();
    // Where a new browser is shown (the main window's MDI area); without one it is a window of its own.
    static void definirZone(QMdiArea* zone);
    // Where the focus goes when an entry window closes: the tree for the stay card and the entry form, the patient
    // list for the patient card.
    enum class Focus { Arbre, Liste };
    // The shared browser brought up to date (opened when closed), as an entry window asks when it closes; a failing
    // read leaves the tree as it stands.
    static void rafraichirPartage(Focus focus = Focus::Arbre);
    // The same once the window closing now has gone; nothing when the main window is closing every child window
    // (it is hidden by then), or when the browser open as the window closed has been closed since, so that no browser
    // opens again behind them.
    static void rafraichirApresFermeture(Focus focus = Focus::Arbre);

    ~Form6() override;

    // The default list: current patients by name.
    void ChargerPatients();
    // Rebuilds the tree for the list's current row.
    void RemplirArbre();
    // Rebuilds the tree and gives the focus to it, or to the list (entry windows call it when they close); the nodes
    // expanded and the current one stay so when they still exist.
    void Rafraichir(Focus focus = Focus::Arbre);
    // The tree rebuilt from what is stored, keeping its expanded nodes and its current node where they still exist.
    void actualiserArbre();
    // The list read again (the same patient current when it still holds him), then the tree as above.
    void actualiser();
    // After a command that changed what is stored (an import, a merge): the open browser, if any, shows it; the list
    // is read again when patients may have come or gone.
    static void actualiserOuvert(bool avecListe);
    // Reads the patient list again, keeping its condition and order (a card saved a patient), and the same patient
    // current; a failure is told and the list kept. Given the patient a card has just added, he is the one made
    // current, the list becoming the one that holds him when its condition leaves him out.
    void relireListe(const QString& ajoute = {});
    // Lists under a movement node the weekly summaries not listed yet; other nodes get nothing.
    void TreeView1_Expand(QTreeWidgetItem* node);
    void TreeView1_NodeClick(QTreeWidgetItem* node);

    // The toolbars' commands, by the button's key; each reads the context afresh.
    void Toolbar1_ButtonClick(const QString& cle);
    void Toolbar2_ButtonClick(const QString& cle);
    // Deletes the current patient (the toolbar's, or the grid's own request on a marked row).
    void DataGrid1_BeforeDelete();
    void DataGrid1_DblClick();
    void DataGrid1_KeyDown(int touche, Qt::KeyboardModifiers etat);
    void TreeView1_DblClick();
    void TreeView1_KeyDown(int touche, Qt::KeyboardModifiers etat);

    // The node of a key, or nullptr.
    [[nodiscard]] QTreeWidgetItem* noeud(const QString& cle) const;
    [[nodiscard]] static QString cleDe(const QTreeWidgetItem* node);
    // The main database's connection string handed to the services.
    [[nodiscard]] const QString& connexion() const { return m_connexion; }
    [[nodiscard]] ListePatients* liste() const { return m_liste.get(); }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    explicit Form6(QWidget* parent = nullptr);

    void Form_Load();
    void creerBarres();
    // One change of the list behind the busy cursor; a failure is told, the list kept, and false returned.
    bool changerListe(const std::function<void()>& changement);
    void Check1_Click();
    void Combo1_Change();
    void Text1_Entree();
    void Command1_Click();
    void DataGrid1_HeadClick(int colonne);
    // Every change of the list puts the current row on its first line and rebuilds the tree once.
    void apresListe();
    // After the list was read again: the patient current before, found again, is made current and shown.
    void replacer(const QString& idPat, int ligneAvant);
    // Makes the row current and shows it; the tree follows, rebuilt too for a row already current when the list
    // was read again.
    void allerA(int ligne, bool relue = true);
    // The list's condition told beside the filters.
    void montrerFiltre();
    // A character typed in the list: the first row that begins with it, when the list's order can tell.
    void DataGrid1_Caractere(const QString& caractere);
    // Shift+Space, as a click on the row selector: the current row is marked for deletion.
    void marquerLigne(int ligne);
    // Runs a rebuild; the same patient still current, his expanded and current nodes are found again.
    void garderEtat(const std::function<void()>& reconstruire);
    // The error's number and description (a failed list, load or summary listing).
    void signaler(const Erreur& e, const QString& titre = QStringLiteral("Erreur"),
                  QMessageBox::Icon icone = QMessageBox::Warning);
    // The same led by the source of the error (a failed tree rebuild).
    void signalerSource(const Erreur& e, const QString& titre);
    // Each toolbar command runs here: a failure is told and the browser stays usable.
    void lancer1(const QString& cle);
    void lancer2(const QString& cle);
    void supprimerSejour(Class2& sejours, const ContexteNavigateur& c);
    void supprimerResume(Class1& resumes, const ContexteNavigateur& c);
    void couper(const ContexteNavigateur& c);
    void coller(const ContexteNavigateur& c);
    void annulerCouper();
    // Files the cut stay under the patient; false, after saying why, when nothing moved.
    bool DeplacerSejour(const QString& idPat);
    // Removes the node with its descendants, their keys with it; the context follows the node then current.
    void retirerNoeud(QTreeWidgetItem* node);
    void activer(const char* cle, bool actif);
    // The command context of the current patient and node.
    [[nodiscard]] ContexteNavigateur contexte() const;
    // Whether the patient key names a stored patient.
    [[nodiscard]] bool patientConnu(const QString& idPat) const;
    // Nodes whose key is already in the tree are skipped.
    void ajouterNoeuds(const std::vector<ArbreSejours::Noeud>& noeuds);

    std::unique_ptr<Ui::Form6> ui;
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;

    QString m_connexion;
    std::unique_ptr<Base::Connexion> m_propre; // the window's own connection (stay moves)
    std::unique_ptr<ListePatients> m_liste;
    std::unique_ptr<ArbreSejours> m_arbre;
    std::unique_ptr<Class3> m_catalogue;
    QHash<QString, QTreeWidgetItem*> m_cles;
    // The row marked by a click on its header, -1 when none: only a marked row may be deleted from the grid.
    int m_ligneMarquee = -1;
    // The last stay cut and the patient it was cut from, kept until the next cut.
    QString m_sejourCoupe;
    QString m_patientOrigine;

    static QPointer<Form6> s_instance;
    static QPointer<QMdiArea> s_zone;
};
