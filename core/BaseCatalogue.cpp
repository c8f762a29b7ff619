/*
 * Gives every user of the code catalogue one path to it. It builds the connection string from the
 * configured path, creates a fresh catalogue with all its tables and code indexes, tests whether a
 * table exists whatever its case, and trims the trailing blanks from a code before a lookup.
 */
#include "BaseCatalogue.h"

#include "Reglages.h"

namespace BaseCatalogue {

QString chaineConnexion()
{
    return Base::chaineConnexion(Reglages::cheminCatalogue());
}

void creer(const QString& chemin)
{
    Base::creerFichierBase(chemin);
    const Base::Connexion c(chemin);
    // A throw from any statement leaves the transaction uncommitted, so its destructor rolls back
    // every table and index already made. The new file then stays without tables.
    Base::Transaction t(c);
    // FLAG and the scratch tables of Sql are not created here.
    for (const char* ddl :
         {Sql::kCim, Sql::kActem, Sql::kCcam, Sql::kCcam0b, Sql::kCmc, Sql::kGhj, Sql::kErreursKz, Sql::kRecod})
        c.executer(QString::fromLatin1(ddl));
    // Lookups go by code; the recoding reads Recod whole.
    for (const char* index :
         {"CREATE INDEX CIM_Code ON CIM (Code)", "CREATE INDEX ACTEM_Code ON ACTEM (Code)",
          "CREATE INDEX CCAM_Code ON CCAM (Code, Phase)", "CREATE INDEX CCAM0b_Code ON CCAM0b (Code, Phase)",
          "CREATE INDEX CMC_Code ON CMC (Code)", "CREATE INDEX GHJ_Code ON GHJ (Code)",
          "CREATE INDEX ERREURS_KZ_Code ON ERREURS_KZ (Code)"})
        c.executer(QString::fromLatin1(index));
    t.valider();
}

bool tableExiste(const Base::Connexion& c, const QString& table)
{
    // NOCASE on the name lets "cim" find "CIM". A view of that name counts as well.
    return c.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                                   "AND name = ? COLLATE NOCASE"),
                    {table})
               .toInt() > 0;
}

QString codeCompare(const QString& code)
{
    qsizetype n = code.size();
    // Only trailing whitespace goes, so "  A01 " becomes "  A01": leading blanks stay.
    while (n > 0 && code.at(n - 1).isSpace())
        --n;
    return code.left(n);
}

} // namespace BaseCatalogue
