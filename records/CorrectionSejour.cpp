#include "CorrectionSejour.h"

#include "Base.h"
#include "Semaines.h"

#include <memory>
#include <utility>

namespace {

const QString kMasqueVide = QStringLiteral("0000000");

// A stored week as a number that orders by year, then week.
const QString kOrdreSemaine = QStringLiteral("CAST(substr(NumSem, -4) || substr(NumSem, 1, 2) AS INTEGER)");

// Runs a write that must change exactly that many rows.
void ecrire(const Base::Connexion& cx, const QString& sql, const QVariantList& valeurs, int lignes)
{
    const QSqlQuery q = cx.executer(sql, valeurs);
    if (q.numRowsAffected() != lignes)
        throw Erreur(QStringLiteral("La fiche ne correspond plus à la base."));
}

} // namespace

CorrectionSejour::CorrectionSejour(Groupage::Interlocuteur& interlocuteur, QString vConn)
    : m_interlocuteur(interlocuteur), m_connexion(std::move(vConn))
{
}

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

CorrectionSejour::Issue CorrectionSejour::ModifierSejourMvt(const FicheSM& nouvelle, const FicheSM& ancienne,
                                                            const QString& cleMvt, const QString& opt1)
{
    std::unique_ptr<Base::Connexion> cx;
    bool retrecir = false;
    bool supprimer = false;
    QString masque;
    QString semaine;
    try {
        cx = std::make_unique<Base::Connexion>(m_connexion);
        int fait = 0;
        if (!cleMvt.isEmpty())
            CalculerJoursSortie(nouvelle.DateSor, nouvelle.ModeSor + nouvelle.Destination, masque, semaine, fait);
        // The user answers before anything is written, on the summaries that the new key will gather.
        if (fait == 1) {
            const bool vide = masque == kMasqueVide;
            if (!vide)
                retrecir = cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                                      {cleMvt, semaine})
                               .toInt() > 0;
            if (vide || retrecir) {
                const int n = cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt = ? AND ") +
                                             kOrdreSemaine + (vide ? QStringLiteral(" >= ?") : QStringLiteral(" > ?")),
                                         {cleMvt, Semaines::ordre(semaine)})
                                  .toInt();
                supprimer = n > 0 && m_interlocuteur.question(
                                         QStringLiteral("Attention:\r\n%1 RHS sera supprimé").arg(n),
                                         QStringLiteral("Information"), Icone::Information,
                                         Groupage::Interlocuteur::Boutons::OkAnnuler,
                                         Groupage::Interlocuteur::Reponse::Ok) == Groupage::Interlocuteur::Reponse::Ok;
            }
        }
    } catch (const Erreur&) {
        return Issue::Echec;
    }

    try {
        Base::Transaction t(*cx);
        try {
            bool typeNombre = false;
            const int type = nouvelle.TypeActiv.toInt(&typeNombre);
            // The activity type decides the movement key: both change together. A type that is no number keeps
            // the stored one.
            ecrire(*cx,
                   QStringLiteral("UPDATE SEJOUR SET NumAdminSejour = ?, IdSejour = ?, "
                                  "TypeActiv = coalesce(?, TypeActiv), Opt1 = ? WHERE IdSejour = ?"),
                   {nouvelle.NumAdminSejour, nouvelle.IdSejour,
                    typeNombre ? QVariant(type) : QVariant(QMetaType(QMetaType::Int)), opt1, ancienne.IdSejour},
                   1);
            if (!cleMvt.isEmpty()) {
                ecrire(*cx,
                       QStringLiteral("UPDATE MVT SET IdSejour = ?, Um = ?, DateEnt = ?, DateSor = ?, ModeEnt = ?, "
                                      "ModeSor = ?, Provenance = ?, Destination = ?, Opt2 = ?, IdMvt = ? "
                                      "WHERE IdMvt = ?"),
                       {nouvelle.IdSejour, nouvelle.Um, nouvelle.DateEnt, nouvelle.DateSor, nouvelle.ModeEnt,
                        nouvelle.ModeSor, nouvelle.Provenance, nouvelle.Destination, nouvelle.Opt2.toString(),
                        nouvelle.IdMvt, cleMvt},
                       1);
                cx->executer(QStringLiteral("UPDATE RHS SET IdMvt = ? WHERE IdMvt = ?"), {nouvelle.IdMvt, cleMvt});
            }
            if (retrecir) {
                const QString jours = cx->valeur(QStringLiteral("SELECT Jours FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                                                 {nouvelle.IdMvt, semaine})
                                          .toString();
                QString nouveaux;
                for (int i = 0; i < 7; ++i)
                    nouveaux += masque[i] == u'1' && i < jours.size() && jours[i] == u'1' ? u'1' : u'0';
                cx->executer(QStringLiteral("UPDATE RHS SET Jours = ? WHERE IdMvt = ? AND NumSem = ?"),
                             {nouveaux, nouvelle.IdMvt, semaine});
            }
            if (supprimer)
                cx->executer(QStringLiteral("DELETE FROM RHS WHERE IdMvt = ? AND ") + kOrdreSemaine +
                                 (masque == kMasqueVide ? QStringLiteral(" >= ?") : QStringLiteral(" > ?")),
                             {nouvelle.IdMvt, Semaines::ordre(semaine)});
            t.valider();
        } catch (const Erreur&) {
            return t.annuler() ? Issue::Echec : Issue::EchecNonAnnulee;
        }
    } catch (const Erreur&) {
        return Issue::Echec;
    }
    return Issue::Reussie;
}
