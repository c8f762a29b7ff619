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

// Rows a live cursor steps over rather than a new statement being started at the row wanted.
constexpr int kSaut = 8192;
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

// The list's columns read from P, with the row's place; for the order of birth dates, the three keys of the
// dates' index, named so that a list made of several reads can be ordered by them.
QString colonnes(const QString& rang, bool clesDate)
{
    QString s = QStringLiteral("P.IdPat AS IdPat, P.Nom AS Nom, P.Prenom AS Prenom, P.DateN AS DateN, P.Sexe AS Sexe, "
                               "P.CodeGeo AS CodeGeo, P.Archiver AS Archiver, %1 AS Rang")
                    .arg(rang);
    if (clesDate)
        s += QStringLiteral(", substr(P.DateN, 5, 4) AS TriA, substr(P.DateN, 3, 2) AS TriM, "
                            "substr(P.DateN, 1, 2) AS TriJ");
    return s;
}

// The order that gives each row one place: the sort column, then what the index of that column holds after it.
QStringList ordre(const ListePatients::Condition& condition, std::optional<int> tri)
{
    using C = ListePatients;
    if (!tri || *tri < 0 || *tri >= C::NombreColonnes)
        return condition.genre == C::Condition::Genre::Recherche
                   ? QStringList{QStringLiteral("Rang")}
                   : QStringList{QStringLiteral("Nom"), QStringLiteral("Prenom"), QStringLiteral("Rang")};
    switch (*tri) {
    case C::Nom:
        return {QStringLiteral("Nom"), QStringLiteral("Prenom"), QStringLiteral("Rang")};
    case C::DateN:
        // Dates are stored "ddmmyyyy": as text they would sort by day first.
        return {QStringLiteral("TriA"), QStringLiteral("TriM"), QStringLiteral("TriJ"), QStringLiteral("Rang")};
    default:
        return {QLatin1String(kColonnes[*tri]), QStringLiteral("Rang")};
    }
}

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

ListePatients::Plan plan(const ListePatients::Condition& condition, std::optional<int> tri,
                         const Consultation& consultation)
{
    using G = ListePatients::Condition::Genre;
    ListePatients::Plan p;
    p.ordre = ordre(condition, tri);
    const bool clesDate = tri && *tri == ListePatients::DateN;
    const QString depuisPatient =
        QStringLiteral("SELECT %1 FROM PATIENT AS P WHERE ").arg(colonnes(QStringLiteral("P.rowid"), clesDate));
    switch (condition.genre) {
    case G::Archiver: {
        // The index of the archive flag gives the name order; for another order, the index of that order serves.
        const bool ordreDesNoms = p.ordre.first() == QLatin1String("Nom");
        const int archiver = condition.valeur.toInt();
        p.selection =
            depuisPatient + (ordreDesNoms ? QStringLiteral("P.Archiver = ?") : QStringLiteral("+P.Archiver = ?"));
        p.valeurs << archiver;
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
        if (plages.empty()) {
            p.selection = depuisPatient + like;
            p.valeurs << motif;
        } else {
            QStringList lectures;
            for (const auto& [de, a] : plages) {
                lectures << depuisPatient +
                                QStringLiteral("P.Nom >= CAST(? AS TEXT) AND P.Nom < CAST(? AS TEXT) AND ") + like;
                p.valeurs << de << a << motif;
            }
            p.selection = lectures.join(QStringLiteral(" UNION ALL "));
        }
        break;
    }
    case G::Recherche: {
        const QString motif = motifLike(condition.valeur);
        if (consultation.genre == Consultation::Genre::Index) {
            p.selection =
                QStringLiteral("SELECT %1 FROM %2 JOIN PATIENT AS P ON P.rowid = %2.rowid WHERE %2 MATCH ? "
                               "AND ")
                    .arg(colonnes(QLatin1String(Schema::kTableRecherche) + QStringLiteral(".rowid"), clesDate),
                         QLatin1String(Schema::kTableRecherche)) +
                kRechercheLike;
            p.valeurs << consultation.expression;
        } else if (consultation.genre == Consultation::Genre::Aucune) {
            p.selection = depuisPatient + QStringLiteral("0 AND ") + kRechercheLike;
        } else {
            p.selection = depuisPatient + kRechercheLike;
        }
        p.valeurs << motif << motif << motif << motif << motif;
        break;
    }
    }
    if (p.comptage.isEmpty()) {
        p.comptage = QStringLiteral("SELECT count(*) FROM (%1)").arg(p.selection);
        p.valeursComptage = p.valeurs;
    }
    return p;
}

