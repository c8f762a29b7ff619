/*
 * Carries out the stay service's operations on the stay, movement and weekly summary tables.
 * Ajouter checks for an open movement, allocates the numbers of a new stay, then fills a
 * factory-made card and shows it; Visualiser fills and shows a card on stored keys. Both go
 * through PreparerFiche, whose step runner (passer or executer) decides whether a failing step is
 * skipped or ends the operation. Every member that reads through connexion() needs Connx first, or
 * it throws Erreur; Supprimer and Imprimer work on the ADO string instead.
 */
#include "Class2.h"

#include "CarteSejour.h"
#include "Environnement.h"
#include "Impression.h"
#include "Ini.h"
#include "NumeroSuivant.h"
#include "Schema.h"
#include "TexteDecimal.h"

#include <QSqlQuery>

#include <exception>
#include <functional>

namespace {

// A step of Ajouter that fails is skipped and the next one runs; a step of any other operation ends it.
void passer(const std::function<void()>& faire)
{
    // Only exceptions derived from std::exception are swallowed; anything else still leaves
    // Ajouter.
    try {
        faire();
    } catch (const std::exception&) {
    }
}

// Lets every exception through, so the first failing step ends the operation before the card is
// shown.
void executer(const std::function<void()>& faire)
{
    faire();
}

} // namespace

Class2::Class2(Groupage::Interlocuteur& interlocuteur)
    : m_interlocuteur(interlocuteur), m_fichierCfg(Environnement::fichierCfgMvt())
{
}

Class2::~Class2() = default;

void Class2::Connx(const QString& sChaine)
{
    m_sConnx = sChaine;
    // The old connection is closed first; if the new one throws, m_connexion stays empty while
    // m_sConnx already holds the new string, so connexion() throws until a later Connx succeeds.
    m_connexion.reset();
    m_connexion = std::make_unique<Base::Connexion>(sChaine);
}

void Class2::ConnxADO(const QString& sChaine)
{
    // Only kept: it is handed to the cards, to Supprimer and to Imprimer, which open or use it
    // themselves.
    m_sConnxADO = sChaine;
}

const Base::Connexion& Class2::connexion() const
{
    if (!m_connexion)
        throw Erreur(QStringLiteral("Aucune base de données n'est ouverte."));
    return *m_connexion;
}

void Class2::informer(const QString& texte) const
{
    m_interlocuteur.message(texte, QStringLiteral("Information"), Icone::Information);
}

std::optional<QString> Class2::NouveauIdSejour() const
{
    // No stay is opened on a number that may be taken.
    QString raison;
    std::optional<QString> numero;
    try {
        numero = NumeroSuivant::sejour(connexion(), raison);
    } catch (const Erreur&) {
        // An Erreur replaces whatever reason NumeroSuivant gave with this generic text.
        raison = QStringLiteral("Impossible de déterminer un nouveau Numéro de séjour");
    }
    // The user hears the reason whenever no number came back, whether it was refused or the read
    // failed.
    if (!numero)
        informer(raison);
    return numero;
}

QString Class2::NouveauNumAdminSejour() const
{
    const QString impossible = QStringLiteral("Impossible de déterminer un nouveau Numéro administratif de séjour");
    NumeroSuivant::Resultat r;
    try {
        // A stay without an administrative number carries none.
        r = NumeroSuivant::lire(connexion(), NumeroSuivant::kNumAdminSejour, TexteDecimal::kChiffresMax,
                                NumeroSuivant::Autres::BlancsIgnores);
    } catch (const Erreur&) {
        informer(impossible);
        return {};
    }
    switch (r.etat) {
    case NumeroSuivant::Resultat::Etat::Trouve:
        return r.numero;
    case NumeroSuivant::Resultat::Etat::Depasse:
        informer(QStringLiteral("Vous avez atteint le Numéro administratif de séjour maximum"));
        // Past the maximum, the numbering starts again at 1 after the user is told.
        return QStringLiteral("1");
    // Inconnu falls through to the generic message and an empty number, as a failed read does.
    case NumeroSuivant::Resultat::Etat::Inconnu:
        break;
    }
    informer(impossible);
    return {};
}

