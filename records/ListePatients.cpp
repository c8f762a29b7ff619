#include "ListePatients.h"

#include "Avis.h"
#include "Casse.h"
#include "Schema.h"
#include "Semaines.h"

#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSqlQuery>

#include <algorithm>
#include <set>
#include <utility>

namespace {

const char* const kColonnes[ListePatients::NombreColonnes] = {"IdPat", "Nom",     "Prenom",  "DateN",
                                                              "Sexe",  "CodeGeo", "Archiver"};

// Rows counted through an index, at least, between two rows whose keys are kept: a jump far from every known row
// notes a key at each step, so that the next jump nearby counts from there.
constexpr int kPas = 4096;
// Keys kept at most; past them every other one goes, which keeps them spread over the list.
constexpr size_t kReperes = 4096;
// Spellings of a name's beginning looked up in the name index, each a range of it.
constexpr int kOrthographesMax = 8;
// Trigrams of a searched text that its rows must hold.
constexpr int kTrigrammesMax = 12;
// A text of one or two characters is looked up in the index's terms while they stay below these counts; past
// them its rows are many, and reading the table finds the first ones sooner.
constexpr int kTermesMax = 400;
constexpr qint64 kDocumentsMax = 40000;

constexpr char32_t kFinChamp = Schema::kFinChampRecherche;

const QString kTermes = QStringLiteral("PATIENT_Termes");

QString entreGuillemets(QString terme)
{
    terme.replace(u'"', QStringLiteral("\"\""));
    return u'"' + terme + u'"';
}

// Character by character: QString::fromUcs4 would take a first U+FEFF or U+FFFE for a byte order mark.
QString texteDe(const std::u32string& s)
{
    QString r;
    r.reserve(static_cast<qsizetype>(s.size()));
    for (const char32_t c : s)
        r += QChar::fromUcs4(c);
    return r;
}

// A bound of a range, given as its UTF-8 bytes to "CAST(? AS TEXT)": a text bound as such loses a first character
// that reads as a byte order mark (U+FEFF, U+FFFE) on its way to the engine.
QVariant borne(const std::u32string& s)
{
    return texteDe(s).toUtf8();
}

// Every spelling of the characters that folds as they do, at most max of them (none past it).
std::vector<std::u32string> orthographes(const std::u32string& cars, size_t max, bool commeLIndexDesNoms = false)
{
    std::vector<std::u32string> r{std::u32string()};
    for (const char32_t c : cars) {
        std::vector<char32_t> v;
        for (char32_t x : Casse::variantes(c)) {
            // The name index compares ASCII letters without their case.
            if (commeLIndexDesNoms && x >= 'A' && x <= 'Z')
                x += 32;
            if (std::find(v.begin(), v.end(), x) == v.end())
                v.push_back(x);
        }
        if (r.size() * v.size() > max)
            return {};
        std::vector<std::u32string> suite;
        for (const std::u32string& debut : r)
            for (const char32_t x : v)
                suite.push_back(debut + x);
        r = std::move(suite);
    }
    return r;
}

// The character just after c, or 0 when there is none.
char32_t suivant(char32_t c)
{
    if (c >= QChar::LastValidCodePoint)
        return 0;
    return c == 0xD7FF ? 0xE000 : c + 1;
}

// The ranges of the name index ([from, to) in its order) that hold every name beginning with the text as the
// LIKE of the connection compares them, or none when the text gives no range. As many characters of the text are
// taken as keep the spellings few; the LIKE then keeps the names that begin with the whole text.
std::vector<std::pair<QVariant, QVariant>> plagesDesNoms(const QString& debut)
{
    const QList<uint> tous = debut.toUcs4();
    // The LIKE's pattern, bound as a text, reaches the engine without such a first character, and a lone surrogate
    // as the engine codes it: the ranges would not hold the names it keeps.
    if (!debut.isValidUtf16() || (!tous.isEmpty() && (tous.front() == 0xFEFF || tous.front() == 0xFFFE)))
        return {};
    std::vector<std::u32string> retenues;
    std::u32string cars;
    for (const uint c : tous) {
        if (!suivant(c))
            break;
        cars += static_cast<char32_t>(c);
        std::vector<std::u32string> o = orthographes(cars, kOrthographesMax, true);
        if (o.empty())
            break;
        retenues = std::move(o);
    }
    std::vector<std::pair<QVariant, QVariant>> plages;
    for (std::u32string& s : retenues) {
        std::u32string fin = s;
        fin.back() = suivant(fin.back());
        // The index reads an ASCII capital as its small letter: past "@" comes "[", which still lies after
        // every name beginning with s.
        if (fin.back() >= 'A' && fin.back() <= 'Z')
            fin.back() = '[';
        plages.emplace_back(borne(s), borne(fin));
    }
    return plages;
}

// The search index's expression for a text of three characters or more: the rows that hold each of its
// trigrams, in any of their spellings.
QString expressionTrigrammes(const std::u32string& cars)
{
    QStringList groupes;
    std::set<std::u32string> vus;
    for (size_t i = 0; i + 3 <= cars.size() && groupes.size() < kTrigrammesMax; ++i) {
        const std::u32string trigramme = cars.substr(i, 3);
        std::u32string plie;
        for (const char32_t c : trigramme)
            plie += Casse::plier(c);
        if (!vus.insert(plie).second)
            continue;
        QStringList termes;
        for (const std::u32string& o : orthographes(trigramme, 512))
            termes << entreGuillemets(texteDe(o));
        // A trigram spelt too many ways is left out: the others still narrow the rows.
        if (!termes.isEmpty())
            groupes << u'(' + termes.join(QStringLiteral(" OR ")) + u')';
    }
    return groupes.join(QStringLiteral(" AND "));
}

std::u32string caracteres(const QString& texte)
{
    std::u32string r;
    for (const uint c : texte.toUcs4())
        r += static_cast<char32_t>(c);
    return r;
}

// Whether the index can answer for the text: not empty (every row), without the character that closes its
// columns, and without a lone surrogate (the engine codes it as the rows hold it, not as a character).
bool indexable(const QString& texte, const std::u32string& cars)
{
    return !cars.empty() && cars.find(kFinChamp) == std::u32string::npos && texte.isValidUtf16();
}

QString motifLike(const QString& texte)
{
    return u'%' + Base::motifLitteral(texte) + u'%';
}

// The five columns of the search, as the list always compared them.
const QString kRechercheLike =
    QStringLiteral("(P.Nom LIKE ? ESCAPE '\\' OR P.Prenom LIKE ? ESCAPE '\\' OR P.IdPat LIKE ? ESCAPE '\\'"
                   " OR P.DateN LIKE ? ESCAPE '\\' OR P.CodeGeo LIKE ? ESCAPE '\\')");

// What the search looks up in the index: nothing (the table is read), no row at all, or an expression.
struct Consultation
{
    enum class Genre { Table, Aucune, Index };
    Genre genre = Genre::Table;
    QString expression;
};

// What the index gives for the condition: for a searched text of three characters or more, the rows that hold
// each of its trigrams; for one or two, when the index's terms can be read on c, the rows of the terms that begin
// with them (every character of a column begins one). Anything else reads the table.
Consultation consulter(const ListePatients::Condition& condition, const Base::Connexion* c)
{
    const std::u32string cars = caracteres(condition.valeur);
    if (condition.genre != ListePatients::Condition::Genre::Recherche || !indexable(condition.valeur, cars))
        return {};
    if (cars.size() >= 3) {
        QString expression = expressionTrigrammes(cars);
        if (expression.isEmpty())
            return {};
        return {Consultation::Genre::Index, std::move(expression)};
    }
    // The index holds U+FFFE and U+FFFF as U+FFFD, as the engine reads them: no term begins with them.
    if (!c || std::any_of(cars.begin(), cars.end(), [](char32_t x) { return x == 0xFFFE || x == 0xFFFF; }))
        return {};
    const std::vector<std::u32string> debuts = orthographes(cars, 64);
    if (debuts.empty())
        return {};
    QStringList termes;
    qint64 documents = 0;
    Base::Requete r(*c, QStringLiteral("SELECT term, doc FROM temp.%1 WHERE term >= CAST(? AS TEXT) AND "
                                       "term < CAST(? AS TEXT)")
                            .arg(kTermes));
    for (const std::u32string& o : debuts) {
        std::u32string fin = o;
        fin.back() = suivant(fin.back());
        if (!fin.back())
            return {};
        r.executer({borne(o), borne(fin)});
        while (r.suivant()) {
            termes << entreGuillemets(r.valeur(0).toString());
            documents += r.valeur(1).toLongLong();
            if (termes.size() > kTermesMax || documents > kDocumentsMax)
                return {};
        }
    }
    if (termes.isEmpty())
        return {Consultation::Genre::Aucune, {}};
    return {Consultation::Genre::Index, termes.join(QStringLiteral(" OR "))};
}

// Dates are stored "ddmmyyyy": as text they would sort by day first. The three keys of their order, year, month
// and day, are the expressions of the dates' indexes word for word, so that the indexes serve, with the names a
// list made of several reads orders them by.
struct CleDate
{
    const char* expression;
    const char* nom;
};
constexpr CleDate kClesDate[] = {
    {"substr(P.DateN, 5, 4)", "TriA"}, {"substr(P.DateN, 3, 2)", "TriM"}, {"substr(P.DateN, 1, 2)", "TriJ"}};

// The list's columns read from P, with the row's place; for the order of birth dates, the keys of that order.
QString colonnes(const QString& rang, bool clesDate)
{
    QString s = QStringLiteral("P.IdPat AS IdPat, P.Nom AS Nom, P.Prenom AS Prenom, P.DateN AS DateN, P.Sexe AS Sexe, "
                               "P.CodeGeo AS CodeGeo, P.Archiver AS Archiver, %1 AS Rang")
                    .arg(rang);
    if (clesDate)
        for (const CleDate& c : kClesDate)
            s += QStringLiteral(", %1 AS %2").arg(QLatin1String(c.expression), QLatin1String(c.nom));
    return s;
}

// The keys that order the list and give each row one place: the sort column, then what the index of that column
// holds after it; the rowid last (given by each part of the list, not here).
void definirCles(ListePatients::Plan& p, const ListePatients::Condition& condition, std::optional<int> tri)
{
    using C = ListePatients;
    constexpr int rang = C::NombreColonnes;
    const auto cles = [&](QStringList expressions, QStringList noms, std::vector<int> colonnesCle) {
        p.expressions = std::move(expressions);
        p.noms = std::move(noms) << QStringLiteral("Rang");
        colonnesCle.push_back(rang);
        p.colonnesCle = std::move(colonnesCle);
    };
    const auto parNom = [&] {
        cles({QStringLiteral("P.Nom"), QStringLiteral("P.Prenom")}, {QStringLiteral("Nom"), QStringLiteral("Prenom")},
             {C::Nom, C::Prenom});
    };
    if (!tri || *tri < 0 || *tri >= C::NombreColonnes) {
        if (condition.genre == C::Condition::Genre::Recherche)
            cles({}, {}, {});
        else
            parNom();
        return;
    }
    switch (*tri) {
    case C::Nom:
        parNom();
        break;
    case C::DateN: {
        p.clesDate = true;
        QStringList expressions;
        QStringList noms;
        for (const CleDate& c : kClesDate) {
            expressions << QLatin1String(c.expression);
            noms << QLatin1String(c.nom);
        }
        cles(std::move(expressions), std::move(noms), {rang + 1, rang + 2, rang + 3});
        break;
    }
    default:
        cles({QStringLiteral("P.") + QLatin1String(kColonnes[*tri])}, {QLatin1String(kColonnes[*tri])}, {*tri});
        break;
    }
}

ListePatients::Plan plan(const ListePatients::Condition& condition, std::optional<int> tri,
                         const Consultation& consultation)
{
    using G = ListePatients::Condition::Genre;
    ListePatients::Plan p;
    definirCles(p, condition, tri);
    const QString patient = QStringLiteral("P.rowid");
    const QString depuisPatient = QStringLiteral("FROM PATIENT AS P WHERE ");
    switch (condition.genre) {
    case G::Archiver: {
        // Every order of the list has an index that begins with the archive flag: the list is a range of it, read
        // in its order, and a row far in it is reached by counting through that index alone.
        const int archiver = condition.valeur.toInt();
        p.branches.push_back({patient, depuisPatient + QStringLiteral("P.Archiver = ?"), {archiver}});
        // The current patients are most of the table: they are counted as the table less the others, each part
        // read from the smallest index that holds it.
        if (archiver == 0) {
            p.comptage = QStringLiteral("SELECT (SELECT count(*) FROM PATIENT) - (SELECT count(*) FROM PATIENT "
                                        "WHERE Archiver IS NULL OR Archiver < ? OR Archiver > ?)");
            p.valeursComptage << archiver << archiver;
        } else {
            p.comptage = QStringLiteral("SELECT count(*) FROM PATIENT WHERE Archiver = ?");
            p.valeursComptage << archiver;
        }
        break;
    }
    case G::Initiale: {
        const QString like = QStringLiteral("P.Nom LIKE ? ESCAPE '\\'");
        const QString motif = Base::motifLitteral(condition.valeur) + u'%';
        const auto plages = plagesDesNoms(condition.valeur);
        if (plages.empty())
            p.branches.push_back({patient, depuisPatient + like, {motif}});
        for (const auto& [de, a] : plages)
            p.branches.push_back(
                {patient,
                 depuisPatient + QStringLiteral("P.Nom >= CAST(? AS TEXT) AND P.Nom < CAST(? AS TEXT) AND ") + like,
                 {de, a, motif}});
        break;
    }
    case G::Recherche: {
        const QString motif = motifLike(condition.valeur);
        const QVariantList motifs{motif, motif, motif, motif, motif};
        if (consultation.genre == Consultation::Genre::Index) {
            const QString table = QLatin1String(Schema::kTableRecherche);
            p.branches.push_back(
                {table + QStringLiteral(".rowid"),
                 QStringLiteral("FROM %1 JOIN PATIENT AS P ON P.rowid = %1.rowid WHERE %1 MATCH ? AND ").arg(table) +
                     kRechercheLike,
                 QVariantList{consultation.expression} + motifs});
        } else if (consultation.genre == Consultation::Genre::Aucune) {
            p.branches.push_back({patient, depuisPatient + QStringLiteral("0 AND ") + kRechercheLike, motifs});
        } else {
            p.branches.push_back({patient, depuisPatient + kRechercheLike, motifs});
        }
        break;
    }
    }
    if (p.comptage.isEmpty()) {
        QStringList parties;
        for (const ListePatients::Branche& b : p.branches) {
            parties << QStringLiteral("SELECT 1 ") + b.depuis;
            p.valeursComptage << b.valeurs;
        }
        p.comptage = QStringLiteral("SELECT count(*) FROM (%1)").arg(parties.join(QStringLiteral(" UNION ALL ")));
    }
    return p;
}

// One term of a range of keys: the key (by its rank), its comparison, and whether the key's value is bound to it.
struct Terme
{
    int cle;
    const char* comparaison;
    bool lie;
};

// A range of the list's keys, which its indexes read in their order.
struct Troncon
{
    std::vector<Terme> termes;
    QVariantList valeurs;
    // The first keys, which the range holds equal: its order is that of the keys after them. (Named in the order
    // too, a key that an expression gives would keep the engine from reading the index in its order.)
    int egales = 0;
    // A further condition on the rows (a text of the program's own), its values after those of the terms.
    QString condition = {};
};

// The ranges that hold the rows after the key (before it when arriere; the key's own row too when inclus), in the
// order the rows come: first those whose keys but the last equal the key's, then those whose keys but the last two
// do, and so on. An empty key: the whole list. A null key comes before every value, as the order puts it.
std::vector<Troncon> troncons(const std::vector<QVariant>& cle, bool arriere, bool inclus)
{
    if (cle.empty())
        return {Troncon{}};
    std::vector<Troncon> r;
    const int n = static_cast<int>(cle.size());
    for (int j = n - 1; j >= 0; --j) {
        Troncon egaux;
        for (int i = 0; i < j; ++i) {
            egaux.termes.push_back({i, " IS ?", true});
            egaux.valeurs << cle[static_cast<size_t>(i)];
        }
        egaux.egales = j;
        const QVariant& v = cle[static_cast<size_t>(j)];
        // The last key is the rowid, never null.
        const bool dernier = j == n - 1;
        Troncon t = egaux;
        if (!arriere) {
            if (v.isNull()) {
                t.termes.push_back({j, " IS NOT NULL", false});
            } else {
                t.termes.push_back({j, dernier && inclus ? " >= ?" : " > ?", true});
                t.valeurs << v;
            }
            r.push_back(std::move(t));
        } else if (!v.isNull()) {
            t.termes.push_back({j, dernier && inclus ? " <= ?" : " < ?", true});
            t.valeurs << v;
            r.push_back(std::move(t));
            if (!dernier) {
                egaux.termes.push_back({j, " IS NULL", false});
                egaux.egales = j + 1;
                r.push_back(std::move(egaux));
            }
        }
    }
    return r;
}

// What a statement of a list gives: its rows, the keys of one row, or the count of its rows.
enum class Quoi { Lignes, Cle, Compte };

// The statement reading the list's rows within the range, in the list's order (reversed when arriere): for Lignes
// the first rows (their number bound last), for Cle the keys of the row at an offset (bound last).
QString texteSql(const ListePatients::Plan& p, const Troncon& t, bool arriere, Quoi quoi)
{
    QStringList parties;
    for (const ListePatients::Branche& b : p.branches) {
        const auto expression = [&](int cle) { return cle < p.expressions.size() ? p.expressions.at(cle) : b.rang; };
        QString selection;
        if (quoi == Quoi::Lignes) {
            selection = colonnes(b.rang, p.clesDate);
        } else if (quoi == Quoi::Cle) {
            QStringList cles;
            for (int i = 0; i < p.noms.size(); ++i)
                cles << expression(i) + QStringLiteral(" AS ") + p.noms.at(i);
            selection = cles.join(QStringLiteral(", "));
        } else {
            selection = QStringLiteral("1");
        }
        QString partie = QStringLiteral("SELECT ") + selection + u' ' + b.depuis;
        for (const Terme& terme : t.termes)
            partie += QStringLiteral(" AND ") + expression(terme.cle) + QLatin1String(terme.comparaison);
        if (!t.condition.isEmpty())
            partie += QStringLiteral(" AND (") + t.condition + u')';
        parties << partie;
    }
    const QString lignes = parties.join(QStringLiteral(" UNION ALL "));
    if (quoi == Quoi::Compte)
        return QStringLiteral("SELECT count(*) FROM (%1)").arg(lignes);
    QStringList ordre;
    for (qsizetype i = t.egales; i < p.noms.size(); ++i)
        ordre << (arriere ? p.noms.at(i) + QStringLiteral(" DESC") : p.noms.at(i));
    return lignes + QStringLiteral(" ORDER BY ") + ordre.join(QStringLiteral(", ")) +
           (quoi == Quoi::Cle ? QStringLiteral(" LIMIT 1 OFFSET ?") : QStringLiteral(" LIMIT ?"));
}

QVariantList valeursSql(const ListePatients::Plan& p, const Troncon& t)
{
    QVariantList v;
    for (const ListePatients::Branche& b : p.branches)
        v << b.valeurs << t.valeurs;
    return v;
}

// The keys of the row at that offset of the range, by the statement of texteSql's Cle; none when the range holds
// fewer rows.
std::optional<std::vector<QVariant>> lireCle(Base::Requete& r, const ListePatients::Plan& p, const Troncon& t,
                                             qint64 ecart)
{
    r.executer(valeursSql(p, t) << ecart);
    std::optional<std::vector<QVariant>> cle;
    if (r.suivant()) {
        cle.emplace();
        for (int k = 0; k < p.noms.size(); ++k)
            cle->push_back(r.valeur(k));
    }
    r.finir();
    return cle;
}

} // namespace

