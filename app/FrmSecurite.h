#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class FrmSecurite;
}

// The login window: the main database to work on, a user name and a password checked against the users
// file. When no users file exists at all it first creates the administrator account.
class FrmSecurite : public QDialog
{
    Q_OBJECT
public:
    struct Identification
    {
        qint16 niveau = -1; // 1 administrator, 2 other account, -1 given up or users file unreadable
        QString base;       // the database path written into Fichiers Base
    };

    // Shows the window modally and returns once the level is settled.
    [[nodiscard]] static Identification identifier(QWidget* parent = nullptr);

    explicit FrmSecurite(QWidget* parent = nullptr);
    ~FrmSecurite() override;

    // 0 while the window is open, then 1, 2 or -1.
    [[nodiscard]] qint16 Securite() const { return m_niveau; }
    [[nodiscard]] QString base() const;

    // Adds every non-blank value of section Bases of the settings file to the database list.
    void ChargerBases(const QString& fichierIni);

public Q_SLOTS:
    void reject() override;

private:
    void valider();
    [[nodiscard]] bool creerAdministrateur();
    void parcourir();
    void entree(QWidget* champ);
    void afficherPremierLancement(bool oui);

    std::unique_ptr<Ui::FrmSecurite> ui;
    QString m_baseAuChargement;
    qint16 m_niveau = 0;
    bool m_premierLancement = false;
};