QString lecture(const ListePatients::Plan& p, bool arriere)
{
    QStringList termes = p.ordre;
    if (arriere) {
        for (QString& t : termes)
            t += QStringLiteral(" DESC");
    }
    return p.selection + QStringLiteral(" ORDER BY ") + termes.join(QStringLiteral(", ")) +
           QStringLiteral(" LIMIT -1 OFFSET ?");
}

} // namespace

ListePatients::ListePatients(const QString& chaineConnexion, QObject* parent) : QAbstractTableModel(parent)
{
    // Two connections used in turn: a new list is read on the idle one, in a new snapshot, while the rows of
    // the list shown stay readable in theirs until the new one is in place.
    for (auto& c : m_connexions)
        c = std::make_unique<Base::Connexion>(chaineConnexion);
    m_index = Schema::rechercheIndexee(*m_connexions[0]);
    if (m_index) {
        try {
            for (auto& c : m_connexions)
                c->executer(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.%1 USING fts5vocab(main, %2, row)")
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
    m_avant = {};
    m_arriere = {};
    for (auto& l : m_lectures)
        l.reset();
}

ListePatients::Requete ListePatients::construire(const Condition& condition, std::optional<int> tri)
{
    Consultation consultation;
    const std::u32string cars = caracteres(condition.valeur);
    if (condition.genre == Condition::Genre::Recherche && indexable(condition.valeur, cars) && cars.size() >= 3)
        consultation = {Consultation::Genre::Index, expressionTrigrammes(cars)};
    if (consultation.expression.isEmpty())
        consultation = {};
    const Plan p = plan(condition, tri, consultation);
    return {lecture(p, false), QVariantList(p.valeurs) << 0};
}

bool ListePatients::parLIndex(const Condition& condition) const
{
    return condition.genre == Condition::Genre::Recherche && m_index &&
           indexable(condition.valeur, caracteres(condition.valeur));
}

ListePatients::Plan ListePatients::planifier(const Base::Connexion& c, const Condition& condition,
                                             std::optional<int> tri, bool index) const
{
    Consultation consultation;
    const std::u32string cars = caracteres(condition.valeur);
    if (!index)
        return plan(condition, tri, consultation);
    if (cars.size() >= 3) {
        const QString expression = expressionTrigrammes(cars);
        return expression.isEmpty() ? plan(condition, tri, consultation)
                                    : plan(condition, tri, {Consultation::Genre::Index, expression});
    }
    if (!m_termes)
        return plan(condition, tri, consultation);
    // One or two characters make no trigram: the rows holding them are those of the terms that begin with them
    // (every character of a column begins one).
    QStringList termes;
    qint64 documents = 0;
    Base::Requete r(c, QStringLiteral("SELECT term, doc FROM temp.%1 WHERE term >= CAST(? AS TEXT) AND "
                                      "term < CAST(? AS TEXT)")
                           .arg(kTermes));
    const std::vector<std::u32string> debuts = orthographes(cars, 64);
    if (debuts.empty())
        return plan(condition, tri, consultation);
    for (const std::u32string& o : debuts) {
        std::u32string fin = o;
        fin.back() = suivant(fin.back());
        if (!fin.back())
            return plan(condition, tri, consultation);
        r.executer({borne(o), borne(fin)});
        while (r.suivant()) {
            termes << entreGuillemets(r.valeur(0).toString());
            documents += r.valeur(1).toLongLong();
            if (termes.size() > kTermesMax || documents > kDocumentsMax)
                return plan(condition, tri, consultation);
        }
    }
    if (termes.isEmpty())
        return plan(condition, tri, {Consultation::Genre::Aucune, {}});
    return plan(condition, tri, {Consultation::Genre::Index, termes.join(QStringLiteral(" OR "))});
}

ListePatients::Curseur ListePatients::ouvrir(const Base::Connexion& c, const Plan& plan, bool arriere, int saut)
{
    Curseur k;
    k.arriere = arriere;
    k.requete = std::make_unique<Base::Requete>(c, lecture(plan, arriere));
    k.requete->executer(QVariantList(plan.valeurs) << saut);
    return k;
}

std::vector<ListePatients::Ligne> ListePatients::lire(Curseur& k, int debut, int fin)
{
    std::vector<Ligne> lignes;
    const auto prendre = [&] {
        Ligne l;
        for (int i = 0; i < NombreColonnes; ++i)
            l[static_cast<size_t>(i)] = k.requete->valeur(i);
        lignes.push_back(std::move(l));
    };
    bool reste = true;
    if (!k.arriere) {
        while (k.position < debut && (reste = k.requete->suivant()))
            ++k.position;
        while (reste && k.position < fin && (reste = k.requete->suivant())) {
            prendre();
            ++k.position;
        }
    } else {
        while (k.position >= fin && (reste = k.requete->suivant()))
            --k.position;
        while (reste && k.position >= debut && (reste = k.requete->suivant())) {
            prendre();
            --k.position;
        }
        std::reverse(lignes.begin(), lignes.end());
    }
    // At the end of the list the statement is done with.
    if (!reste)
        k = {};
    return lignes;
}

std::vector<ListePatients::Ligne> ListePatients::lireLignes(int debut, int fin) const
{
    const Base::Connexion& c = *m_connexions[m_active];
    if (m_avant.requete && m_avant.position <= debut && debut - m_avant.position <= kSaut)
        return lire(m_avant, debut, fin);
    if (m_arriere.requete && m_arriere.position >= fin - 1 && m_arriere.position - (fin - 1) <= kSaut)
        return lire(m_arriere, debut, fin);
    // A new statement starts at the row wanted, from the nearer end of the list; going up from rows already
    // read, from the end, so that the rows above come next.
    const bool enMontant = m_blocs.count(debut / kBloc + 1) > 0 && m_blocs.count(debut / kBloc - 1) == 0;
    if (m_fin && (m_lignes - fin < debut || enMontant)) {
        m_arriere = ouvrir(c, m_plan, true, m_lignes - fin);
        m_arriere.position = fin - 1;
        return lire(m_arriere, debut, fin);
    }
    m_avant = ouvrir(c, m_plan, false, debut);
    m_avant.position = debut;
    return lire(m_avant, debut, fin);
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
    const int libre = 1 - m_active;
    const Base::Connexion& c = *m_connexions[libre];
    bool index = parLIndex(condition);
    if (index) {
        try {
            Schema::mettreAJourRecherche(c);
        } catch (const Erreur&) {
            // The index is as it was, the changes still noted: the table gives the same rows.
            index = false;
        }
    }
    // The idle connection's earlier snapshot ended with its list.
    auto lectureNouvelle = std::make_unique<Base::Transaction>(c);
    // Patients changed in between by another window are not in the index: the table is read then.
    if (index && Schema::rechercheEnAttente(c))
        index = false;
    Plan plan = planifier(c, condition, tri, index);
    Curseur avant = ouvrir(c, plan, false, 0);
    std::vector<Ligne> premieres = lire(avant, 0, kBloc);

    const QScopedValueRollback changement(m_changement, true);
    beginResetModel();
    m_avant = std::move(avant);
    m_arriere = {};
    m_blocs.clear();
    m_lectures[m_active].reset();
    m_active = libre;
    m_lectures[libre] = std::move(lectureNouvelle);
    m_plan = std::move(plan);
    m_condition = condition;
    m_tri = tri;
    m_lignes = static_cast<int>(premieres.size());
    m_fin = m_lignes < kBloc;
    m_echecSignale = false;
    if (!premieres.empty())
        ranger(0, std::move(premieres));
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
    QSqlQuery q = m_connexions[m_active]->executer(m_plan.comptage, m_plan.valeursComptage);
    const qint64 total = q.next() ? q.value(0).toLongLong() : 0;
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
        if (!m_avant.requete || m_avant.position != m_lignes) {
            m_avant = ouvrir(*m_connexions[m_active], m_plan, false, m_lignes);
            m_avant.position = m_lignes;
        }
        lignes = lire(m_avant, m_lignes, m_lignes + kBloc);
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
