/*
 * Corrects a stored stay and its movement in stages that share one Plan. ModifierSejourMvt first
 * has preparerMouvements list the movement rewrites and refuse key clashes. prevoirType then finds
 * what the new type erases or retypes, and accepterType asks about it. prevoirSortie works out the
 * exit week's narrowing and the later summaries to delete, with its own question. Every question
 * comes before enregistrer writes everything in one transaction, on the connection the Plan opened
 * for this one correction.
 */
#include "CorrectionSejour.h"

#include "Base.h"
#include "FormatsRHS.h"
#include "Semaines.h"
#include "TypeEtSemaines.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The exit week's mask when the patient is present on none of its days. For example, a Monday exit
// with "62" gives d = 0, so 0 days present. The exit week's summaries are then deleted, not
// narrowed.
const QString kMasqueVide = QStringLiteral("0000000");

// A stored week as a number that orders by year, then week.
const QString kOrdreSemaine = QStringLiteral("CAST(substr(NumSem, -4) || substr(NumSem, 1, 2) AS INTEGER)");

// The first column of the first row as an int, or 0 when the query returns no row.
int compter(const Base::Connexion& cx, const QString& sql, const QVariantList& valeurs)
{
    QSqlQuery q = cx.executer(sql, valeurs);
    return q.next() ? q.value(0).toInt() : 0;
}

// The movements as a question names them: the unit and the dates.
QStringList nommer(const std::vector<TypeEtSemaines::Mouvement>& mouvements)
{
    QStringList r;
    for (const TypeEtSemaines::Mouvement& e : mouvements) {
        QString m = QStringLiteral(" - ") + e.Um;
        if (!e.DateEnt.isEmpty())
            m += QStringLiteral(", entrée le ") + Semaines::dateAvecBarres(e.DateEnt);
        if (!e.DateSor.isEmpty())
            m += QStringLiteral(", sortie le ") + Semaines::dateAvecBarres(e.DateSor);
        // "sans date" is added only when both dates are empty.
        if (e.DateEnt.isEmpty() && e.DateSor.isEmpty())
            m += QStringLiteral(", sans date");
        r << m;
    }
    return r;
}

} // namespace

struct CorrectionSejour::Plan
{
    // Opened by ModifierSejourMvt for one correction. It serves every read of the plan and the
    // transaction of enregistrer.
    std::unique_ptr<Base::Connexion> cx;
    // The type typed, when it is a number; the stay keeps its stored one otherwise.
    std::optional<int> type;
    // The type text after the save: the typed number, or the stored type when the typed text is no
    // number.
    QString typeApres;
    // The card's movement, then the others when the new type re-keys them.
    std::vector<TypeEtSemaines::Reecriture> mouvements;
    // Set when the stored type and the new type differ in whether keys carry movement data. The
    // other movements are then re-keyed too.
    bool recle = false;
    // What the new type takes with it.
    std::vector<TypeEtSemaines::Mouvement> effaces;
    // Only the count of weeks is kept, for the question. RetyperSemaines retypes the weeks at save
    // time.
    std::size_t semaines = 0;
    std::vector<TypeEtSemaines::Mouvement> sansEntree;
    // The exit week: its days narrowed to the mask, and the summaries of the stored key from it on, or after it,
    // deleted; the same rows are counted, then deleted.
    QString masque;
    QString semaine;
    QString apresSortie;
    QVariantList valeursApresSortie;
    // retrecir: a summary exists in the exit week and the mask is not empty. supprimer: there were
    // summaries to delete and the user answered Ok.
    bool retrecir = false;
    bool supprimer = false;
};

CorrectionSejour::CorrectionSejour(Groupage::Interlocuteur& interlocuteur, QString vConn)
    : m_interlocuteur(interlocuteur), m_connexion(std::move(vConn))
{
}

