/*
 * Imports summary lines stay by stay. The constructor matches each (stay, second key) pair of the
 * file against SEJOUR and reads each stay's movements; ligne is then called for each line, storing
 * it, setting it aside or deferring it; terminer, called once at the end, settles the deferred
 * stays and writes the report. A stay whose file type carries movement dates while its stored type
 * does not, or the reverse, gets Cles::Changees: its lines wait in differees until changerCles
 * rekeys it inside a savepoint. The m_paireVue, m_cleVue and m_mouvementTrouveVue members remember
 * the last key seen, so runs of lines of the same stay or movement skip repeated lookups. Counts
 * gather in m_stockage.bilan, which terminer returns.
 */
#include "ImportParSejour.h"

#include "Casse.h"
#include "Erreur.h"
#include "FormatsRHS.h"
#include "Semaines.h"
#include "TypeEtSemaines.h"

#include <algorithm>
#include <utility>

using namespace ImportStockage;

namespace {

// A unit as the keys compare it: without its padding, whatever its case.
QString unite(QStringView um)
{
    // Trimming before the case folding makes "UM1 " and "um1" the same unit.
    return Casse::commeNocase(um.trimmed().toString());
}

} // namespace

ImportRHS::ParSejour::ParSejour(ImportRHS& porte, std::map<QString, PaireFichier>& paires, std::size_t lignes,
                                const Recodage::RecodageImport& recodage)
    : m_porte(porte), m_c(*porte.m_c), m_stockage(porte, true), m_finition(recodage), m_paires(paires)
{
    // Reserves room for the line count the caller passes in before any line is stored.
    m_stockage.prevoir(lignes);
    // Pairs must be matched and each stay's key kind fixed before the first call to ligne, which
    // relies on both.
    apparier();
}

void ImportRHS::ParSejour::ligne(Rangee& r, const QString& texte, const Prise& p, qint64 numero)
{
    // Only a change of pair triggers a lookup: consecutive lines of one stay reuse m_paire.
    if (m_paireVue.nouveau({r[IdSejour], r[IdPatient]})) {
        const auto it = m_paires.find(cleDePaire(r[IdSejour], r[IdPatient]));
        // Every line taken was noted by the first pass: another one means the file changed meanwhile.
        if (it == m_paires.end())
            throw Erreur(QStringLiteral("Le fichier a changé pendant l'importation."));
        // Points into m_paires, which the caller owns and must keep alive and unchanged in shape
        // while lines arrive.
        m_paire = &it->second;
    }
    // A pair with no stay carries the reason apparier gave: either no such stay, or a different
    // administrative number.
    if (!m_paire->sejour) {
        m_porte.ecarter(numero, r[IdSejour], r[NumSem], m_paire->motif);
        return;
    }
    SejourBase& s = *m_paire->sejour;
    // The stay's key kind cannot be known until its movements are rekeyed, so the raw text and its
    // position are kept for changerCles.
    if (s.cles == SejourBase::Cles::Changees) {
        s.differees.push_back({texte, p, numero, m_paire});
        return;
    }
    (void)stocker(r, texte, numero, *m_paire, s.cles == SejourBase::Cles::Datees, true);
}

// Must come after the last ligne call: deferred stays are stored here before anything is counted.
ImportRHS::Bilan ImportRHS::ParSejour::terminer(QStringList& rapport)
{
    // A stay with deferred lines is rekeyed; otherwise a stored stay that received lines of the
    // other kind only has its weeks retyped.
    for (auto& [id, s] : m_sejours) {
        if (!s.differees.empty())
            changerCles(s);
        // Lines of the other kind than their stay's type, stored under its keys: their weeks take its type.
        else if (s.stocke && s.autreSorte)
            m_changements[id].semaines = TypeEtSemaines::RetyperSemaines(m_c, s.idSejour, s.type);
    }
    EcrireEnteteImportTable(rapport);
    rapport << QStringLiteral("Patient_Concerne=") + nombre(static_cast<qint64>(m_patients.size()));
    // Counts file pairs, not stays: two pairs naming the same stay each count if each stored a new
    // week.
    rapport << QStringLiteral("Sejour_Trouve=") +
                   nombre(static_cast<qint64>(std::count_if(m_paires.cbegin(), m_paires.cend(),
                                                            [](const auto& p) { return p.second.trouvee; })));
    rapport << QStringLiteral("Mouvement_Trouve=") + nombre(static_cast<qint64>(m_mouvementsTrouves.size()));
    // nouveaux counts weeks stored or otherwise accepted by m_stockage, but not DejaStocke ones.
    rapport << QStringLiteral("Rhs_Trouve=") + nombre(m_stockage.bilan.nouveaux);
    rapport << sectionTypes(m_stockage.bilan.sejoursChanges);
    // Called with an empty list after the report is written.
    m_stockage.ecrireSejours({});
    return m_stockage.bilan;
}

