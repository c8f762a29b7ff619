#include "CorrectionSejour.h"

#include "Base.h"
#include "Casse.h"
#include "FormatsRHS.h"
#include "Semaines.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kMasqueVide = QStringLiteral("0000000");

// A stored week as a number that orders by year, then week.
const QString kOrdreSemaine = QStringLiteral("CAST(substr(NumSem, -4) || substr(NumSem, 1, 2) AS INTEGER)");

// The movement columns a key is made of, after the stay and the unit.
const char* const kChampsCle[] = {"DateEnt", "ModeEnt", "Provenance", "DateSor", "ModeSor", "Destination"};

// Runs a write that must change exactly that many rows.
void ecrire(const Base::Connexion& cx, const QString& sql, const QVariantList& valeurs, int lignes)
{
    const QSqlQuery q = cx.executer(sql, valeurs);
    if (q.numRowsAffected() != lignes)
        throw Erreur(QStringLiteral("La fiche ne correspond plus à la base."));
}

int compter(const Base::Connexion& cx, const QString& sql, const QVariantList& valeurs)
{
    QSqlQuery q = cx.executer(sql, valeurs);
    return q.next() ? q.value(0).toInt() : 0;
}

// One movement of the stay as the correction writes it: found by its stored key, it takes the values (the last one
// its new key), and its summaries follow the key.
struct Reecriture
{
    QString cle;
    QString nouvelleCle;
    QString sql;
    QVariantList valeurs;
    QString unite;
};

void reecrire(const Base::Connexion& cx, std::vector<Reecriture> mouvements)
{
    const auto changees = std::count_if(mouvements.cbegin(), mouvements.cend(),
                                        [](const Reecriture& m) { return m.cle != m.nouvelleCle; });
    // A key is free only once the movement holding it let it go: with several keys changing, each first steps
    // aside under a key no movement has (stored keys start with the stay number, never with "~").
    if (changees > 1) {
        for (Reecriture& m : mouvements) {
            if (m.cle == m.nouvelleCle)
                continue;
            const QString aparte = QLatin1Char('~') + m.cle;
            ecrire(cx, QStringLiteral("UPDATE MVT SET IdMvt = ? WHERE IdMvt = ?"), {aparte, m.cle}, 1);
            cx.executer(QStringLiteral("UPDATE RHS SET IdMvt = ? WHERE IdMvt = ?"), {aparte, m.cle});
            m.cle = aparte;
        }
    }
    for (const Reecriture& m : mouvements) {
        ecrire(cx, m.sql, m.valeurs + QVariantList{m.cle}, 1);
        if (m.cle != m.nouvelleCle)
            cx.executer(QStringLiteral("UPDATE RHS SET IdMvt = ? WHERE IdMvt = ?"), {m.nouvelleCle, m.cle});
    }
}

// The stay's other movements under the new activity type: their keys as it makes them, and no date nor code
// where it carries none.
std::vector<Reecriture> autresMouvements(const Base::Connexion& cx, const QString& idSejour, const QString& cleMvt,
                                         const QString& type)
{
    QString colonnes;
    QString ensembles;
    for (const char* champ : kChampsCle) {
        colonnes += QStringLiteral(", ") + QLatin1String(champ);
        ensembles += QLatin1String(champ) + QStringLiteral(" = ?, ");
    }
    const QString sql = QStringLiteral("UPDATE MVT SET ") + ensembles + QStringLiteral("IdMvt = ? WHERE IdMvt = ?");
    const bool porte = FormatsRHS::porteMouvement(type);
    std::vector<Reecriture> r;
    QSqlQuery q = cx.executer(QStringLiteral("SELECT IdMvt, Um") + colonnes +
                                  QStringLiteral(" FROM MVT WHERE IdSejour = ? AND IdMvt <> coalesce(?, '') "
                                                 "ORDER BY rowid"),
                              {idSejour, cleMvt});
    while (q.next()) {
        FormatsRHS::Valeurs v;
        v[FormatsRHS::IdSejour] = idSejour;
        v[FormatsRHS::Um] = q.value(1).toString();
        v[FormatsRHS::TypeActiv] = type;
        QVariantList valeurs;
        for (int k = 0; k < int(std::size(kChampsCle)); ++k) {
            v[FormatsRHS::DateEnt + k] = q.value(2 + k).toString();
            valeurs << (porte ? q.value(2 + k) : QVariant(QStringLiteral("")));
        }
        const QString nouvelle = FormatsRHS::cleMouvement(v);
        r.push_back({q.value(0).toString(), nouvelle, sql, valeurs << nouvelle, v[FormatsRHS::Um].trimmed()});
    }
    return r;
}