ListePatients::ListePatients(const QString& chaineConnexion, QObject* parent)
    : QAbstractTableModel(parent), m_connexion(std::make_unique<Base::Connexion>(chaineConnexion))
{
    m_index = Schema::rechercheIndexee(*m_connexion);
    if (m_index) {
        try {
            m_connexion->executer(
                QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.%1 USING fts5vocab(main, %2, row)")
                    .arg(kTermes, QLatin1String(Schema::kTableRecherche)));
        } catch (const Erreur&) {
            // Without its terms the index still answers texts of three characters or more.
            m_termes = false;
        }
    }
}

ListePatients::~ListePatients()
{
    // The statements first: they must not outlive their connection.
    m_lecteur.reset();
}

ListePatients::Requete ListePatients::construire(const Condition& condition, std::optional<int> tri)
{
    const Plan p = plan(condition, tri, consulter(condition, nullptr));
    QString sql = texteSql(p, {}, false, Quoi::Lignes);
    sql.chop(QStringLiteral(" LIMIT ?").size());
    return {sql, valeursSql(p, {})};
}

bool ListePatients::parLIndex(const Condition& condition) const
{
    return condition.genre == Condition::Genre::Recherche && m_index &&
           indexable(condition.valeur, caracteres(condition.valeur));
}

