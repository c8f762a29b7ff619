/*
 * Builds the nodes of a patient's tree of stays from the database through one connection it owns.
 * sejours lists the stays. RemplirSejours makes a node per stay, a node per movement under it, and
 * two children per movement: entry and exit, or two placeholders. resumes later fills one movement
 * node with its weekly summaries. Every node names its parent by key, and each parent is pushed
 * before its children.
 */
#include "ArbreSejours.h"

#include "Base.h"
#include "Semaines.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

QString texte(const QSqlQuery& q, int i)
{
    return q.value(i).toString();
}

} // namespace

ArbreSejours::ArbreSejours(const QString& chaineConnexion)
    : m_connexion(std::make_unique<Base::Connexion>(chaineConnexion))
{
}

// Defined here, where Base.h is included, so the unique_ptr can destroy the Connexion.
ArbreSejours::~ArbreSejours() = default;

// Cached by displayed code, not by typeActiv, so types that display the same code share one
// lookup; the cache is filled from a const method and never emptied.
QString ArbreSejours::libelleType(int typeActiv) const
{
    const int code = Module6::TypeActiviteAffiche(typeActiv);
    const auto trouve = m_libelles.constFind(code);
    if (trouve != m_libelles.constEnd())
        return *trouve;
    const QString l = Module6::LibelleTypeActivite(QString::number(code));
    m_libelles.insert(code, l);
    return l;
}

std::vector<ArbreSejours::Sejour> ArbreSejours::sejours(const QString& idPat) const
{
    QSqlQuery q = m_connexion->executer(
        QStringLiteral("SELECT IdSejour, TypeActiv, NumAdminSejour FROM SEJOUR WHERE NumAdmin = ? ORDER BY IdSejour"),
        {idPat});
    std::vector<Sejour> r;
    while (q.next())
        r.push_back({texte(q, 0), q.value(1).toInt(), texte(q, 2)});
    return r;
}

// n counts movements across every stay of this call from 0, so child keys stay distinct even for
// placeholders without a movement id: the second movement overall, id 57, gets "1m1$57" and
// "2m1$57".
ArbreSejours::Resultat ArbreSejours::RemplirSejours(const std::vector<Sejour>& sejours) const
{
    Resultat r;
    int n = 0;
    for (const Sejour& s : sejours) {
        const QString cleSejour = QStringLiteral("s$") + s.idSejour;
        r.noeuds.push_back({cleSejour,
                            {},
                            libelleType(s.typeActiv) + QStringLiteral(" (n° SSR ") + s.idSejour +
                                QStringLiteral(" ,n° Admin. Séjour ") + s.numAdminSejour.trimmed() +
                                QStringLiteral(" )"),
                            QStringLiteral("s"),
                            Genre::Sejour});
        // A failing query records the error and stops the whole fill; the nodes already built,
        // including this stay's node, are still returned.
        try {
            // Row order keeps the movement counter the same at every rebuild.
            QSqlQuery q = m_connexion->executer(
                QStringLiteral("SELECT Um, DateEnt, DateSor, ModeEnt, ModeSor, Provenance, Destination, IdSejour, "
                               "IdMvt FROM MVT WHERE IdSejour = ? ORDER BY rowid"),
                {s.idSejour});
            while (q.next()) {
                const QString idMvt = texte(q, 8);
                const QString cleMvt = QStringLiteral("m$") + idMvt;
                r.noeuds.push_back({cleMvt, QStringLiteral("s$") + texte(q, 7),
                                    QStringLiteral("Mvt à l'Unité Médicale (") + texte(q, 0) + u')',
                                    QStringLiteral("m"), Genre::Mouvement});
                const QString sn = QString::number(n);
                // A movement with an entry mode gets entry and exit nodes; without one, two
                // placeholder nodes stand in their place.
                if (!texte(q, 3).trimmed().isEmpty()) {
                    r.noeuds.push_back({QStringLiteral("1m") + sn + u'$' + idMvt, cleMvt,
                                        QStringLiteral("du ") + Semaines::dateAvecBarres(texte(q, 1)) +
                                            QStringLiteral(", Mode: ") + texte(q, 3) + QStringLiteral(" - ") +
                                            texte(q, 5),
                                        QStringLiteral("in"), Genre::Entree});
                    r.noeuds.push_back({QStringLiteral("2m") + sn + u'$' + idMvt, cleMvt,
                                        QStringLiteral("au ") + Semaines::dateAvecBarres(texte(q, 2)) +
                                            QStringLiteral(", Mode: ") + texte(q, 4) + QStringLiteral(" - ") +
                                            texte(q, 6),
                                        QStringLiteral("out"), Genre::Sortie});
                } else {
                    const QString aucune = QStringLiteral("Aucune information complémentaire");
                    r.noeuds.push_back(
                        {QStringLiteral("3m") + sn, cleMvt, aucune, QStringLiteral("i"), Genre::SansEntree});
                    r.noeuds.push_back(
                        {QStringLiteral("4m") + sn, cleMvt, aucune, QStringLiteral("i"), Genre::SansEntree});
                }
                ++n;
            }
        } catch (const Erreur& e) {
            r.erreur = e;
            break;
        }
    }
    return r;
}

ArbreSejours::Resultat ArbreSejours::resumes(const QString& cleNoeud) const
{
    Resultat r;
    // Only movement keys have summaries; any other key yields an empty result with no error.
    if (!cleNoeud.startsWith(QStringLiteral("m$")))
        return r;
    QString prefixe;
    const QString idMvt = Module6::DecouperCle(cleNoeud, QStringLiteral("$"), prefixe);
    struct Ligne
    {
        QString numSem, jours, cmc, ghj, codeRet;
    };
    std::vector<Ligne> lignes;
    try {
        QSqlQuery q = m_connexion->executer(
            QStringLiteral("SELECT NumSem, Jours, Cmc, Ghj, CodeRet FROM RHS WHERE IdMvt = ? ORDER BY IdRhs"), {idMvt});
        while (q.next())
            lignes.push_back({texte(q, 0), texte(q, 1), texte(q, 2), texte(q, 3), texte(q, 4)});
    } catch (const Erreur& e) {
        r.erreur = e;
        return r;
    }
    // Year, then week: 52/2006 comes before 01/2007.
    std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
        // The sort is stable, so summaries of the same week keep their IdRhs order.
        return Semaines::ordre(a.numSem) < Semaines::ordre(b.numSem);
    });
    for (const Ligne& l : lignes) {
        // The key joins movement id, week and day pattern, so two summaries of one week with
        // different days differ: id 57, week 022008 and days 1111100 give "r$57#0220081111100".
        r.noeuds.push_back({QStringLiteral("r$") + idMvt + u'#' + l.numSem + l.jours, cleNoeud,
                            QStringLiteral("Rhs du ") + Semaines::lundiAffiche(l.numSem) + QStringLiteral(" (") +
                                l.numSem + QStringLiteral(") [CMC=") + l.cmc + QStringLiteral("/GHJ=") + l.ghj +
                                QStringLiteral("/CR=") + l.codeRet + u']',
                            QStringLiteral("r"), Genre::Resume});
    }
    return r;
}
