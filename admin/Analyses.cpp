/*
 * Runs four read-only queries over the patient, stay, movement and summary tables and turns each
 * result into tree nodes for display. Each public analysis reads all its rows with lire, adds a
 * root whose text starts with the row count, then adds each row's nodes through ajouter. The key
 * set m_cles and the type-label cache m_libelles belong to the object, so keys stay unique across
 * every analysis run on the same instance. A query failure returns the error alone, before any
 * node or key is recorded.
 */
#include "Analyses.h"

#include "Base.h"
#include "Semaines.h"

namespace {

// True only for exactly eight characters, each an ASCII digit: "01021980" passes, while "1/2/1980"
// or a nine-digit text fails.
bool huitChiffres(const QString& texte)
{
    if (texte.size() != 8)
        return false;
    for (const QChar c : texte) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A birth date "ddmmyyyy" as "dd/mm/yyyy"; anything else as stored.
QString dateNaissance(const QString& dateN)
{
    // Only an eight-digit text is passed to the reformatting; any text of another shape is shown
    // as stored.
    return huitChiffres(dateN) ? Semaines::dateAvecBarres(dateN) : dateN;
}

} // namespace

// The connection asks for read access (Base::Acces::Lecture); the object owns it and it closes
// with the object.
Analyses::Analyses(const QString& chaineConnexion)
    : m_connexion(std::make_unique<Base::Connexion>(chaineConnexion, Base::Acces::Lecture))
{
}

// Defined here, where Base::Connexion is a complete type, so the unique_ptr can destroy it; the
// header only forward-declares the class.
Analyses::~Analyses() = default;

// Executes the query, then copies each row's columns in order, each through toString, into one
// vector per row. Callers read columns by position, so the order of a SELECT's columns is what
// their indexes rely on. An Erreur from the query reaches the callers, which catch it.
std::vector<Analyses::Ligne> Analyses::lire(const QString& sql) const
{
    std::vector<Ligne> lignes;
    Base::Requete q(*m_connexion, sql);
    q.executer();
    while (q.suivant()) {
        // The width is taken from each row, so a row holds as many texts as the query returned
        // columns.
        const int n = q.ligne().count();
        Ligne l;
        l.reserve(n);
        for (int i = 0; i < n; ++i)
            l.push_back(q.valeur(i).toString());
        lignes.push_back(std::move(l));
    }
    return lignes;
}

// A root (empty parent) is checked on its key only. Because the parent must already be in m_cles,
// callers add each row's parent node before its children. For example, two movements of patient 42
// both try "s1$42": the second attempt is dropped, and that row's later nodes attach under the
// first one.
void Analyses::ajouter(Resultat& r, Noeud n)
{
    if (m_cles.contains(n.cle) || (!n.parent.isEmpty() && !m_cles.contains(n.parent)))
        return;
    // m_cles is never cleared, so the key stays taken for later analyses on this object too.
    m_cles.insert(n.cle);
    r.noeuds.push_back(std::move(n));
}

// An empty code gives an empty label without any lookup. Otherwise the label from
// Module6::LibelleTypeActivite is cached per code in m_libelles, so each code is looked up once
// per object, and an empty label is cached like any other.
QString Analyses::libelleType(const QString& code)
{
    if (code.isEmpty())
        return {};
    const auto trouve = m_libelles.constFind(code);
    if (trouve != m_libelles.constEnd())
        return *trouve;
    const QString l = Module6::LibelleTypeActivite(code);
    m_libelles.insert(code, l);
    return l;
}

// Rows are taken in the order the tables hold them, so that the same database always shows the same tree.

Analyses::Resultat Analyses::AnalyserPatientsOrphelins()
{
    Resultat r;
    std::vector<Ligne> lignes;
    try {
        // Selects patients with no SEJOUR row whose NumAdmin equals their IdPat; the columns are
        // IdPat, Nom, Prenom, DateN, read below as 0 to 3.
        lignes = lire(QStringLiteral("SELECT P.IdPat, P.Nom, P.Prenom, P.DateN FROM PATIENT P "
                                     "WHERE NOT EXISTS (SELECT 1 FROM SEJOUR S WHERE S.NumAdmin = P.IdPat) "
                                     "ORDER BY P.rowid"));
    } catch (const Erreur& e) {
        // The result carries only the error, and m_cles is untouched, so later analyses run as if
        // this one had not.
        r.erreur = e;
        return r;
    }
    const QString racine = QStringLiteral("PAT_ORPHELIN");
    // For example, 3 rows give the root text "3 Patient(s) orphelin(s)".
    ajouter(
        r,
        {racine, {}, QString::number(lignes.size()) + QStringLiteral(" Patient(s) orphelin(s)"), QStringLiteral("a")});
    for (const Ligne& l : lignes) {
        const QString& idPat = l[0];
        const QString& nom = l[1];
        const QString& prenom = l[2];
        const QString& dateN = l[3];
        // The "p1$" and "p2$" prefixes keep the patient node and its detail node of one IdPat
        // apart in m_cles.
        const QString patient = QStringLiteral("p1$") + idPat;
        // An empty name, first name or birth date gives picture "c" instead of "b".
        const bool incomplet = nom.isEmpty() || prenom.isEmpty() || dateN.isEmpty();
        ajouter(r, {patient, racine, QStringLiteral("N°.Ident.Patient: ") + idPat,
                    incomplet ? QStringLiteral("c") : QStringLiteral("b")});
        ajouter(r, {QStringLiteral("p2$") + idPat,
                    patient,
                    QStringLiteral("Nom: ") + nom.toUpper() + QStringLiteral("; Prénom: ") + prenom.toUpper() +
                        QStringLiteral("; Date Naissance: ") + dateNaissance(dateN) + QLatin1Char(';'),
                    {}});
    }
    return r;
}

Analyses::Resultat Analyses::AnalyserSejoursSansRhs()
{
    Resultat r;
    std::vector<Ligne> lignes;
    try {
        // The LEFT JOINs keep a movement whose stay or patient row is absent, so it still counts
        // in the root; its IdPat column then comes back empty and the row gets no node. Rows are
        // movements with no RHS row for their IdMvt.
        lignes = lire(QStringLiteral("SELECT M.IdSejour, M.Um, S.TypeActiv, P.IdPat, P.Nom, P.Prenom FROM MVT M "
                                     "LEFT JOIN SEJOUR S ON S.IdSejour = M.IdSejour "
                                     "LEFT JOIN PATIENT P ON P.IdPat = S.NumAdmin "
                                     "WHERE NOT EXISTS (SELECT 1 FROM RHS R WHERE R.IdMvt = M.IdMvt) "
                                     "ORDER BY M.rowid"));
    } catch (const Erreur& e) {
        r.erreur = e;
        return r;
    }
    const QString racine = QStringLiteral("SEJ_ERREUR");
    ajouter(r, {racine,
                {},
                QString::number(lignes.size()) + QStringLiteral(" Séjour(s) n'ayant pas de RHS(s)"),
                QStringLiteral("a")});
    // An index loop, because each row's name node is keyed by the row index ("$0", "$1", ...),
    // which is distinct for every row.
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const Ligne& l = lignes[i];
        const QString& idSejour = l[0];
        const QString& um = l[1];
        const QString& typeActiv = l[2];
        const QString& idPat = l[3];
        // A movement whose stay or patient is missing is counted, not shown.
        if (idPat.isEmpty())
            continue;
        const QString patient = QStringLiteral("s1$") + idPat;
        // The patient node is added once per IdPat: for two movements of patient 42, both name
        // nodes and each distinct stay node hang under the one "s1$42".
        ajouter(r, {patient, racine, QStringLiteral("N°.Identifiant Patient: '") + idPat + QLatin1Char('\''),
                    QStringLiteral("c")});
        ajouter(r,
                {QLatin1Char('$') + QString::number(i), patient, l[4] + QLatin1Char(' ') + l[5], QStringLiteral("d")});
        // An empty type code shows an empty label (see libelleType).
        ajouter(r, {QStringLiteral("s2$") + idSejour, patient,
                    QStringLiteral("N°.Ident.Séjour: '") + idSejour + QStringLiteral("'; Type Activité : ") +
                        libelleType(typeActiv) + QStringLiteral("; Unité médicale : ") + um,
                    QStringLiteral("e")});
    }
    return r;
}