ListePatients::Plan ListePatients::planifier(const Base::Connexion& c, const Condition& condition,
                                             std::optional<int> tri, bool index) const
{
    return plan(condition, tri, index ? consulter(condition, m_termes ? &c : nullptr) : Consultation{});
}

Base::Requete& ListePatients::requete(Lecteur& l, const QString& sql) const
{
    std::unique_ptr<Base::Requete>& r = l.requetes[sql];
    if (!r)
        r = std::make_unique<Base::Requete>(*m_connexion, sql);
    return *r;
}

std::vector<ListePatients::Ligne> ListePatients::lireDepuis(Lecteur& l, const Cle& cle, bool arriere, bool inclus,
                                                            int n) const
{
    const int colonnesLues = l.plan.clesDate ? kColonnesLues : kRang + 1;
    std::vector<Ligne> lignes;
    for (const Troncon& t : troncons(cle, arriere, inclus)) {
        Base::Requete& r = requete(l, texteSql(l.plan, t, arriere, Quoi::Lignes));
        r.executer(valeursSql(l.plan, t) << n - static_cast<int>(lignes.size()));
        while (static_cast<int>(lignes.size()) < n && r.suivant()) {
            Ligne ligne;
            for (int i = 0; i < colonnesLues; ++i)
                ligne[static_cast<size_t>(i)] = r.valeur(i);
            lignes.push_back(std::move(ligne));
        }
        r.finir();
        if (static_cast<int>(lignes.size()) >= n)
            break;
    }
    if (arriere)
        std::reverse(lignes.begin(), lignes.end());
    return lignes;
}