// Worked example: dayOfWeek gives Monday 1 through Sunday 7, so d runs from 0 to 6. A Wednesday
// exit gives d = 2 and presents 3, mask "1110000". With "62" it gives presents 2, mask "1100000".
// A Sunday exit without "62" gives "1111111". The mask is reset before the empty-date check, so an
// empty date still returns "1111111".
void CorrectionSejour::CalculerJoursSortie(const QString& date, const QString& paire, QString& masque, QString& semaine,
                                           int& fait)
{
    masque = QStringLiteral("1111111");
    fait = 0;
    if (date.isEmpty())
        return;
    const QString avecBarres = Semaines::dateAvecBarres(date);
    const QDate jour = Semaines::lireDate(avecBarres);
    if (!jour.isValid())
        throw Erreur(QStringLiteral("La date de sortie « %1 » n'est pas une date.").arg(date));
    semaine = Module6::NumeroSemaine(avecBarres);
    const int d = jour.dayOfWeek() - 1;
    // With a transfer to another unit ("62") the patient spends the exit day elsewhere.
    const int presents = paire == QLatin1String("62") ? d : d + 1;
    masque = QString(presents, u'1') + QString(7 - presents, u'0');
    fait = 1;
}

// An Erreur while planning (opening the base or any read) ends in Echec before anything is
// written. enregistrer is called outside that try because it handles its own errors.
CorrectionSejour::Issue CorrectionSejour::ModifierSejourMvt(const FicheSM& nouvelle, const FicheSM& ancienne,
                                                            const QString& cleMvt, const QString& opt1)
{
    Plan p;
    try {
        p.cx = std::make_unique<Base::Connexion>(m_connexion);
        if (const std::optional<Issue> refus = preparerMouvements(p, nouvelle, ancienne, cleMvt))
            return *refus;
        prevoirType(p, nouvelle, ancienne, cleMvt);
        if (!accepterType(p))
            return Issue::Abandonnee;
        prevoirSortie(p, nouvelle, cleMvt);
    } catch (const Erreur&) {
        return Issue::Echec;
    }
    return enregistrer(p, nouvelle, ancienne, cleMvt, opt1);
}