// Builds the report section on stays whose type changed or whose weeks were retyped, and returns
// their count through sejours; the section is empty when there are none.
QStringList ImportRHS::ParSejour::sectionTypes(qint64& sejours) const
{
    QStringList lignes;
    sejours = 0;
    for (const auto& [id, s] : m_sejours) {
        const auto c = m_changements.find(id);
        // Only a stay that stored something can have changed type; the two types are compared
        // through lireNombre rather than as text.
        const bool typeChange = s.stocke && lireNombre(s.type) != lireNombre(s.typeStocke);
        if (!typeChange && (c == m_changements.end() || c->second.semaines.empty()))
            continue;
        ++sejours;
        QStringList details;
        if (c != m_changements.end()) {
            for (const TypeEtSemaines::Mouvement& m : c->second.effaces) {
                QStringList valeurs;
                const std::pair<const char*, const QString*> champs[] = {
                    {"date d'entrée", &m.DateEnt},  {"mode d'entrée", &m.ModeEnt},  {"provenance", &m.Provenance},
                    {"date de sortie", &m.DateSor}, {"mode de sortie", &m.ModeSor}, {"destination", &m.Destination}};
                for (const auto& [nomChamp, valeur] : champs) {
                    if (valeur->isEmpty())
                        continue;
                    // Recognised by address within the table, so only the two date fields are
                    // reformatted with slashes.
                    const bool date = valeur == &m.DateEnt || valeur == &m.DateSor;
                    valeurs << QString::fromUtf8(nomChamp) + u' ' +
                                   (date ? Semaines::dateAvecBarres(*valeur) : *valeur);
                }
                details << QStringLiteral(" - mouvement de l'unité %1, effacés : %2.")
                               .arg(m.Um, valeurs.join(QStringLiteral(", ")));
            }
            for (const TypeEtSemaines::SemaineRetypee& w : c->second.semaines)
                details << QStringLiteral(" - semaine %1 de l'unité %2 : type d'activité %3 devenu %4.")
                               .arg(w.NumSem, w.Um, w.avant, w.apres);
        }
        // The stay's line ends with "." when it has no detail lines and with " :" when detail
        // lines follow it.
        const QString fin = details.isEmpty() ? QStringLiteral(".") : QStringLiteral(" :");
        lignes << (typeChange ? QStringLiteral("Séjour %1, type d'activité %2 devenu %3")
                                    .arg(s.idSejour.trimmed(),
                                         s.typeStocke.isEmpty() ? QStringLiteral("absent") : s.typeStocke, s.type)
                              : QStringLiteral("Séjour %1, type d'activité %2").arg(s.idSejour.trimmed(), s.type)) +
                      fin
               << details;
    }
    if (sejours == 0)
        return {};
    return QStringList{QStringLiteral("[Séjours changés de type d'activité]")}
           << lignes << QStringLiteral("Total_Sejours_Changes=") + nombre(sejours);
}