std::optional<ListePatients::Cle> ListePatients::cleA(Lecteur& l, const Cle& cle, bool arriere, qint64 ecart) const
{
    const std::vector<Troncon> parties = troncons(cle, arriere, false);
    for (size_t i = 0; i < parties.size(); ++i) {
        const Troncon& t = parties[i];
        std::optional<Cle> trouvee = lireCle(requete(l, texteSql(l.plan, t, arriere, Quoi::Cle)), l.plan, t, ecart);
        if (trouvee)
            return trouvee;
        if (i + 1 < parties.size()) {
            // The range holds fewer rows than the offset (and counting them costs no more than the offset did).
            Base::Requete& compte = requete(l, texteSql(l.plan, t, arriere, Quoi::Compte));
            compte.executer(valeursSql(l.plan, t));
            ecart -= compte.suivant() ? compte.valeur(0).toLongLong() : 0;
            compte.finir();
        }
    }
    return std::nullopt;
}

std::optional<ListePatients::Cle> ListePatients::cleDeLigne(int rang) const
{
    // The nearest rows whose keys are known, the list's start and (once counted) its end included.
    int avant = -1;
    Cle cleAvant;
    const auto suivante = m_reperes.upper_bound(rang);
    if (suivante != m_reperes.begin()) {
        const auto p = std::prev(suivante);
        if (p->first == rang)
            return p->second;
        avant = p->first;
        cleAvant = p->second;
    }
    std::optional<int> apres;
    Cle cleApres;
    if (suivante != m_reperes.end()) {
        apres = suivante->first;
        cleApres = suivante->second;
    } else if (m_fin) {
        apres = m_lignes;
    }
    const bool arriere = apres && *apres - rang < rang - avant;
    int depuis = arriere ? *apres : avant;
    Cle cle = arriere ? cleApres : cleAvant;
    // Steps of kPas rows at least, and few of them on a long way: each costs a statement per key.
    const int pas = std::max(kPas, std::abs(rang - depuis) / 16);
    while (depuis != rang) {
        const int ecart = std::min(std::abs(rang - depuis) - 1, pas - 1);
        std::optional<Cle> trouvee = cleA(*m_lecteur, cle, arriere, ecart);
        if (!trouvee)
            return std::nullopt;
        depuis += arriere ? -(ecart + 1) : ecart + 1;
        cle = std::move(*trouvee);
        noter(depuis, cle);
    }
    return cle;
}