std::optional<CorrectionSejour::Issue> CorrectionSejour::preparerMouvements(Plan& p, const FicheSM& nouvelle,
                                                                            const FicheSM& ancienne,
                                                                            const QString& cleMvt) const
{
    if (!cleMvt.isEmpty()) {
        // Builds "IdSejour = ?, Um = ?, …", naming the fields in the order their values are listed
        // below.
        QString ensembles;
        for (const char* champ : {"IdSejour", "Um", "DateEnt", "DateSor", "ModeEnt", "ModeSor", "Provenance",
                                  "Destination", "Opt2", "IdMvt"})
            ensembles += (ensembles.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(champ) +
                         QStringLiteral(" = ?");
        p.mouvements.push_back(
            {cleMvt,
             nouvelle.IdMvt,
             QStringLiteral("UPDATE MVT SET ") + ensembles + QStringLiteral(" WHERE IdMvt = ?"),
             {nouvelle.IdSejour, nouvelle.Um, nouvelle.DateEnt, nouvelle.DateSor, nouvelle.ModeEnt, nouvelle.ModeSor,
              nouvelle.Provenance, nouvelle.Destination, nouvelle.Opt2.toString(), nouvelle.IdMvt},
             nouvelle.Um.trimmed()});
    }
    // The activity type decides what a key carries: when that changes, every movement of the stay changes with it. A
    // type that is no number keeps the stored one.
    const QString typeStocke =
        p.cx->valeur(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?"), {ancienne.IdSejour}).toString();
    // A typed type such as "abc" or "" fails toInt. p.type then stays empty and the stored type is
    // kept.
    bool nombre = false;
    const int type = nouvelle.TypeActiv.toInt(&nombre);
    if (nombre)
        p.type = type;
    p.typeApres = nombre ? QString::number(type) : typeStocke;
    // When the change of type does not change whether keys carry movement data, only the card's
    // movement is rewritten.
    if (FormatsRHS::porteMouvement(typeStocke) == FormatsRHS::porteMouvement(p.typeApres))
        return std::nullopt;
    p.recle = true;
    for (TypeEtSemaines::Reecriture& m :
         TypeEtSemaines::autresMouvements(*p.cx, ancienne.IdSejour, cleMvt, p.typeApres))
        p.mouvements.push_back(std::move(m));
    // The units are checked over every planned rewrite, the card's movement included. An empty
    // result means no two movements clash.
    const QString unite = TypeEtSemaines::uniteEnDouble(p.mouvements);
    if (unite.isEmpty())
        return std::nullopt;
    m_interlocuteur.message(QStringLiteral("Le type d'activité ne peut pas être changé : deux mouvements de l'unité "
                                           "« %1 » auraient la même clé.")
                                .arg(unite),
                            QStringLiteral("Information"), Icone::Exclamation);
    // Refused after the message. No transaction has begun, so nothing was written.
    return Issue::Refusee;
}

void CorrectionSejour::prevoirType(Plan& p, const FicheSM& nouvelle, const FicheSM& ancienne,
                                   const QString& cleMvt) const
{
    // What goes cannot come back by choosing the former type again: the user agrees first. A type without dates
    // leaves none on the card's movement whatever the stored type (older databases kept some under keys without
    // them), and none on the others when they are re-keyed.
    if (!FormatsRHS::porteMouvement(p.typeApres)) {
        // True only when all six fields are blank once trimmed, that is, when the card gives no
        // new value that the type would drop.
        bool rienDeNouveau = true;
        for (const QString* champ : {&nouvelle.DateEnt, &nouvelle.ModeEnt, &nouvelle.Provenance, &nouvelle.DateSor,
                                     &nouvelle.ModeSor, &nouvelle.Destination})
            rienDeNouveau = rienDeNouveau && champ->trimmed().isEmpty();
        for (auto& [cle, valeurs] : TypeEtSemaines::mouvementsRenseignes(*p.cx, ancienne.IdSejour)) {
            // The card's movement is listed as erased only when the user typed nothing for it. The
            // other movements are listed only when they are re-keyed.
            const bool carte = !cleMvt.isEmpty() && cle == cleMvt;
            if (carte ? rienDeNouveau : p.recle)
                p.effaces.push_back(std::move(valeurs));
        }
    }
    // Every save brings the stay's weeks to its type, the card's movement judged with the entry date it is given.
    const TypeEtSemaines::Ecrit carte{cleMvt, TypeEtSemaines::estEntree(nouvelle.DateEnt)};
    p.semaines = TypeEtSemaines::SemainesARetyper(*p.cx, ancienne.IdSejour, p.typeApres, carte).size();
    p.sansEntree = TypeEtSemaines::MouvementsSansEntree(*p.cx, ancienne.IdSejour, p.typeApres, carte);
}

// No findings means no question. Otherwise a single question gathers every paragraph, with No as
// the default answer.
bool CorrectionSejour::accepterType(const Plan& p) const
{
    QStringList paragraphes;
    if (!p.effaces.empty())
        paragraphes << QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni modes, ni "
                                      "provenance, ni destination : ceux des mouvements suivants seront effacés.\r\n") +
                           nommer(p.effaces).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (p.semaines > 0)
        paragraphes << QStringLiteral("%1 RHS du séjour changeront de type d'activité pour suivre celui du séjour "
                                      "(%2).\r\n")
                           .arg(p.semaines)
                           .arg(p.typeApres);
    if (!p.sansEntree.empty())
        paragraphes << QStringLiteral("Sans date d'entrée, les mouvements suivants ne portent pas de RHS du type %1 : "
                                      "leurs RHS garderont leur type d'activité tant que la date d'entrée n'est pas "
                                      "donnée sur leur fiche.\r\n")
                               .arg(p.typeApres) +
                           nommer(p.sansEntree).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (paragraphes.isEmpty())
        return true;
    // Each paragraph already ends with CRLF, so joining them with CRLF leaves a blank line between
    // them.
    return m_interlocuteur.question(paragraphes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nContinuer ?"),
                                    QStringLiteral("Information"), Icone::Question,
                                    Groupage::Interlocuteur::Boutons::OuiNon,
                                    Groupage::Interlocuteur::Reponse::Non) == Groupage::Interlocuteur::Reponse::Oui;
}

void CorrectionSejour::prevoirSortie(Plan& p, const FicheSM& nouvelle, const QString& cleMvt) const
{
    // With no movement on the card there is no exit week to handle.
    if (cleMvt.isEmpty())
        return;
    int fait = 0;
    CalculerJoursSortie(nouvelle.DateSor, nouvelle.ModeSor + nouvelle.Destination, p.masque, p.semaine, fait);
    if (fait != 1)
        return;
    // With an empty mask, deletion starts at the exit week itself (>=). Otherwise it starts at the
    // week after (>).
    const bool vide = p.masque == kMasqueVide;
    p.apresSortie =
        QStringLiteral("IdMvt = ? AND ") + kOrdreSemaine + (vide ? QStringLiteral(" >= ?") : QStringLiteral(" > ?"));
    p.valeursApresSortie = {cleMvt, Semaines::ordre(p.semaine)};
    if (!vide)
        p.retrecir =
            p.cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt = ? AND NumSem = ?"), {cleMvt, p.semaine})
                .toInt() > 0;
    // With a non-empty mask and no summary in the exit week, nothing is counted, asked or deleted.
    if (!vide && !p.retrecir)
        return;
    const int n =
        compter(*p.cx, QStringLiteral("SELECT count(*) FROM RHS WHERE ") + p.apresSortie, p.valeursApresSortie);
    // The user is asked only when there is at least one row. Annuler keeps those summaries, and
    // the rest of the correction is still written.
    p.supprimer =
        n > 0 && m_interlocuteur.question(QStringLiteral("Attention:\r\n%1 RHS sera supprimé").arg(n),
                                          QStringLiteral("Information"), Icone::Information,
                                          Groupage::Interlocuteur::Boutons::OkAnnuler,
                                          Groupage::Interlocuteur::Reponse::Ok) == Groupage::Interlocuteur::Reponse::Ok;
}

// The inner catch rolls back a transaction that has begun. The outer one catches an Erreur from
// opening the transaction.
CorrectionSejour::Issue CorrectionSejour::enregistrer(Plan& p, const FicheSM& nouvelle, const FicheSM& ancienne,
                                                      const QString& cleMvt, const QString& opt1)
{
    const Base::Connexion& cx = *p.cx;
    try {
        Base::Transaction t(cx);
        try {
            // coalesce with a null int keeps TypeActiv when the typed type is no number. The WHERE
            // clause uses the stored IdSejour, since the update may change it.
            const QSqlQuery sejour = cx.executer(
                QStringLiteral(
                    "UPDATE SEJOUR SET NumAdminSejour = ?, IdSejour = ?, TypeActiv = coalesce(?, TypeActiv), "
                    "Opt1 = ? WHERE IdSejour = ?"),
                {nouvelle.NumAdminSejour, nouvelle.IdSejour,
                 p.type ? QVariant(*p.type) : QVariant(QMetaType(QMetaType::Int)), opt1, ancienne.IdSejour});
            // Any count other than one means the card no longer matches the base, so everything is
            // rolled back.
            if (sejour.numRowsAffected() != 1)
                throw Erreur(QStringLiteral("La fiche ne correspond plus à la base."));
            // The exit week's summaries under the stored key, before the key changes.
            if (p.retrecir) {
                const QString jours = cx.valeur(QStringLiteral("SELECT Jours FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                                                {cleMvt, p.semaine})
                                          .toString();
                QString nouveaux;
                // Each new day is 1 only when both the mask and the stored day are 1. For example,
                // mask "1110000" and stored "0111110" give "0110000". Missing stored days count as
                // 0.
                for (int i = 0; i < 7; ++i)
                    nouveaux += p.masque[i] == u'1' && i < jours.size() && jours[i] == u'1' ? u'1' : u'0';
                cx.executer(QStringLiteral("UPDATE RHS SET Jours = ? WHERE IdMvt = ? AND NumSem = ?"),
                            {nouveaux, cleMvt, p.semaine});
            }
            // The narrowing and the deletion both run before reecrire, because their conditions
            // name the stored key cleMvt.
            if (p.supprimer)
                cx.executer(QStringLiteral("DELETE FROM RHS WHERE ") + p.apresSortie, p.valeursApresSortie);
            TypeEtSemaines::reecrire(cx, std::move(p.mouvements));
            (void)TypeEtSemaines::RetyperSemaines(cx, nouvelle.IdSejour, p.typeApres);
            t.valider();
        } catch (const Erreur&) {
            // When annuler fails, EchecNonAnnulee reports that the base may hold a partial write.
            return t.annuler() ? Issue::Echec : Issue::EchecNonAnnulee;
        }
    } catch (const Erreur&) {
        return Issue::Echec;
    }
    return Issue::Reussie;
}
