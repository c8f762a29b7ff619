/*
 * Query model that owns the connections its rows are read on. ouvrir builds every new connection
 * before storing any, fermer clears the rows before resetting the connections, and afficher runs
 * each statement on the connection not holding the current rows, then records it as the active
 * one. All three share m_nombre and m_active, which afficher uses to pick the connection.
 */
#include "ModeleRequete.h"

#include "TextesErreurs.h"

#include "Erreur.h"

#include <QSqlError>

namespace Base {

ModeleRequete::ModeleRequete(QObject* parent) : QSqlQueryModel(parent) {}

ModeleRequete::~ModeleRequete()
{
    fermer();
}

void ModeleRequete::ouvrir(const QString& chaineOuChemin, int connexions, Acces acces)
{
    fermer();
    // Any count below 2 opens one connection; any count of 2 or more opens two.
    const int n = connexions < 2 ? 1 : 2;
    // Built into locals first: a constructor that throws leaves the model closed, as fermer left
    // it, with nothing half stored.
    std::unique_ptr<Connexion> nouvelles[2];
    for (int i = 0; i < n; ++i)
        nouvelles[i] = std::make_unique<Connexion>(chaineOuChemin, acces);
    for (int i = 0; i < n; ++i)
        m_connexions[i] = std::move(nouvelles[i]);
    m_nombre = n;
    m_active = 0;
}

void ModeleRequete::fermer()
{
    // The rows' statement first: a connection removed under it would leave it dangling.
    clear();
    m_nombre = 0;
    for (auto& c : m_connexions)
        c.reset();
}

void ModeleRequete::afficher(const QString& sql, const QVariantList& valeurs)
{
    if (m_nombre == 0)
        throw Erreur(QStringLiteral("Aucune base de données n'est ouverte pour cette liste."));
    // With two connections, the one not holding the rows: active 0 gives 1. With one connection,
    // always 0.
    const int libre = m_nombre == 2 ? 1 - m_active : 0;
    Requete r(*m_connexions[libre], sql, Requete::Parcours::Libre);
    r.executer(valeurs);
    setQuery(std::move(r).requete());
    // Recorded only after the rows moved to the new statement, so the next call takes the other
    // connection.
    m_active = libre;
    if (lastError().isValid()) {
        bool ok = false;
        // A native error code that is not a number is reported as -1.
        const int n = lastError().nativeErrorCode().toInt(&ok);
        throw Erreur(ok ? n : -1, TextesErreurs::descriptionBase(ok ? n : -1, lastError().text()));
    }
}

} // namespace Base