std::optional<ListePatients::Cle> ListePatients::premiereCle(const QString& condition,
                                                             const QVariantList& valeurs) const
{
    Troncon t;
    t.condition = condition;
    t.valeurs = valeurs;
    Lecteur& l = *m_lecteur;
    return lireCle(requete(l, texteSql(l.plan, t, false, Quoi::Cle)), l.plan, t, 0);
}

int ListePatients::placer(const Cle& cle)
{
    qint64 avant = 0;
    {
        // The rows before it, counted in the index the list is read from: none of them is read.
        const Base::Transaction lecture(*m_connexion);
        Lecteur& l = *m_lecteur;
        for (const Troncon& t : troncons(cle, true, false)) {
            Base::Requete& r = requete(l, texteSql(l.plan, t, true, Quoi::Compte));
            r.executer(valeursSql(l.plan, t));
            avant += r.suivant() ? r.valeur(0).toLongLong() : 0;
            r.finir();
        }
    }
    const int rang = static_cast<int>(avant);
    if (rang >= m_lignes) {
        // The rows up to it exist, and those of its block after it when the list has them: the model takes them
        // without counting the list's end, and goes on reading by blocks from there. A list whose end was counted
        // and that has grown since takes the rows up to it.
        int fin = rang + 1;
        bool finListe = m_fin;
        if (!m_fin) {
            fin = (rang / kBloc + 1) * kBloc;
            const Base::Transaction lecture(*m_connexion);
            const int apres = static_cast<int>(lireDepuis(*m_lecteur, cle, false, false, fin - rang - 1).size());
            if (apres < fin - rang - 1) {
                fin = rang + 1 + apres;
                finListe = true;
            }
        }
        const QScopedValueRollback changement(m_changement, true);
        beginInsertRows(QModelIndex(), m_lignes, fin - 1);
        m_lignes = fin;
        m_fin = finListe;
        endInsertRows();
    }
    noter(rang, cle);
    return rang;
}