// The query binds the pair's second part to the stay's administrative number, compared without
// padding or case, so "  123" in a file matches "123" in the database.
void ImportRHS::ParSejour::apparier()
{
    // Our exports write the administrative stay number left-aligned, other files may hold it right-aligned.
    RequeteDirecte sejour(m_c, QStringLiteral("SELECT s.IdSejour, trim(s.NumAdminSejour) = trim(?) COLLATE NOCASE, "
                                              "s.TypeActiv, p.IdPat, trim(s.NumAdminSejour) FROM SEJOUR s "
                                              "LEFT JOIN PATIENT p ON p.IdPat = s.NumAdmin WHERE s.IdSejour = ?"));
    for (auto& [cle, paire] : m_paires) {
        // Each pair is matched on its own; several pairs may lead to the same SejourBase.
        const auto [idSejour, idPatient] = partiesDePaire(cle);
        sejour.texte(0, idPatient);
        sejour.texte(1, idSejour);
        std::optional<QString> id;
        bool sien = false;
        QString type;
        QString patient;
        QString numero;
        // Reading to the end leaves the values of the last row; no row leaves id empty.
        while (sejour.suivant()) {
            id = sejour.colonne(0);
            sien = sejour.vue(1) == u"1";
            type = sejour.colonne(2);
            patient = sejour.colonne(3);
            numero = sejour.colonne(4);
        }
        if (!id) {
            paire.motif = kSejourAbsent;
            continue;
        }
        // The stay exists under another number: the message quotes the database's trimmed number.
        if (!sien) {
            paire.motif = QStringLiteral("le séjour de la base a le numéro administratif « %1 ».").arg(numero);
            continue;
        }
        // Patients as the database names them: a stay's patient counts once whatever the lines spell.
        if (!patient.isEmpty())
            m_patients.insert(patient);
        // The first pair to name a stay creates its entry and records its stored type; later pairs
        // only compete through prevaut for the type the stay will take.
        const auto [it, nouveau] = m_sejours.try_emplace(*id);
        SejourBase& s = it->second;
        if (nouveau) {
            s.idSejour = *id;
            s.typeStocke = m_types(type);
        }
        if (prevaut(paire.type, s.type))
            s.type = paire.type;
        paire.sejour = &s;
    }
    // Each stay's key kind is fixed once all of its pairs have given their type.
    for (auto& [id, s] : m_sejours) {
        const bool datee = FormatsRHS::porteMouvement(s.type);
        // A change between a dated and an undated type changes every movement key, so those lines
        // are deferred.
        if (datee != FormatsRHS::porteMouvement(s.typeStocke))
            s.cles = SejourBase::Cles::Changees;
        else
            s.cles = datee ? SejourBase::Cles::Datees : SejourBase::Cles::SansDates;
        lireMouvements(s);
    }
}

// Reloads a stay's movement keys, folded for case. A stay whose type carries dates notes the keys
// of movements that have no entry date. When unites is given, the stay's units are collected into
// it.
void ImportRHS::ParSejour::lireMouvements(SejourBase& s, QSet<QString>* unites)
{
    // The statement is prepared on first use and reused for every stay.
    if (!m_mouvementsDuSejour)
        m_mouvementsDuSejour.emplace(m_c, QStringLiteral("SELECT IdMvt, Um, DateEnt FROM MVT WHERE IdSejour = ?"));
    // Drops the stay's previous keys from the shared set before rereading, so a rekeyed stay
    // leaves no stale entries.
    for (const QString& cle : std::as_const(s.mouvements))
        m_mouvementsSansEntree.remove(cle);
    s.mouvements.clear();
    const bool datee = FormatsRHS::porteMouvement(s.type);
    m_mouvementsDuSejour->texte(0, s.idSejour);
    while (m_mouvementsDuSejour->suivant()) {
        s.mouvements << Casse::commeNocase(m_mouvementsDuSejour->colonne(0));
        if (datee && !TypeEtSemaines::estEntree(m_mouvementsDuSejour->vue(2)))
            m_mouvementsSansEntree.insert(s.mouvements.back());
        if (unites)
            unites->insert(unite(m_mouvementsDuSejour->vue(1)));
    }
    // What was found for the last rows may name keys that changed.
    m_cleVue.oublier();
}