// The stay's movements that hold a date, a mode, a provenance or a destination, with their keys: what a type without
// them takes away.
std::vector<std::pair<QString, CorrectionSejour::MouvementEfface>> mouvementsRenseignes(const Base::Connexion& cx,
                                                                                        const QString& idSejour)
{
    QString renseignes;
    for (const char* champ : kChampsCle)
        renseignes += (renseignes.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                      QStringLiteral("trim(coalesce(%1, '')) <> ''").arg(QLatin1String(champ));
    QSqlQuery q = cx.executer(QStringLiteral("SELECT IdMvt, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, "
                                             "Destination FROM MVT WHERE IdSejour = ? AND (") +
                                  renseignes + QStringLiteral(") ORDER BY rowid"),
                              {idSejour});
    std::vector<std::pair<QString, CorrectionSejour::MouvementEfface>> r;
    while (q.next()) {
        const auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        r.push_back({q.value(0).toString(), {v(1), v(2), v(3), v(4), v(5), v(6), v(7)}});
    }
    return r;
}

// The movements as a question names them: the unit and the dates.
QStringList nommer(const std::vector<CorrectionSejour::MouvementEfface>& mouvements)
{
    QStringList r;
    for (const CorrectionSejour::MouvementEfface& e : mouvements) {
        QString m = QStringLiteral(" - ") + e.Um;
        if (!e.DateEnt.isEmpty())
            m += QStringLiteral(", entrée le ") + Semaines::dateAvecBarres(e.DateEnt);
        if (!e.DateSor.isEmpty())
            m += QStringLiteral(", sortie le ") + Semaines::dateAvecBarres(e.DateSor);
        if (e.DateEnt.isEmpty() && e.DateSor.isEmpty())
            m += QStringLiteral(", sans date");
        r << m;
    }
    return r;
}

// The types of a kind, as the stored weeks hold them: those whose movements carry dates, or the others.
QString typesDeLaSorte(bool datee)
{
    return datee ? QStringLiteral("('1', '5')") : QStringLiteral("('2', '3', '4', '6', '7', '8')");
}

// What a week of the other kind than the type takes: from 2007 the form of its own domain, before it the form 1 to 4;
// the two forms are bound in this order.
const QString kNouveauType = QStringLiteral("CASE WHEN CAST(substr(NumSem, 3, 4) AS INTEGER) >= 2007 AND "
                                            "trim(TypeActiv) IN ('5', '6', '7', '8') THEN ? ELSE ? END");

// The type's two forms (1 to 4, 5 to 8); nothing for a type outside 1 to 8.
std::optional<std::pair<QString, QString>> formes(const QString& type)
{
    bool nombre = false;
    const int t = type.trimmed().toInt(&nombre);
    if (!nombre || t < 1 || t > 8)
        return std::nullopt;
    const int base = (t - 1) % 4 + 1;
    return std::pair{QString::number(base), QString::number(base + 4)};
}

// The unit of two movements that would get one key (as the engine's NOCASE compares keys); empty when none.
QString uniteEnDouble(const std::vector<Reecriture>& mouvements)
{
    QSet<QString> cles;
    for (const Reecriture& m : mouvements) {
        const QString cle = Casse::commeNocase(m.nouvelleCle);
        if (cles.contains(cle))
            return m.unite;
        cles.insert(cle);
    }
    return {};
}

} // namespace

QString CorrectionSejour::RecleSejour(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                                      std::vector<MouvementEfface>* effaces)
{
    std::vector<Reecriture> mouvements = autresMouvements(cx, idSejour, {}, type);
    const QString unite = uniteEnDouble(mouvements);
    if (!unite.isEmpty())
        return unite;
    if (effaces && !FormatsRHS::porteMouvement(type))
        for (auto& [cle, valeurs] : mouvementsRenseignes(cx, idSejour))
            effaces->push_back(std::move(valeurs));
    reecrire(cx, std::move(mouvements));
    return {};
}