std::optional<int> ListePatients::ligneInitiale(const QString& caractere)
{
    if (!m_lecteur)
        return std::nullopt;
    const Plan& p = m_lecteur->plan;
    // Only the order of a text column holds the rows that begin with one character together; the columns the list
    // sorts on are compared as the name index compares, ASCII letters without their case.
    if (p.expressions.isEmpty() || p.clesDate)
        return std::nullopt;
    const int colonne = p.colonnesCle.front();
    if (colonne != IdPat && colonne != Nom && colonne != Prenom && colonne != CodeGeo)
        return std::nullopt;
    const QString cle = p.expressions.front();
    const QString condition =
        cle + QStringLiteral(" >= CAST(? AS TEXT) AND ") + cle + QStringLiteral(" < CAST(? AS TEXT)");
    std::optional<Cle> premiere;
    {
        const Base::Transaction lecture(*m_connexion);
        // One range per spelling of the character, in the order of the list (ASCII letters fold to one): the first
        // that holds a row holds the first row.
        for (const auto& [de, a] : plagesDesNoms(caractere)) {
            premiere = premiereCle(condition, {de, a});
            if (premiere)
                break;
        }
    }
    if (!premiere)
        return std::nullopt;
    return placer(*premiere);
}

QString ListePatients::filtre() const
{
    switch (m_condition.genre) {
    case Condition::Genre::Archiver:
        return m_condition.valeur == QLatin1String("1") ? QStringLiteral("Liste filtrée : patients archivés")
                                                        : QString();
    case Condition::Genre::Initiale:
        return QStringLiteral("Liste filtrée : noms commençant par « %1 »").arg(m_condition.valeur);
    case Condition::Genre::Recherche:
        return QStringLiteral("Liste filtrée : recherche « %1 »").arg(m_condition.valeur);
    }
    return {};
}