Class2::Verification Class2::VerifierMvtOuvert(const QString& sKeyPatient, const QString& sKeySej,
                                               const QString& sKeyMvt) const
{
    // An empty movement key means a new stay: every stay of the patient (SEJOUR.NumAdmin holds the
    // patient key) is searched for a movement without an exit date; a blank DateSor counts as
    // none.
    if (sKeyMvt.isEmpty()) {
        // Only a full-time stay keeps a patient in a unit until its movement ends.
        QSqlQuery q = connexion().executer(
            QStringLiteral("SELECT MVT.IdSejour, MVT.Um FROM MVT JOIN SEJOUR ON SEJOUR.IdSejour = MVT.IdSejour "
                           "WHERE SEJOUR.NumAdmin = ? AND CAST(SEJOUR.TypeActiv AS TEXT) = '1' "
                           "AND trim(coalesce(MVT.DateSor, '')) = '' ORDER BY MVT.rowid LIMIT 1"),
            {sKeyPatient});
        if (q.next()) {
            informer(QStringLiteral("Le Séjour N°(") + q.value(0).toString() +
                     QStringLiteral(") dispose d'un mouvement\r\nnon terminé à l'Unité médicale (") +
                     q.value(1).toString() + QLatin1Char(')'));
            // An empty Verification refuses: autorise false.
            return {};
        }
        // A new stay is allowed and starts from no movement (reprise 0).
        return {true, 0};
    }
    // With a movement key, the movement to be followed is read; mode of exit and destination come
    // back joined.
    QSqlQuery q = connexion().executer(
        QStringLiteral("SELECT coalesce(DateEnt, ''), coalesce(DateSor, ''), coalesce(ModeSor, '') || "
                       "coalesce(Destination, '') FROM MVT WHERE IdSejour = ? AND IdMvt = ?"),
        {sKeySej, sKeyMvt});
    // Movements of day, night and outpatient stays carry no dates.
    if (!q.next() || (q.value(0).toString().trimmed().isEmpty() && q.value(1).toString().trimmed().isEmpty()))
        return {true, 0};
    // A closed movement whose joined exit text is "62" (ModeSor "6" with Destination "2", for
    // example) lets the next one start from it: reprise 1.
    if (!q.value(1).toString().trimmed().isEmpty() && q.value(2).toString() == QLatin1String("62"))
        return {true, 1};
    // Any other case, such as an entry without an exit or another exit, refuses.
    informer(QStringLiteral("Le Mouvement n'est pas clotûré / ne correspond pas à une Mutation SSR"));
    return {};
}

void Class2::RemplirCombos(CarteSejour& carte) const
{
    // sections and listes are paired by index: the two arrays must keep the same length and order.
    const char* const sections[] = {"TypeActivite", "ModeEntree", "ModeSortie", "Provenance", "Destination"};
    const char* const listes[] = {"cboTypeActivite", "cboModeEntree", "cboModeSortie", "cboProvenance",
                                  "cboDestination"};
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        QStringList cles;
        QStringList valeurs;
        // Reads the section from the Cfg_Mvt.ini path taken at construction.
        Module6::LireSectionIni(QLatin1String(sections[i]), cles, valeurs, m_fichierCfg);
        carte.RemplirCombo(cles, valeurs, QLatin1String(listes[i]));
    }
}

void Class2::PreparerFiche(CarteSejour& carte, int iView, Etape etape) const
{
    // The etape runner decides whether a failure here is skipped (passer) or ends the operation
    // (executer).
    etape([&] { carte.Connection(m_sConnx); });
    etape([&] { carte.iView(static_cast<qint16>(iView)); });
    etape([&] { carte.RemplirUm(); });
    etape([&] { RemplirCombos(carte); });
}

void Class2::Ajouter(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeySejAdm,
                     const QString& sKeyMvt, int iView)
{
    // A refusal returns before any number is allocated or any card exists.
    const Verification v = VerifierMvtOuvert(sKeyPatient, sKeySej, sKeyMvt);
    if (!v.autorise)
        return;
    QString sejour = sKeySej;
    QString admin = sKeySejAdm;
    // Only a new stay gets new numbers; a following movement keeps the stay and administrative
    // keys it was given.
    if (sKeyMvt.isEmpty()) {
        const auto numero = NouveauIdSejour();
        if (!numero)
            return;
        sejour = *numero;
        // An empty administrative number does not stop the card from opening.
        admin = NouveauNumAdminSejour();
    }
    auto nouvelle = Fabrique<CarteSejour>::creer();
    CarteSejour& carte = *nouvelle;
    // A step that fails leaves the card as it stands; the user still gets it, with what the others did.
    passer([&] { carte.ClePatient(sKeyPatient); });
    passer([&] { carte.CleSejour(sejour); });
    passer([&] { carte.CleAdmSejour(admin); });
    passer([&] { carte.CleMvt(sKeyMvt); });
    passer([&] { carte.ConnectionADO(m_sConnxADO); });
    PreparerFiche(carte, iView, passer);
    // Level 1: with reprise 1 the card fills a movement following sKeyMvt, with 0 the movement
    // sKeyMvt without its exit part.
    passer([&] { carte.RemplirInfos(1, v.reprise); });
    // Shown even when every step failed.
    nouvelle.montrer();
}

