/*
 * Looks up code labels and usage flags in the code catalogue through one connection per object.
 * OuvrirConn opens that connection, and every later lookup needs it. A reference, plus a catalogue
 * number for "D", picks one fixed query from a table. The code is then bound without its trailing
 * blanks, and the column's NOCASE collation ignores case. Engine errors are swallowed, so a lookup
 * on a missing table or a closed connection gives an empty label or leaves its outputs as they
 * were.
 */
#include "Class3.h"

#include "Avis.h"
#include "BaseCatalogue.h"

#include <QFileInfo>

#include <array>

namespace {

// One lookup rule: the reference it answers, its catalogue number, its query, and whether the code
// is an act code cut before binding.
struct Reference
{
    const char* reference;
    int catalogue; // for "D" only, else -1
    const char* requete;
    // When true, a trimmed code of eight or more characters is cut to its first seven.
    bool codeActeCcam;
};

// The only tables and columns a lookup reaches; the first row of a code is made the same every time.
constexpr std::array kReferences{
    Reference{"C", -1, "SELECT LibLong FROM CIM WHERE Code = ? ORDER BY rowid LIMIT 1", false},
    Reference{"A", -1, "SELECT LibLong FROM CIM WHERE Code = ? ORDER BY rowid LIMIT 1", false},
    Reference{"D", 0, "SELECT Libelle FROM ACTEM WHERE Code = ? ORDER BY rowid LIMIT 1", false},
    Reference{"D", 1, "SELECT LibLong FROM CCAM WHERE Code = ? ORDER BY Phase, rowid LIMIT 1", true},
    Reference{"D", 2, "SELECT LibLong FROM CCAM0b WHERE Code = ? ORDER BY Phase, rowid LIMIT 1", true},
    Reference{"E", -1, "SELECT Libelle FROM ERREURS_KZ WHERE Code = ? ORDER BY rowid LIMIT 1", false},
    Reference{"CMC", -1, "SELECT Libelle FROM CMC WHERE Code = ? ORDER BY rowid LIMIT 1", false},
    Reference{"GHJ", -1, "SELECT Libelle FROM GHJ WHERE Code = ? ORDER BY rowid LIMIT 1", false},
};

// Only "D" reads the catalogue as a number: ("D", 1) gives the CCAM rule, and ("D", "x") gives
// null. Any other reference matches with -1 whatever catalogue holds, so ("C", 5) still gives the
// CIM rule.
const Reference* choisir(const QString& reference, const QVariant& catalogue)
{
    int numero = -1;
    if (reference == QLatin1String("D")) {
        bool ok = false;
        numero = catalogue.toInt(&ok);
        if (!ok)
            return nullptr;
    }
    for (const Reference& r : kReferences) {
        if (reference == QLatin1String(r.reference) && r.catalogue == numero)
            return &r;
    }
    return nullptr;
}

} // namespace

const QString Class3::kMessageCatalogueAbsent =
    QStringLiteral("Connexion avec les Catalogues non possible !!\r\n"
                   "Vérifier le chemin d'accés au fichier 'CIM.mde', ou son existence.");

Class3::Class3() = default;
Class3::~Class3() = default;

void Class3::OuvrirConn()
{
    // Reset first, so a failed reopen leaves no earlier connection behind, and lookups then find
    // nothing.
    m_connexion.reset();
    const QString chaine = BaseCatalogue::chaineConnexion();
    // The existence check comes first, so a missing file gets its own message rather than an
    // engine error, and it is never created.
    if (!QFileInfo(Base::cheminDe(chaine)).isFile()) {
        Avis::afficher(kMessageCatalogueAbsent, QStringLiteral("Information"), Avis::Icone::Information);
        return;
    }
    try {
        m_connexion = std::make_unique<Base::Connexion>(chaine);
    } catch (const Erreur& e) {
        Avis::afficher(QString::number(e.numero()) + QStringLiteral("\r\n") + e.description(), QStringLiteral("Erreur"),
                       Avis::Icone::Information);
    }
}

QString Class3::FindLib(const QString& code, const QString& reference, const QVariant& catalogue) const
{
    const Reference* r = choisir(reference, catalogue);
    if (r == nullptr || code.isEmpty())
        return {};
    QString cherche = code;
    // Example: " ABCD0011 " trims to eight characters and becomes "ABCD001". A seven-character
    // code is bound as given.
    if (r->codeActeCcam && code.trimmed().size() >= 8)
        cherche = code.trimmed().left(7);

    QString libelle;
    // ZAIGU gets a fixed label even without a connection. A catalogue row for it replaces that
    // label.
    if (code.trimmed().compare(QLatin1String("ZAIGU"), Qt::CaseInsensitive) == 0)
        libelle = QStringLiteral("Code ZAIGU");
    if (!m_connexion)
        return libelle;
    try {
        const QVariant v = m_connexion->valeur(QString::fromLatin1(r->requete), {BaseCatalogue::codeCompare(cherche)});
        if (!v.isNull())
            libelle = v.toString();
    } catch (const Erreur&) {
        // A catalogue without the table finds nothing.
    }
    return libelle;
}

void Class3::FindPrior(const QString& code, QString& P, QString& M, QString& E, QString& D) const
{
    if (code.isEmpty() || !m_connexion)
        return;
    try {
        QSqlQuery q =
            m_connexion->executer(QStringLiteral("SELECT P, M, E, D FROM CIM WHERE Code = ? ORDER BY rowid LIMIT 1"),
                                  {BaseCatalogue::codeCompare(code)});
        if (!q.next())
            return;
        // A flag without a value stops the copy there, as the outputs already written keep theirs.
        QString* sorties[] = {&P, &M, &E, &D};
        // Example: P and M hold values and E is null. P and M are written, while E and D keep the
        // caller's values.
        for (int i = 0; i < 4; ++i) {
            if (q.value(i).isNull())
                return;
            *sorties[i] = q.value(i).toString();
        }
    } catch (const Erreur&) {
    }
}

// The match is exact and case-sensitive, so "i" gives an empty variant.
QVariant Class3::DefPrior(const QString& flag)
{
    if (flag == QLatin1String("I"))
        return QStringLiteral("Interdit");
    if (flag == QLatin1String("O"))
        return QStringLiteral("Oui");
    if (flag == QLatin1String("N"))
        return QStringLiteral("Non");
    if (flag == QLatin1String("E"))
        return QStringLiteral("Eventuel");
    return {};
}