std::optional<int> ListePatients::montrerPatient(const QString& idPat)
{
    relire();
    const auto cleDuPatient = [&] {
        const Base::Transaction lecture(*m_connexion);
        return premiereCle(QStringLiteral("P.IdPat = ?"), {idPat});
    };
    std::optional<Cle> cle = cleDuPatient();
    if (!cle) {
        const QVariant archiver = m_connexion->valeur(
            QStringLiteral("SELECT Archiver FROM PATIENT WHERE IdPat = ? AND Archiver IN (0, 1)"), {idPat});
        if (!archiver.isValid())
            return std::nullopt;
        appliquer({Condition::Genre::Archiver, QString::number(archiver.toInt())}, m_tri);
        cle = cleDuPatient();
        if (!cle)
            return std::nullopt;
    }
    return placer(*cle);
}

ListePatients::Cle ListePatients::cleDe(const Lecteur& l, const Ligne& ligne) const
{
    Cle cle;
    for (const int c : l.plan.colonnesCle)
        cle.push_back(ligne[static_cast<size_t>(c)]);
    return cle;
}

void ListePatients::noter(int rang, Cle cle) const
{
    m_reperes[rang] = std::move(cle);
    if (m_reperes.size() <= kReperes)
        return;
    bool garder = true;
    for (auto it = m_reperes.begin(); it != m_reperes.end(); garder = !garder)
        it = garder ? std::next(it) : m_reperes.erase(it);
}

std::vector<ListePatients::Ligne> ListePatients::lireLignes(int debut, int fin) const
{
    Lecteur& l = *m_lecteur;
    const int n = fin - debut;
    std::vector<Ligne> lignes;
    bool arriere = false;
    {
        // One short read for the rows of a screen: no read stays open between two.
        const Base::Transaction lecture(*m_connexion);
        const auto avant = m_reperes.find(debut - 1);
        const auto apres = m_reperes.find(fin);
        if (debut == 0) {
            lignes = lireDepuis(l, {}, false, false, n);
        } else if (avant != m_reperes.end()) {
            lignes = lireDepuis(l, avant->second, false, false, n);
        } else if (m_fin && fin == m_lignes) {
            lignes = lireDepuis(l, {}, true, false, n);
            arriere = true;
        } else if (apres != m_reperes.end()) {
            lignes = lireDepuis(l, apres->second, true, false, n);
            arriere = true;
        } else if (const std::optional<Cle> cle = cleDeLigne(debut)) {
            lignes = lireDepuis(l, *cle, false, true, n);
        }
    }
    if (lignes.empty())
        return lignes;
    const int lues = static_cast<int>(lignes.size());
    const int premiere = arriere ? fin - lues : debut;
    noter(premiere, cleDe(l, lignes.front()));
    noter(premiere + lues - 1, cleDe(l, lignes.back()));
    // Read backwards, the rows a list that lost rows since still has are the last ones of the range.
    if (arriere && lues < n)
        lignes.insert(lignes.begin(), static_cast<size_t>(n - lues), Ligne());
    return lignes;
}

void ListePatients::ranger(int bloc, std::vector<Ligne> lignes) const
{
    m_blocs[bloc] = Bloc{std::move(lignes), ++m_usage};
    while (m_blocs.size() > static_cast<size_t>(kBlocsGardes)) {
        const auto ancien = std::min_element(m_blocs.begin(), m_blocs.end(), [](const auto& a, const auto& b) {
            return a.second.usage < b.second.usage;
        });
        m_blocs.erase(ancien);
    }
}

const ListePatients::Ligne* ListePatients::ligne(int rang) const
{
    const int bloc = rang / kBloc;
    auto it = m_blocs.find(bloc);
    if (it == m_blocs.end()) {
        const int debut = bloc * kBloc;
        try {
            ranger(bloc, lireLignes(debut, std::min(debut + kBloc, m_lignes)));
        } catch (const Erreur& e) {
            signalerLecture(e.description());
            return nullptr;
        }
        it = m_blocs.find(bloc);
    }
    it->second.usage = ++m_usage;
    const size_t i = static_cast<size_t>(rang % kBloc);
    return i < it->second.lignes.size() ? &it->second.lignes[i] : nullptr;
}

void ListePatients::signalerLecture(const QString& description) const
{
    if (std::exchange(m_echecSignale, true))
        return;
    // Not while the view paints: after it.
    QMetaObject::invokeMethod(
        const_cast<ListePatients*>(this),
        [description] {
            Avis::afficher(QStringLiteral("La liste des patients n'a pas pu être lue : ") + description,
                           QStringLiteral("Erreur"), Icone::Exclamation);
        },
        Qt::QueuedConnection);
}

