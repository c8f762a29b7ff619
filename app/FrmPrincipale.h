#pragma once

#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class frmSplash;

namespace Ui {
class FrmPrincipale;
}

// The MDI frame "VANTOR": the menu bar through which every command is reached, the main database's
// connection string, and the administrator's menus granted by the login level.
class FrmPrincipale : public QMainWindow
{
    Q_OBJECT

public:
    enum class Acces { Tous, Administrateur };

    explicit FrmPrincipale(QWidget* parent = nullptr);
    ~FrmPrincipale() override;

    // Load-time checks: settings layout mark, connection string, catalogue items that need tables of the
    // catalogue database, then the main database's upgrades (Module1::MettreANiveauBase). A failing step is
    // told and skipped.
    void Charger();

    [[nodiscard]] const QString& sConnexion() const { return m_sConnexion; }
    // The main database named anew in the settings (the preferences): the connection string follows it.
    void relireConnexion();

    // The login level: 1 enables the deletions and the user accounts.
    void setSecurite(qint16 niveau);
    [[nodiscard]] qint16 securite() const { return m_securite; }

    // The medical units command, reachable from other windows as from the menu.
    void mnuComplementsCatalogueUM_Click();

    // Closes every child window but that one (and the sub-window holding it), each in its own way. False when
    // one stays open.
    bool fermerAutresFenetres(const QWidget* garder);

    // Wires a menu item to its command and enables it (unless its state keeps it disabled). An
    // administrator's item stays disabled until the login level is 1, and its command also checks the level
    // when it runs.
    void brancher(QAction* action, std::function<void()> commande, Acces acces = Acces::Tous);

    [[nodiscard]] QMdiArea* zoneMdi() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void remplirFenetres();
    void afficherInformations();
    void afficherRapport();
    void compacter();
    void aPropos();
    void support();
    void envoiTutelle();

    void etatBloque(QAction* action, bool bloque);

    std::unique_ptr<Ui::FrmPrincipale> ui;
    QString m_sConnexion;
    // Items wired to a command, and items whose state keeps them disabled even so.
    QSet<QAction*> m_branchees;
    QSet<QAction*> m_bloquees;
    // The administrator's items wired before the login level granted them.
    QSet<QAction*> m_reservees;
    qint16 m_securite = 0;
    // The about box: one object, shown again each time; a separate window that may outlive the frame.
    std::unique_ptr<frmSplash> m_aPropos;
};