// Returns Refuse when the week would give a dated type to a movement without an entry date,
// DejaStocke when the week exists, otherwise the issue m_stockage gives.
ImportRHS::Stockage::Issue ImportRHS::ParSejour::stocker(Rangee& r, const QString& texte, qint64 numero,
                                                         PaireFichier& paire, bool datee, bool repli)
{
    SejourBase& s = *paire.sejour;
    // Function-local statics, built once and shared by every call.
    static const QString kHuitBlancs(8, QLatin1Char(' '));
    static const QString kUnBlanc(1, QLatin1Char(' '));
    // The movement's fields count even for a key without them: the key of the other kind they make may be the
    // stored one.
    if (m_cleVue.nouveau({r[IdSejour], r[Um], partieMouvement(texte)})) {
        // With repli, a line whose key is unknown under the stay's kind but known under the other
        // kind takes the stored movement's key and kind.
        m_cle = cleDe(r, texte, datee);
        m_datee = datee;
        if (repli && !s.mouvements.isEmpty() && !s.contient(m_cle)) {
            const QString autre = cleDe(r, texte, !datee);
            if (s.contient(autre)) {
                m_cle = autre;
                m_datee = !datee;
            }
        }
        // The entry date of the stored movement, or of the line for a movement it makes.
        const bool sansEntree = FormatsRHS::porteMouvement(s.type) &&
                                (s.contient(m_cle) ? m_mouvementsSansEntree.contains(Casse::commeNocase(m_cle))
                                                   : !(m_datee && TypeEtSemaines::estEntree(r[DateEnt])));
        // Keeps the unit's trimmed text for the message; the refusal applies to every line that
        // shares this key.
        m_sansEntree = sansEntree ? std::optional<QString>(r[Um].trimmed().toString()) : std::nullopt;
    }
    // Counted as refused here, not in trouves.
    if (m_sansEntree) {
        ++m_stockage.bilan.refuses;
        m_porte.refuser(numero, r[IdSejour], r[NumSem],
                        QStringLiteral("la semaine prendrait le type d'activité %1 du séjour, qui demande la date "
                                       "d'entrée du mouvement, mais le mouvement de l'unité « %2 » n'en a pas : "
                                       "donnez la date d'entrée du mouvement sur la fiche du séjour.")
                            .arg(s.type, *m_sansEntree));
        return Stockage::Issue::Refuse;
    }
    // A movement keyed without dates stores none, as the card stores it.
    if (!m_datee)
        for (const int k : {int(DateEnt), int(ModeEnt), int(Provenance), int(DateSor), int(ModeSor), int(Destination)})
            r[k] = k == DateEnt || k == DateSor ? kHuitBlancs : kUnBlanc;
    // The key kind finally chosen, not the stay's, decides how the line is finished.
    m_finition.finir(r, m_cle, m_datee);
    ++m_stockage.bilan.trouves;
    const Stockage::Issue issue = m_stockage.stocker(r, numero, s.type);
    // An existing week is set aside, not refused, and is not counted as new.
    if (issue == Stockage::Issue::DejaStocke) {
        m_porte.ecarter(numero, r[IdSejour], r[NumSem], kSemaineEnregistree);
        return issue;
    }
    ++m_stockage.bilan.nouveaux;
    paire.trouvee = true;
    // Issues other than Stocke still count as new, but they neither mark the stay stored nor flag
    // a line of the other kind.
    if (issue == Stockage::Issue::Stocke) {
        s.stocke = true;
        // A line whose own type is of the other kind than the stay's makes terminer retype the
        // stay's weeks.
        if (FormatsRHS::porteMouvement(r[TypeActiv]) != FormatsRHS::porteMouvement(s.type))
            s.autreSorte = true;
    }
    // The key holds the stay, the unit and every field of the movement, each at its width: the same key, the
    // same movement.
    if (m_mouvementTrouveVue.nouveau({r[IdMvt]}))
        m_mouvementsTrouves.insert(r[IdMvt].toString());
    return issue;
}

// Re-splits each deferred line, using its saved text and Prise, to report its stay and week.
void ImportRHS::ParSejour::refuserDifferees(const SejourBase& s, const QString& motif)
{
    for (const Differee& d : s.differees) {
        const Rangee r = couper(d.ligne, d.prise);
        ++m_stockage.bilan.refuses;
        m_porte.refuser(d.numero, r[IdSejour], r[NumSem], motif);
    }
}