std::vector<CorrectionSejour::SemaineRetypee>
CorrectionSejour::SemainesARetyper(const Base::Connexion& cx, const QString& idSejour, const QString& type)
{
    const auto f = formes(type);
    if (!f)
        return {};
    // The week and its type are the summary's: the movement has neither.
    QSqlQuery q = cx.executer(QStringLiteral("SELECT m.Um, NumSem, TypeActiv, ") + kNouveauType +
                                  QStringLiteral(" FROM RHS AS r JOIN MVT AS m ON m.IdMvt = r.IdMvt "
                                                 "WHERE m.IdSejour = ? AND trim(TypeActiv) IN ") +
                                  typesDeLaSorte(!FormatsRHS::porteMouvement(type)) +
                                  QStringLiteral(" ORDER BY m.rowid, ") + kOrdreSemaine,
                              {f->second, f->first, idSejour});
    std::vector<SemaineRetypee> r;
    while (q.next())
        r.push_back({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed(),
                     q.value(3).toString()});
    return r;
}

std::vector<CorrectionSejour::SemaineRetypee>
CorrectionSejour::RetyperSemaines(const Base::Connexion& cx, const QString& idSejour, const QString& type)
{
    std::vector<SemaineRetypee> semaines = SemainesARetyper(cx, idSejour, type);
    if (semaines.empty())
        return semaines;
    const auto f = formes(type);
    const QSqlQuery q = cx.executer(QStringLiteral("UPDATE RHS SET TypeActiv = ") + kNouveauType +
                                        QStringLiteral(" WHERE IdMvt IN (SELECT IdMvt FROM MVT WHERE IdSejour = ?) AND "
                                                       "trim(TypeActiv) IN ") +
                                        typesDeLaSorte(!FormatsRHS::porteMouvement(type)),
                                    {f->second, f->first, idSejour});
    if (q.numRowsAffected() != static_cast<int>(semaines.size()))
        throw Erreur(QStringLiteral("Les semaines du séjour ont changé pendant la modification de leur type."));
    return semaines;
}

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
    bool typeNombre = false;
    const int type = nouvelle.TypeActiv.toInt(&typeNombre);
    std::vector<Reecriture> mouvements;
    // The summaries of the stored key from the exit week on, or after it; the same rows are counted, then deleted.
    QString apresSortie;
    QVariantList valeursApresSortie;
    bool retrecir = false;
    bool supprimer = false;
    bool retyper = false;
    QString typeApres;
    QString masque;
    QString semaine;
    try {
        cx = std::make_unique<Base::Connexion>(m_connexion);
        if (!cleMvt.isEmpty()) {
            QString ensembles;
            for (const char* champ : {"IdSejour", "Um", "DateEnt", "DateSor", "ModeEnt", "ModeSor", "Provenance",
                                      "Destination", "Opt2", "IdMvt"})
                ensembles += (ensembles.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(champ) +
                             QStringLiteral(" = ?");
            mouvements.push_back({cleMvt,
                                  nouvelle.IdMvt,
                                  QStringLiteral("UPDATE MVT SET ") + ensembles + QStringLiteral(" WHERE IdMvt = ?"),
                                  {nouvelle.IdSejour, nouvelle.Um, nouvelle.DateEnt, nouvelle.DateSor, nouvelle.ModeEnt,
                                   nouvelle.ModeSor, nouvelle.Provenance, nouvelle.Destination,
                                   nouvelle.Opt2.toString(), nouvelle.IdMvt},
                                  nouvelle.Um.trimmed()});
        }
        // The activity type decides what a key carries: when that changes, every movement of the stay changes with
        // it, and its weeks follow the type. A type that is no number keeps the stored one.
        const QString typeStocke =
            cx->valeur(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?"), {ancienne.IdSejour})
                .toString();
        typeApres = typeNombre ? QString::number(type) : typeStocke;
        const bool autreSorte = FormatsRHS::porteMouvement(typeStocke) != FormatsRHS::porteMouvement(typeApres);
        if (autreSorte) {
            for (Reecriture& m : autresMouvements(*cx, ancienne.IdSejour, cleMvt, typeApres))
                mouvements.push_back(std::move(m));
            const QString unite = uniteEnDouble(mouvements);
            if (!unite.isEmpty()) {
                m_interlocuteur.message(QStringLiteral("Le type d'activité ne peut pas être changé : deux mouvements "
                                                       "de l'unité « %1 » auraient la même clé.")
                                            .arg(unite),
                                        QStringLiteral("Information"), Icone::Exclamation);
                return Issue::Refusee;
            }
            retyper = true;
        }
        // What goes cannot come back by choosing the former type again: the user agrees first. A type without
        // dates leaves none on the card's movement whatever the stored type (older databases kept some under keys
        // without them), and none on the others when they are re-keyed.
        std::vector<CorrectionSejour::MouvementEfface> effaces;
        if (!FormatsRHS::porteMouvement(typeApres)) {
            bool rienDeNouveau = true;
            for (const QString* champ : {&nouvelle.DateEnt, &nouvelle.ModeEnt, &nouvelle.Provenance, &nouvelle.DateSor,
                                         &nouvelle.ModeSor, &nouvelle.Destination})
                rienDeNouveau = rienDeNouveau && champ->trimmed().isEmpty();
            for (auto& [cle, valeurs] : mouvementsRenseignes(*cx, ancienne.IdSejour)) {
                const bool carte = !cleMvt.isEmpty() && cle == cleMvt;
                if (carte ? rienDeNouveau : autreSorte)
                    effaces.push_back(std::move(valeurs));
            }
        }
        const QStringList perdus = nommer(effaces);
        const std::size_t semaines =
            retyper ? SemainesARetyper(*cx, ancienne.IdSejour, typeApres).size() : std::size_t{0};
        if (!perdus.isEmpty() || semaines > 0) {
            QString question;
            if (!perdus.isEmpty())
                question = QStringLiteral("Avec ce type d'activité, les mouvements n'ont ni dates, ni modes, ni "
                                          "provenance, ni destination : ceux des mouvements suivants seront "
                                          "effacés.\r\n") +
                           perdus.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            if (semaines > 0)
                question += (question.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                            QStringLiteral("%1 RHS du séjour changeront de type d'activité pour suivre celui du "
                                           "séjour (%2).\r\n")
                                .arg(semaines)
                                .arg(typeApres);
            if (m_interlocuteur.question(question + QStringLiteral("\r\nContinuer ?"), QStringLiteral("Information"),
                                         Icone::Question, Groupage::Interlocuteur::Boutons::OuiNon,
                                         Groupage::Interlocuteur::Reponse::Non) !=
                Groupage::Interlocuteur::Reponse::Oui)
                return Issue::Abandonnee;
        }

        int fait = 0;
        if (!cleMvt.isEmpty())
            CalculerJoursSortie(nouvelle.DateSor, nouvelle.ModeSor + nouvelle.Destination, masque, semaine, fait);
        // The user answers before anything is written.
        if (fait == 1) {
            const bool vide = masque == kMasqueVide;
            apresSortie = QStringLiteral("IdMvt = ? AND ") + kOrdreSemaine +
                          (vide ? QStringLiteral(" >= ?") : QStringLiteral(" > ?"));
            valeursApresSortie = {cleMvt, Semaines::ordre(semaine)};
            if (!vide)
                retrecir = cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                                      {cleMvt, semaine})
                               .toInt() > 0;
            if (vide || retrecir) {
                const int n =
                    compter(*cx, QStringLiteral("SELECT count(*) FROM RHS WHERE ") + apresSortie, valeursApresSortie);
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
            ecrire(*cx,
                   QStringLiteral("UPDATE SEJOUR SET NumAdminSejour = ?, IdSejour = ?, "
                                  "TypeActiv = coalesce(?, TypeActiv), Opt1 = ? WHERE IdSejour = ?"),
                   {nouvelle.NumAdminSejour, nouvelle.IdSejour,
                    typeNombre ? QVariant(type) : QVariant(QMetaType(QMetaType::Int)), opt1, ancienne.IdSejour},
                   1);
            // The exit week's summaries under the stored key, before the key changes.
            if (retrecir) {
                const QString jours = cx->valeur(QStringLiteral("SELECT Jours FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                                                 {cleMvt, semaine})
                                          .toString();
                QString nouveaux;
                for (int i = 0; i < 7; ++i)
                    nouveaux += masque[i] == u'1' && i < jours.size() && jours[i] == u'1' ? u'1' : u'0';
                cx->executer(QStringLiteral("UPDATE RHS SET Jours = ? WHERE IdMvt = ? AND NumSem = ?"),
                             {nouveaux, cleMvt, semaine});
            }
            if (supprimer)
                cx->executer(QStringLiteral("DELETE FROM RHS WHERE ") + apresSortie, valeursApresSortie);
            reecrire(*cx, std::move(mouvements));
            if (retyper)
                (void)RetyperSemaines(*cx, nouvelle.IdSejour, typeApres);
            t.valider();
        } catch (const Erreur&) {
            return t.annuler() ? Issue::Echec : Issue::EchecNonAnnulee;
        }
    } catch (const Erreur&) {
        return Issue::Echec;
    }
    return Issue::Reussie;
}
