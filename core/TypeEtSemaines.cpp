#include "TypeEtSemaines.h"

#include "Casse.h"
#include "FormatsRHS.h"
#include "TexteDecimal.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <optional>

namespace TypeEtSemaines {

namespace {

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

// The types of a kind, as the stored weeks hold them: those whose movements carry dates, or the others.
QString typesDeLaSorte(bool datee)
{
    return datee ? QStringLiteral("('1', '5')") : QStringLiteral("('2', '3', '4', '6', '7', '8')");
}

// What a week of the other kind takes: from 2007 the form of its own domain, before it the form 1 to 4; the two forms
// of the type (formes) are bound in this order.
const QString kNouveauType = QStringLiteral("CASE WHEN CAST(substr(NumSem, 3, 4) AS INTEGER) >= 2007 AND "
                                            "trim(TypeActiv) IN ('5', '6', '7', '8') THEN ? ELSE ? END");

// estEntree over a column, as the engine judges it: the text read as a date of the calendar written back the same.
QString entreeSql(const QString& colonne)
{
    return QStringLiteral("coalesce(strftime('%d%m%Y', substr(%1, 5, 4) || '-' || substr(%1, 3, 2) || '-' || "
                          "substr(%1, 1, 2)) = %1 AND substr(%1, 5, 4) <> '0000', 0)")
        .arg(colonne);
}

// The entry date of the stay's movement m, the one a writer is about to write judged as it will be; two values bound.
QString entreeMouvement()
{
    return QStringLiteral("CASE WHEN m.IdMvt = ? THEN ? ELSE ") + entreeSql(QStringLiteral("m.DateEnt")) +
           QStringLiteral(" END");
}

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

} // namespace

bool estEntree(QStringView dateEnt)
{
    // Read in place: the export judges every line it writes so.
    if (dateEnt.size() != 8 || !TexteDecimal::queDesChiffres(dateEnt))
        return false;
    return QDate::isValid(dateEnt.sliced(4).toInt(), dateEnt.sliced(2, 2).toInt(), dateEnt.first(2).toInt());
}

QString motifEntree(QStringView type, QStringView dateEnt)
{
    if (!FormatsRHS::porteMouvement(type) || estEntree(dateEnt))
        return {};
    const QString cite = QStringLiteral("« ") + type.toString() + QStringLiteral(" »");
    if (dateEnt.trimmed().isEmpty() || dateEnt.trimmed() == u"00000000")
        return QStringLiteral("type d'activité %1 sans date d'entrée du mouvement : les types 1 et 5 la portent.")
            .arg(cite);
    return QStringLiteral("type d'activité %1 : la date d'entrée du mouvement « %2 » n'est pas une date.")
        .arg(cite, dateEnt.toString());
}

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

std::vector<std::pair<QString, Mouvement>> mouvementsRenseignes(const Base::Connexion& cx, const QString& idSejour)
{
    QString renseignes;
    for (const char* champ : kChampsCle)
        renseignes += (renseignes.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                      QStringLiteral("trim(coalesce(%1, '')) <> ''").arg(QLatin1String(champ));
    QSqlQuery q = cx.executer(QStringLiteral("SELECT IdMvt, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, "
                                             "Destination FROM MVT WHERE IdSejour = ? AND (") +
                                  renseignes + QStringLiteral(") ORDER BY rowid"),
                              {idSejour});
    std::vector<std::pair<QString, Mouvement>> r;
    while (q.next()) {
        const auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        r.push_back({q.value(0).toString(), {v(1), v(2), v(3), v(4), v(5), v(6), v(7)}});
    }
    return r;
}

QString RecleSejour(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                    std::vector<Mouvement>* effaces)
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

std::vector<SemaineRetypee> SemainesARetyper(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                                             const Ecrit& ecrit)
{
    const auto f = formes(type);
    if (!f)
        return {};
    const bool datee = FormatsRHS::porteMouvement(type);
    QVariantList valeurs{f->second, f->first, idSejour};
    if (datee)
        valeurs << ecrit.cle << ecrit.entree;
    // The week and its type are the summary's: the movement has neither.
    QSqlQuery q =
        cx.executer(QStringLiteral("SELECT m.Um, NumSem, TypeActiv, ") + kNouveauType +
                        QStringLiteral(" FROM RHS AS r JOIN MVT AS m ON m.IdMvt = r.IdMvt "
                                       "WHERE m.IdSejour = ? AND trim(TypeActiv) IN ") +
                        typesDeLaSorte(!datee) + (datee ? QStringLiteral(" AND ") + entreeMouvement() : QString()) +
                        QStringLiteral(" ORDER BY m.rowid, ") + kOrdreSemaine,
                    valeurs);
    std::vector<SemaineRetypee> r;
    while (q.next())
        r.push_back({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed(),
                     q.value(3).toString()});
    return r;
}

std::vector<Mouvement> MouvementsSansEntree(const Base::Connexion& cx, const QString& idSejour, const QString& type,
                                            const Ecrit& ecrit)
{
    if (!FormatsRHS::porteMouvement(type))
        return {};
    QSqlQuery q = cx.executer(QStringLiteral("SELECT m.Um, m.DateEnt, m.ModeEnt, m.Provenance, m.DateSor, m.ModeSor, "
                                             "m.Destination FROM MVT AS m WHERE m.IdSejour = ? AND NOT (") +
                                  entreeMouvement() +
                                  QStringLiteral(") AND EXISTS (SELECT 1 FROM RHS AS r WHERE r.IdMvt = m.IdMvt AND "
                                                 "trim(r.TypeActiv) IN ") +
                                  typesDeLaSorte(false) + QStringLiteral(") ORDER BY m.rowid"),
                              {idSejour, ecrit.cle, ecrit.entree});
    std::vector<Mouvement> r;
    while (q.next()) {
        const auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        r.push_back({v(0), v(1), v(2), v(3), v(4), v(5), v(6)});
    }
    return r;
}

std::vector<SemaineRetypee> RetyperSemaines(const Base::Connexion& cx, const QString& idSejour, const QString& type)
{
    std::vector<SemaineRetypee> semaines = SemainesARetyper(cx, idSejour, type);
    if (semaines.empty())
        return semaines;
    const auto f = formes(type);
    const bool datee = FormatsRHS::porteMouvement(type);
    const QSqlQuery q =
        cx.executer(QStringLiteral("UPDATE RHS SET TypeActiv = ") + kNouveauType +
                        QStringLiteral(" WHERE IdMvt IN (SELECT IdMvt FROM MVT WHERE IdSejour = ?") +
                        (datee ? QStringLiteral(" AND ") + entreeSql(QStringLiteral("DateEnt")) : QString()) +
                        QStringLiteral(") AND trim(TypeActiv) IN ") + typesDeLaSorte(!datee),
                    {f->second, f->first, idSejour});
    if (q.numRowsAffected() != static_cast<int>(semaines.size()))
        throw Erreur(QStringLiteral("Les semaines du séjour ont changé pendant la modification de leur type."));
    return semaines;
}

qint64 RetyperSemainesSansDates(const Base::Connexion& cx)
{
    qint64 n = 0;
    // One type at a time: the stays of that type lead through the indexes of their movements and weeks to the weeks
    // to change, rather than every week being read.
    for (const int type : {2, 3, 4, 6, 7, 8}) {
        const auto f = formes(QString::number(type));
        n += cx.executer(QStringLiteral("UPDATE RHS SET TypeActiv = ") + kNouveauType +
                             QStringLiteral(" WHERE IdMvt IN (SELECT M.IdMvt FROM SEJOUR AS S JOIN MVT AS M ON "
                                            "M.IdSejour = S.IdSejour WHERE S.TypeActiv = ?) AND trim(TypeActiv) IN ") +
                             typesDeLaSorte(true),
                         {f->second, f->first, type})
                 .numRowsAffected();
    }
    return n;
}

} // namespace TypeEtSemaines