void ListePatients::appliquer(const Condition& condition, std::optional<int> tri)
{
    const Base::Connexion& c = *m_connexion;
    bool index = parLIndex(condition);
    if (index) {
        try {
            Schema::mettreAJourRecherche(c);
        } catch (const Erreur&) {
            // The index is as it was, the changes still noted: the table gives the same rows.
            index = false;
        }
    }
    auto lecteur = std::make_unique<Lecteur>();
    std::vector<Ligne> premieres;
    {
        const Base::Transaction lecture(c);
        // Patients changed in between by another window are not in the index: the table is read then.
        if (index && Schema::rechercheEnAttente(c))
            index = false;
        lecteur->plan = planifier(c, condition, tri, index);
        premieres = lireDepuis(*lecteur, {}, false, false, kBloc);
    }

    const QScopedValueRollback changement(m_changement, true);
    beginResetModel();
    m_blocs.clear();
    m_reperes.clear();
    m_lecteur = std::move(lecteur);
    m_condition = condition;
    m_tri = tri;
    m_lignes = static_cast<int>(premieres.size());
    m_fin = m_lignes < kBloc;
    m_echecSignale = false;
    if (!premieres.empty()) {
        noter(0, cleDe(*m_lecteur, premieres.front()));
        noter(m_lignes - 1, cleDe(*m_lecteur, premieres.back()));
        ranger(0, std::move(premieres));
    }
    endResetModel();
}

void ListePatients::ChargerPatients()
{
    appliquer({Condition::Genre::Archiver, QStringLiteral("0")}, std::nullopt);
}

void ListePatients::filtrerArchives(bool archives)
{
    appliquer({Condition::Genre::Archiver, archives ? QStringLiteral("1") : QStringLiteral("0")}, std::nullopt);
}

void ListePatients::filtrerInitiale(const QString& debut)
{
    appliquer({Condition::Genre::Initiale, debut}, std::nullopt);
}

bool ListePatients::rechercher(const QString& texte)
{
    if (texte.contains(u'\''))
        return false;
    appliquer({Condition::Genre::Recherche, texte}, std::nullopt);
    return true;
}

void ListePatients::trier(int colonne)
{
    if (colonne < 0 || colonne >= NombreColonnes)
        return;
    appliquer(m_condition, colonne);
}

void ListePatients::relire()
{
    appliquer(m_condition, m_tri);
}

void ListePatients::atteindreFin()
{
    if (m_fin)
        return;
    qint64 total = 0;
    {
        const Base::Transaction lecture(*m_connexion);
        QSqlQuery q = m_connexion->executer(m_lecteur->plan.comptage, m_lecteur->plan.valeursComptage);
        total = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
    }
    m_fin = true;
    if (total > m_lignes) {
        const QScopedValueRollback changement(m_changement, true);
        beginInsertRows(QModelIndex(), m_lignes, static_cast<int>(total - 1));
        m_lignes = static_cast<int>(total);
        endInsertRows();
    }
}

QString ListePatients::idPat(int ligne) const
{
    return data(index(ligne, IdPat), Qt::EditRole).toString();
}

int ListePatients::ligneDe(const QString& idPat, int ligneAvant)
{
    while (rowCount() <= ligneAvant && canFetchMore())
        fetchMore();
    const int n = rowCount();
    if (n == 0)
        return -1;
    const int avant = std::clamp(ligneAvant, 0, n - 1);
    // A patient renamed moves in a list by names: near where he was, or anywhere in a list short enough to hold.
    const int tenues = kBloc * kBlocsGardes;
    const int debut = n <= tenues ? 0 : std::max(0, avant - kBloc);
    const int fin = n <= tenues ? n : std::min(n, avant + kBloc);
    if (this->idPat(avant) == idPat)
        return avant;
    for (int r = debut; r < fin; ++r) {
        if (this->idPat(r) == idPat)
            return r;
    }
    return avant;
}

int ListePatients::lignesGardees() const
{
    int n = 0;
    for (const auto& [bloc, b] : m_blocs)
        n += static_cast<int>(b.lignes.size());
    return n;
}

int ListePatients::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_lignes;
}

int ListePatients::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NombreColonnes;
}

QVariant ListePatients::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lignes || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Ligne* l = ligne(index.row());
    if (!l)
        return {};
    const QVariant& v = (*l)[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole && index.column() == DateN && !v.isNull())
        return Semaines::dateAvecBarres(v.toString());
    return v;
}

QVariant ListePatients::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < NombreColonnes)
        return QLatin1String(kColonnes[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListePatients::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_fin && !m_changement;
}

void ListePatients::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const QScopedValueRollback changement(m_changement, true);
    std::vector<Ligne> lignes;
    try {
        lignes = lireLignes(m_lignes, m_lignes + kBloc);
    } catch (const Erreur& e) {
        // The rows read stay; the list says it could not be read further.
        m_fin = true;
        signalerLecture(e.description());
        return;
    }
    const int n = static_cast<int>(lignes.size());
    if (n < kBloc)
        m_fin = true;
    if (n == 0)
        return;
    beginInsertRows(QModelIndex(), m_lignes, m_lignes + n - 1);
    ranger(m_lignes / kBloc, std::move(lignes));
    m_lignes += n;
    endInsertRows();
}
