/*
 * Lists, inserts and deletes the rows of the medical-units table through one optional connection
 * to the main database. Every query goes through connexion(), which throws an Erreur when none is
 * open, so Connection must come first and fermer makes later calls throw. Codes go through
 * codeComplet both before insertion and before the lookup for deletion, so the stored and searched
 * forms match.
 */
#include "CatalogueUM.h"

#include "Base.h"
#include "Erreur.h"
#include "TextesErreurs.h"

#include <sqlite3.h>

namespace {

const QString kInformation = QStringLiteral("Information");

const Base::Connexion& connexion(const std::unique_ptr<Base::Connexion>& c)
{
    if (!c)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    return *c;
}

// The table's key refuses the unit: its code is there already (letter case aside).
bool estDoublon(const Erreur& e)
{
    // Masking the low byte reduces an extended SQLite code to its primary one, so
    // SQLITE_CONSTRAINT_PRIMARYKEY (1555) and SQLITE_CONSTRAINT_UNIQUE (2067) both match
    // SQLITE_CONSTRAINT (19).
    return (e.numero() & 0xFF) == SQLITE_CONSTRAINT;
}

} // namespace

CatalogueUM::CatalogueUM() = default;
CatalogueUM::~CatalogueUM() = default;

void CatalogueUM::Connection(const QString& chaineConnexion)
{
    // The former connection is closed first, so a failed open leaves none (ouvert() false) rather
    // than the old one.
    m_connexion.reset();
    m_connexion = std::make_unique<Base::Connexion>(chaineConnexion);
}

void CatalogueUM::fermer()
{
    m_connexion.reset();
}

std::vector<CatalogueUM::Unite> CatalogueUM::RemplirListeUM() const
{
    std::vector<Unite> unites;
    Base::Requete r(connexion(m_connexion), QStringLiteral("SELECT Um, LibelleUm FROM UM ORDER BY rowid"));
    r.executer();
    while (r.suivant())
        unites.push_back({r.valeur(0).toString(), r.valeur(1).isNull() ? QString() : r.valeur(1).toString()});
    return unites;
}

QString CatalogueUM::codeComplet(const QString& code)
{
    return code.leftJustified(kLongueurCode, QLatin1Char(' '));
}

bool CatalogueUM::Ajouter(QString& code, QString& libelle, Groupage::Interlocuteur& interlocuteur)
{
    // The length is checked before padding: "ABCDE" is refused, while "AB" becomes "AB  ".
    if (code.size() > kLongueurCode) {
        interlocuteur.message(kTropLong, kInformation, Icone::Information);
        return false;
    }
    if (code.trimmed().isEmpty()) {
        interlocuteur.message(kCodeVide, kInformation, Icone::Information);
        return false;
    }
    code = codeComplet(code);
    if (libelle.isEmpty())
        libelle = QStringLiteral(" ");
    try {
        AjouterUM(code, libelle);
    } catch (const Erreur& e) {
        // A constraint failure is told as an already entered unit; any other error is told with
        // its own text.
        interlocuteur.message(estDoublon(e) ? kDejaSaisie : TextesErreurs::message(e), kInformation,
                              Icone::Information);
        return false;
    }
    return true;
}

void CatalogueUM::AjouterUM(const QString& code, const QString& libelle)
{
    connexion(m_connexion).executer(QStringLiteral("INSERT INTO UM (Um, LibelleUm) VALUES (?, ?)"), {code, libelle});
}

QStringList CatalogueUM::SupprimerUM(const QString& code)
{
    QStringList supprimes;
    try {
        const Base::Connexion& c = connexion(m_connexion);
        const QString cle = codeComplet(code);
        // The read and the delete share one transaction, so the list returned names the rows the
        // delete targets. Any Erreur returns an empty list without reaching valider.
        Base::Transaction t(c);
        Base::Requete lus(c, QStringLiteral("SELECT Um FROM UM WHERE Um = ? ORDER BY rowid"));
        lus.executer({cle});
        while (lus.suivant())
            supprimes << lus.valeur(0).toString();
        lus.finir();
        c.executer(QStringLiteral("DELETE FROM UM WHERE Um = ?"), {cle});
        t.valider();
    } catch (const Erreur&) {
        return {};
    }
    return supprimes;
}