// Shared body of the two summary analyses. filtre is pasted into the WHERE clause as SQL text.
// marque prefixes each child key, so the two analyses' nodes stay apart in m_cles. cleRacine keys
// the root, and texteRacine follows its count. The inner JOINs keep only summaries whose movement,
// stay and patient rows all exist.
Analyses::Resultat Analyses::analyserRhs(const QString& filtre, const QString& marque, const QString& cleRacine,
                                         const QString& texteRacine)
{
    Resultat r;
    std::vector<Ligne> lignes;
    try {
        // Columns 0 to 8 are IdMvt, IdRhs, NumSem, Jours, IdSejour, Um, Nom, Prenom, IdPat.
        lignes = lire(QStringLiteral("SELECT R.IdMvt, R.IdRhs, R.NumSem, R.Jours, M.IdSejour, M.Um, P.Nom, P.Prenom, "
                                     "P.IdPat FROM RHS R "
                                     "JOIN MVT M ON M.IdMvt = R.IdMvt "
                                     "JOIN SEJOUR S ON S.IdSejour = M.IdSejour "
                                     "JOIN PATIENT P ON P.IdPat = S.NumAdmin "
                                     "WHERE ") +
                      filtre + QStringLiteral(" ORDER BY R.IdRhs"));
    } catch (const Erreur& e) {
        r.erreur = e;
        return r;
    }
    ajouter(r, {cleRacine, {}, QString::number(lignes.size()) + texteRacine, QStringLiteral("a")});
    for (const Ligne& l : lignes) {
        const QString& idMvt = l[0];
        const QString& idPat = l[8];
        // One movement node per IdMvt: several summaries of one movement share it.
        const QString mouvement = marque + QStringLiteral("g1$") + idMvt;
        ajouter(r, {mouvement, cleRacine, QStringLiteral("Identifiant du séjour: '") + l[4] + QLatin1Char('\''),
                    QStringLiteral("c")});
        // Keyed on IdPat alone, so a patient is shown under the first movement that reaches them,
        // and the later movements of that patient get no patient node.
        ajouter(r, {marque + QLatin1Char('$') + idPat, mouvement,
                    l[6] + QLatin1Char(' ') + l[7] + QStringLiteral(" (N°.Identifiant Patient: '") + idPat +
                        QStringLiteral("')"),
                    QStringLiteral("d")});
        // The key joins IdRhs, NumSem and Jours with no separator: "12", "5" and "7" give
        // "g2$1257" (with empty marque).
        ajouter(r, {marque + QStringLiteral("g2$") + l[1] + l[2] + l[3], mouvement,
                    QStringLiteral("Numéro de Semaine: ") + Semaines::semaineAvecBarre(l[2]) +
                        QStringLiteral("; Unité médicale: ") + l[5],
                    QStringLiteral("e")});
    }
    return r;
}

Analyses::Resultat Analyses::AnalyserRhsErreurGroupage()
{
    // Selects summaries whose Cmc is exactly '99'; the empty marque gives keys "g1$…", "$…" and
    // "g2$…".
    return analyserRhs(QStringLiteral("R.Cmc = '99'"), QString(), QStringLiteral("GRP_ERREUR"),
                       QStringLiteral(" RHS(s) en erreur de groupage (Catégorie Majeure Clinique = 99)"));
}

Analyses::Resultat Analyses::AnalyserRhsSansGroupage()
{
    // A missing value is as blank as spaces: a summary never grouped may hold either.
    return analyserRhs(QStringLiteral("(trim(coalesce(R.Cmc, '')) = '' OR trim(coalesce(R.CodeRet, '')) = '' "
                                      "OR trim(coalesce(R.Ghj, '')) = '')"),
                       QStringLiteral("n"), QStringLiteral("NOGRP"), QStringLiteral(" RHS(s) sans groupage"));
}