void Class2::Visualiser(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeyMvt,
                        const QString& sKeyAdminSej, int iView)
{
    auto nouvelle = Fabrique<CarteSejour>::creer();
    CarteSejour& carte = *nouvelle;
    carte.ClePatient(sKeyPatient);
    carte.CleSejour(sKeySej);
    carte.CleMvt(sKeyMvt);
    carte.CleAdmSejour(sKeyAdminSej);
    carte.ConnectionADO(m_sConnxADO);
    // The card's connection is set by its preparation, once: an empty string is told once.
    PreparerFiche(carte, iView, executer);
    // Level 0, reprise 0: the stored movement sKeyMvt with its exit part.
    carte.RemplirInfos(0, 0);
    // Called after filling, so the stored values a correction compares are the ones just shown.
    carte.Definir_Struct();
    nouvelle.montrer();
}

void Class2::Supprimer(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeyMvt, int& iRet)
{
    (void)sKeyPatient;
    // Its own connection on the ADO string; m_connexion is not used.
    const Base::Connexion c(m_sConnxADO);
    Base::Transaction t(c);
    // The caller's iRet changes only after the commit; when nothing sets ret, iRet keeps the value
    // passed in.
    int ret = iRet;
    if (!sKeyMvt.isEmpty()) {
        // The summaries go first, found by movement key alone.
        c.executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt = ?"), {sKeyMvt});
        c.executer(QStringLiteral("DELETE FROM MVT WHERE IdMvt = ? AND IdSejour = ?"), {sKeyMvt, sKeySej});
        // Other movements remaining keep the stay and report 1; otherwise the emptied stay is
        // deleted too.
        if (c.valeur(QStringLiteral("SELECT count(*) FROM MVT WHERE IdSejour = ?"), {sKeySej}).toInt() != 0)
            ret = 1;
        else
            c.executer(QStringLiteral("DELETE FROM SEJOUR WHERE IdSejour = ?"), {sKeySej});
    } else {
        // Without a movement key the whole stay goes: summaries of all its movements, the
        // movements, then the stay.
        c.executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt IN (SELECT IdMvt FROM MVT WHERE IdSejour = ?)"),
                   {sKeySej});
        c.executer(QStringLiteral("DELETE FROM MVT WHERE IdSejour = ?"), {sKeySej});
        c.executer(QStringLiteral("DELETE FROM SEJOUR WHERE IdSejour = ?"), {sKeySej});
    }
    t.valider();
    iRet = ret;
}

bool Class2::Imprimer(const QString& sKeySej, const QString& sKeyMvt)
{
    const QStringList tables = {QStringLiteral("SEJOUR"), QStringLiteral("MVT"), QStringLiteral("RHS"),
                                QStringLiteral("PATIENT")};
    QList<QStringList> colonnes;
    for (const QString& t : tables)
        colonnes << Schema::colonnes(t);
    // A name two tables share comes out qualified, as the stay page reads it.
    QStringList champs;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        for (const QString& col : colonnes[i]) {
            // A column counts as shared when any other of the four tables has the same name,
            // compared without case.
            bool partage = false;
            for (qsizetype j = 0; j < tables.size(); ++j)
                partage = partage || (j != i && colonnes[j].contains(col, Qt::CaseInsensitive));
            const QString qualifie = tables[i] + QLatin1Char('.') + col;
            // IdSejour, in both SEJOUR and MVT, gives SEJOUR.IdSejour AS "SEJOUR.IdSejour"; a name
            // found in one table only stays bare, as in TABLE.Col.
            champs << (partage ? qualifie + QStringLiteral(" AS \"") + qualifie + QLatin1Char('"') : qualifie);
        }
    }
    // Inner joins: a stay or movement without a summary yields no row at all.
    QString sql = QStringLiteral("SELECT ") + champs.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM SEJOUR JOIN MVT ON MVT.IdSejour = SEJOUR.IdSejour "
                                 "JOIN RHS ON RHS.IdMvt = MVT.IdMvt JOIN PATIENT ON PATIENT.IdPat = SEJOUR.NumAdmin "
                                 "WHERE SEJOUR.IdSejour = ?");
    QVariantList valeurs{sKeySej};
    if (!sKeyMvt.isEmpty()) {
        sql += QStringLiteral(" AND MVT.IdMvt = ?");
        valeurs << sKeyMvt;
    }
    // The same stay prints the same page: movements as stored, weeks by year then week.
    sql += QStringLiteral(" ORDER BY MVT.rowid, substr(RHS.NumSem, 3, 4), substr(RHS.NumSem, 1, 2)");
    // Returns whatever the printing module reports for the query.
    return Module6::ImprimerSejour(sql, valeurs, m_sConnxADO);
}