// Rekeys a stay whose key kind changes and stores its deferred lines. A failure refuses every
// deferred line; whatever happens, the list is emptied afterwards.
void ImportRHS::ParSejour::changerCles(SejourBase& s)
{
    // Everything the rekeying writes can be undone if no line gets stored.
    m_c.executer(QStringLiteral("SAVEPOINT cles_sejour"));
    bool garder = false;
    Changement changement;
    // Weeks of the stay that would take a type 1 or 5 on a movement without an entry date: the stay is left as it is.
    QStringList sansEntree;
    // Checked first, so no key is rewritten for a stay that would refuse anyway.
    for (const TypeEtSemaines::Mouvement& m : TypeEtSemaines::MouvementsSansEntree(m_c, s.idSejour, s.type))
        sansEntree << QStringLiteral("« %1 »").arg(m.Um);
    // With a single unit the message reads "son mouvement ... de l'unité « A »"; with two or more
    // it reads "ses mouvements ... des unités « A », « B »".
    if (!sansEntree.isEmpty()) {
        const bool un = sansEntree.size() == 1;
        refuserDifferees(s, QStringLiteral("le type d'activité %1 ne peut pas être donné au séjour (type %2 dans la "
                                           "base) : les RHS de %3 le prendraient ; donnez la date d'entrée %4 sur la "
                                           "fiche du séjour.")
                                .arg(s.type, s.typeStocke,
                                     (un ? QStringLiteral("son mouvement sans date d'entrée de l'unité ")
                                         : QStringLiteral("ses mouvements sans date d'entrée des unités ")) +
                                         sansEntree.join(QStringLiteral(", ")),
                                     un ? QStringLiteral("du mouvement") : QStringLiteral("des mouvements")));
    } else if (const QString uniteEnDouble = TypeEtSemaines::RecleSejour(m_c, s.idSejour, s.type, &changement.effaces);
               !uniteEnDouble.isEmpty()) {
        refuserDifferees(s, QStringLiteral("le type d'activité %1 ne peut pas être donné au séjour (type %2 dans "
                                           "la base) : deux de ses mouvements de l'unité « %3 » auraient la même "
                                           "clé.")
                                .arg(s.type, s.typeStocke, uniteEnDouble));
    } else {
        QSet<QString> unites;
        // Keys were rewritten by RecleSejour, so they are read again together with the stay's
        // units.
        lireMouvements(s, &unites);
        const bool datee = FormatsRHS::porteMouvement(s.type);
        for (const Differee& d : s.differees) {
            Rangee r = couper(d.ligne, d.prise);
            if (datee) {
                const QString cle = cleDe(r, d.ligne, true);
                // A dated line of a unit the stay has, but with other dates, would create a second
                // movement in that unit, so it is refused instead.
                if (!s.contient(cle) && unites.contains(unite(r[Um]))) {
                    ++m_stockage.bilan.refuses;
                    m_porte.refuser(d.numero, r[IdSejour], r[NumSem],
                                    QStringLiteral("le type d'activité %1 donne ses dates au mouvement, mais le "
                                                   "mouvement de l'unité « %2 » du séjour n'a pas dans la base les "
                                                   "dates de la ligne : donnez-les sur la fiche du séjour.")
                                        .arg(s.type, r[Um].trimmed()));
                    continue;
                }
            }
            // repli is false: after rekeying, only the stay's new kind is valid.
            if (stocker(r, d.ligne, d.numero, *d.paire, datee, false) == Stockage::Issue::Stocke)
                garder = true;
        }
        // The weeks are retyped, and the change recorded for the report, only when a line got
        // stored.
        if (garder) {
            changement.semaines = TypeEtSemaines::RetyperSemaines(m_c, s.idSejour, s.type);
            m_changements[s.idSejour] = std::move(changement);
        }
    }
    // Nothing stored: the rewritten keys are discarded along with any refused attempt.
    if (!garder)
        m_c.executer(QStringLiteral("ROLLBACK TO cles_sejour"));
    // In SQLite, ROLLBACK TO leaves the savepoint open, so it is released on both paths.
    m_c.executer(QStringLiteral("RELEASE cles_sejour"));
    // Frees the saved line texts.
    s.differees.clear();
    s.differees.shrink_to_fit();
}
