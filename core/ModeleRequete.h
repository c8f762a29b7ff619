#pragma once

#include "Base.h"

#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>

#include <memory>

namespace Base {

// A query model that owns the connections its rows are read on: the rows' statement always ends before its
// connection closes, whatever order the owner of the model goes in. With two connections each new statement
// runs on the idle one, so it never sees the snapshot still held by the rows of the previous one that were
// not fetched yet.
class ModeleRequete : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit ModeleRequete(QObject* parent = nullptr);
    ~ModeleRequete() override;

    // Opens one or two connections on the database, after closing the former ones (the rows shown go with
    // them); a list that never writes opens them for reading. Throws Erreur when the database cannot be opened;
    // the model is then closed.
    void ouvrir(const QString& chaineOuChemin, int connexions = 1, Acces acces = Acces::Ecriture);
    // Clears the rows, then closes the connections.
    void fermer();
    [[nodiscard]] bool ouvert() const { return m_nombre > 0; }

    // Runs the statement with its values bound in order and shows its rows. A statement that cannot run
    // throws Erreur and leaves the rows shown as they were; one whose first rows cannot be read throws too.
    void afficher(const QString& sql, const QVariantList& valeurs = {});

private:
    std::unique_ptr<Connexion> m_connexions[2];
    int m_nombre = 0;
    int m_active = 0;
};

} // namespace Base
