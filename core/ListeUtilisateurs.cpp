/*
 * Two-column table model over a vector of accounts: views read names, the mask and headers through
 * data and headerData, while ajouter and removeRows change the vector between the begin and end
 * notifications so attached views stay in step. nom and ligneMotDePasse give back the stored
 * strings by row, for writing the file.
 */
#include "ListeUtilisateurs.h"

int ListeUtilisateurs::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_comptes.size());
}

int ListeUtilisateurs::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ListeUtilisateurs::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return m_comptes[static_cast<size_t>(index.row())].nom;
    // Column 1 always shows the mask, never the stored password line.
    return QString::fromLatin1(kMasque);
}

QVariant ListeUtilisateurs::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    return section == 0 ? QStringLiteral("Utilisateur") : QStringLiteral("Mot de passe");
}

bool ListeUtilisateurs::removeRows(int row, int count, const QModelIndex& parent)
{
    // Ranges past the end are refused: with 3 rows, row 2 and count 2 give 4 > 3 and nothing is
    // removed.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_comptes.erase(m_comptes.begin() + row, m_comptes.begin() + row + count);
    endRemoveRows();
    return true;
}

void ListeUtilisateurs::ajouter(const QString& nom, const QString& ligneMotDePasse)
{
    const int n = rowCount();
    beginInsertRows({}, n, n);
    m_comptes.push_back({nom, ligneMotDePasse});
    endInsertRows();
}

QString ListeUtilisateurs::nom(int ligne) const
{
    // at() throws std::out_of_range for a row outside the list.
    return m_comptes.at(static_cast<size_t>(ligne)).nom;
}

QString ListeUtilisateurs::ligneMotDePasse(int ligne) const
{
    return m_comptes.at(static_cast<size_t>(ligne)).ligneMotDePasse;
}
