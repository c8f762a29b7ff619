#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The accounts of the users file as the users window lists them: the name, then a fixed mask in place of
// the password. Each row keeps, out of sight, the password line to write back for it.
class ListeUtilisateurs : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr const char* kMasque = "********";

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    void ajouter(const QString& nom, const QString& ligneMotDePasse);
    [[nodiscard]] QString nom(int ligne) const;
    [[nodiscard]] QString ligneMotDePasse(int ligne) const;

private:
    struct Compte
    {
        QString nom;
        QString ligneMotDePasse;
    };
    std::vector<Compte> m_comptes;
};
