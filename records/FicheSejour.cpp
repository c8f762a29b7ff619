/*
 * Implements the stay and movement card's reads and rules through an optional read-only
 * connection; each read catches Erreur and gives nothing, so the card can go on. The key handlers
 * check one box, tell the user through the interlocutor, and say where the focus goes.
 * ValiderSaisie checks the whole card before a command. LireSaisie turns the boxes into a FicheSM
 * whose IdMvt key is built last from the padded values. Enregistrer compares that FicheSM with
 * what Definir_Struct stored and hands a change to CorrectionSejour on the second connection
 * string. Code labels come from the configuration file named at construction, with one section per
 * list.
 */
#include "FicheSejour.h"

#include "CorrectionSejour.h"
#include "Environnement.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "NumeroSuivant.h"
#include "Semaines.h"
#include "TextesErreurs.h"
#include "TypeEtSemaines.h"

#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace {

// Keeps a null column apart from an empty text, which QVariant::toString would turn into the same
// empty string.
std::optional<QString> texteOuNul(const QSqlQuery& q, int colonne)
{
    const QVariant v = q.value(colonne);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// Gives the configuration file section read for each list; a value outside the enum gives an empty
// section name.
QString section(FicheSejour::Liste liste)
{
    switch (liste) {
    case FicheSejour::Liste::TypeActivite:
        return QStringLiteral("TypeActivite");
    case FicheSejour::Liste::ModeEntree:
        return QStringLiteral("ModeEntree");
    case FicheSejour::Liste::Provenance:
        return QStringLiteral("Provenance");
    case FicheSejour::Liste::ModeSortie:
        return QStringLiteral("ModeSortie");
    case FicheSejour::Liste::Destination:
        return QStringLiteral("Destination");
    }
    return {};
}

// Unit codes are four characters, left-aligned, in MVT and UM as in the movement key.
constexpr int kLongueurUnite = 4;

// True for an empty text or one made only of whitespace, so a box holding a single space counts as
// empty.
bool blanc(const QString& texte)
{
    return texte.trimmed().isEmpty();
}

// A stored date as the masked box shows it; a null or blank one leaves the box as it is.
std::optional<QString> dateAffichee(const std::optional<QString>& date)
{
    if (!date || blanc(*date))
        return std::nullopt;
    return Semaines::dateAvecBarres(*date);
}

} // namespace

// MaskEdBox1_KeyDown compares this case-insensitively with a date box's text, to tell an untouched
// box from a bad date.
const QString FicheSejour::kDateVide = QStringLiteral("__/__/____");

// Refused pairs are compared after joining and trimming: entry mode "8" with provenance "1" forms
// "81", which this list refuses.
const QStringList FicheSejour::kEntreesInterdites = {"9", "7", "6", "0", "81", "82", "83", "84"};
const QStringList FicheSejour::kSortiesInterdites = {"7", "6", "0", "81", "82", "83", "84"};

// The configuration path is fixed here, so every libelle call reads the same file for the life of
// the card.
FicheSejour::FicheSejour(Groupage::Interlocuteur& interlocuteur)
    : m_interlocuteur(interlocuteur), m_fichierCfg(Environnement::fichierCfgMvt())
{
}

void FicheSejour::informer(const QString& texte, const QString& titre) const
{
    m_interlocuteur.message(texte, titre, Icone::Information);
}

// The string is kept and the previous connection dropped before the new one is tried, so a failed
// open never leaves the old connection in use.
void FicheSejour::Connection(const QString& vConn)
{
    // An empty string is told to the user but is still stored, and it leaves the card without a
    // connection.
    if (vConn.isEmpty())
        m_interlocuteur.message(QStringLiteral("Echec de connexion à la base de données."), QStringLiteral("Echec"),
                                Icone::Exclamation);
    m_connection = vConn;
    m_connexion.reset();
    if (vConn.isEmpty())
        return;
    try {
        m_connexion = std::make_unique<Base::Connexion>(vConn, Base::Acces::Lecture);
    } catch (const Erreur&) {
        // The card goes on: its reads find nothing and its boxes stay empty.
    }
}

QString FicheSejour::nomPatient() const
{
    if (!m_connexion)
        return {};
    try {
        // The patient key is bound as a parameter; with no matching row the result is empty, never
        // a lone space.
        QSqlQuery q =
            m_connexion->executer(QStringLiteral("SELECT Nom, Prenom FROM PATIENT WHERE IdPat = ?"), {m_clePatient});
        if (q.next())
            return q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    } catch (const Erreur&) {
    }
    return {};
}

std::optional<FicheSejour::Sejour> FicheSejour::sejour() const
{
    if (!m_connexion)
        return std::nullopt;
    try {
        QSqlQuery q = m_connexion->executer(
            QStringLiteral("SELECT NumAdminSejour, TypeActiv, Opt1 FROM SEJOUR WHERE IdSejour = ?"), {m_cleSejour});
        if (q.next())
            return Sejour{q.value(1).toString(), q.value(0).toString(), texteOuNul(q, 2)};
    } catch (const Erreur&) {
    }
    return std::nullopt;
}

std::optional<FicheSejour::Mouvement> FicheSejour::mouvement() const
{
    // An empty movement key reads nothing, so a new movement shows empty boxes.
    if (!m_connexion || m_cleMvt.isEmpty())
        return std::nullopt;
    try {
        QSqlQuery q = m_connexion->executer(QStringLiteral("SELECT Um, DateEnt, DateSor, ModeEnt, ModeSor, Provenance, "
                                                           "Destination, Opt2 FROM MVT WHERE IdMvt = ?"),
                                            {m_cleMvt});
        if (q.next())
            return Mouvement{texteOuNul(q, 0), texteOuNul(q, 1), texteOuNul(q, 2), texteOuNul(q, 3),
                             texteOuNul(q, 4), texteOuNul(q, 5), texteOuNul(q, 6), texteOuNul(q, 7)};
    } catch (const Erreur&) {
    }
    return std::nullopt;
}

std::optional<FicheSejour::Mouvement> FicheSejour::mouvementPrecedent() const
{
    if (!m_connexion || m_cleMvt.isEmpty())
        return std::nullopt;
    try {
        QSqlQuery q = m_connexion->executer(
            QStringLiteral("SELECT Um, DateSor, ModeSor, Destination, Opt2 FROM MVT WHERE IdMvt = ?"), {m_cleMvt});
        if (q.next()) {
            // The exit side of movement CleMvt fills the entry side of the result; the result's
            // DateSor, ModeSor and Destination stay nullopt, so the exit boxes are left as they
            // are.
            Mouvement m;
            m.Um = texteOuNul(q, 0);
            m.DateEnt = texteOuNul(q, 1);
            m.ModeEnt = texteOuNul(q, 2);
            m.Provenance = texteOuNul(q, 3);
            m.Opt2 = texteOuNul(q, 4);
            return m;
        }
    } catch (const Erreur&) {
    }
    return std::nullopt;
}

std::vector<FicheSejour::Unite> FicheSejour::unites() const
{
    std::vector<Unite> r;
    if (!m_connexion)
        return r;
    try {
        // Rows are sorted by code; a row with a null or blank code is skipped, and a null label
        // becomes an empty one.
        QSqlQuery q = m_connexion->executer(QStringLiteral("SELECT Um, LibelleUm FROM UM ORDER BY Um"));
        while (q.next()) {
            const QVariant um = q.value(0);
            if (um.isNull() || blanc(um.toString()))
                continue;
            r.push_back({um.toString(), q.value(1).toString()});
        }
    } catch (const Erreur&) {
        // The units read so far stay in the list.
    }
    return r;
}

FicheSejour::Affichage FicheSejour::RemplirMouvement(const Mouvement& m, int iNiveau)
{
    Affichage a;
    a.cboUM = m.Um;
    a.Text4 = m.Opt2;
    a.MaskEdBox1_0 = dateAffichee(m.DateEnt);
    a.Text2_1 = m.ModeEnt;
    a.Text2_2 = m.Provenance;
    // With any iNiveau other than 0 the exit boxes stay nullopt, so the card keeps what they held.
    if (iNiveau == 0) {
        a.MaskEdBox1_1 = dateAffichee(m.DateSor);
        a.Text2_3 = m.ModeSor;
        a.Text2_4 = m.Destination;
    }
    return a;
}

std::optional<std::vector<FicheSejour::Entree>> FicheSejour::entreesListe(const QStringList& vCles,
                                                                          const QStringList& vValeurs)
{
    std::vector<Entree> r;
    // Index 0 of both lists is skipped. For example, keys {"x", " 3", "12"} with labels {"x", "A",
    // "B"} give (A, 3) and (B, 12), while a key without its label makes the whole result nothing.
    for (qsizetype i = 1; i < vCles.size(); ++i) {
        if (i >= vValeurs.size())
            return std::nullopt;
        bool ok = false;
        const qint32 code = vCles[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        r.push_back({vValeurs[i], code});
    }
    return r;
}

QString FicheSejour::libelle(Liste liste, const QString& code) const
{
    // A blank code is never looked up, so no empty key reaches the configuration file.
    if (blanc(code))
        return {};
    return Module6::LireIni(m_fichierCfg, section(liste), code);
}

std::optional<QString> FicheSejour::libelleTypeActivite(const QString& code) const
{
    bool ok = false;
    // Spaces around the code are ignored: " 3 " reads as 3, while "A" gives nothing.
    const int n = code.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return Module6::LibelleTypeActivite(QString::number(Module6::TypeActiviteAffiche(n)));
}

FicheSejour::ResultatUnite FicheSejour::quitterUnite(const QString& texte) const
{
    // Five characters or more send the focus back to the list with the text unchanged; "ABCDE"
    // gives retour true.
    if (texte.size() >= 5) {
        informer(QStringLiteral("Longueur du champ dépasse 4 caractères."));
        return {true, texte};
    }
    // A blank unit is told, but the focus is let go with the text as typed.
    if (blanc(texte)) {
        informer(QStringLiteral("Unité Médicale non renseigné"));
        return {false, texte};
    }
    // A shorter code is padded on the right to 4 characters, the form the movement key uses: "U1"
    // becomes "U1" followed by two spaces.
    return {false, texte.leftJustified(4, QLatin1Char(' '))};
}

std::optional<FicheSejour::ResultatCode> FicheSejour::Text2_KeyDown(int index, const Saisie& s) const
{
    // The four boxes in index order: 1 and 2 are the entry pair, 3 and 4 the exit pair.
    static const Liste listes[] = {Liste::ModeEntree, Liste::Provenance, Liste::ModeSortie, Liste::Destination};
    const QString* boites[] = {&s.Text2_1, &s.Text2_2, &s.Text2_3, &s.Text2_4};
    // An index outside 1..4 returns before either array is read, so neither is indexed out of
    // range.
    if (index < 1 || index > 4 || boites[index - 1]->isEmpty())
        return std::nullopt;
    const QString& code = *boites[index - 1];
    ResultatCode r;
    r.libelle = libelle(listes[index - 1], code);
    // A label made only of whitespace counts as not found and is cleared.
    const bool trouve = !blanc(r.libelle);
    if (!trouve)
        r.libelle.clear();
    switch (index) {
    case 1:
        if (trouve) {
            // When entry mode "8" has a label, the provenance box becomes one space and the focus
            // skips it to the exit date.
            r.partenaireEspace = code == QLatin1String("8");
            r.suivant = r.partenaireEspace ? Champ::MaskEdBox1_1 : Champ::Text2_2;
        }
        break;
    case 2:
        // Provenance moves on when its label is found, and also when the entry mode is "8", even
        // for an unknown provenance.
        if (trouve || s.Text2_1 == QLatin1String("8"))
            r.suivant = Champ::MaskEdBox1_1;
        break;
    case 3:
        if (trouve) {
            // When exit mode "9" has a label, the destination box becomes one space and the focus
            // goes straight to the command button.
            r.partenaireEspace = code == QLatin1String("9");
            r.suivant = r.partenaireEspace ? Champ::Command1_0 : Champ::Text2_4;
        }
        break;
    default:
        // An unknown destination still moves on to the command when the exit mode is "8" or "9"; a
        // found one leaves suivant as Aucun.
        if (!trouve && (s.Text2_3 == QLatin1String("8") || s.Text2_3 == QLatin1String("9")))
            r.suivant = Champ::Command1_0;
        break;
    }
    return r;
}

FicheSejour::Champ FicheSejour::champApresTab(Champ depuis, const Saisie& s) const
{
    static const Champ kModes[] = {Champ::Text2_1, Champ::Text2_2, Champ::Text2_3, Champ::Text2_4};
    // After each mode box, the next box that takes a code when its check does not send the focus on: the label
    // list between them takes no typing.
    static const Champ kApres[] = {Champ::Text2_2, Champ::MaskEdBox1_1, Champ::Text2_4, Champ::Command1_0};
    // From the stay number, Tab always goes to the unit list.
    if (depuis == Champ::txtIdSejour)
        return Champ::cboUM;
    const auto* mode = std::find(std::begin(kModes), std::end(kModes), depuis);
    // Any field that is not a mode box gives Aucun, so the drawn tab order applies.
    if (mode == std::end(kModes))
        return Champ::Aucun;
    // A 1-based index matching Text2_KeyDown's: Text2_3 gives 3.
    const int index = static_cast<int>(mode - std::begin(kModes)) + 1;
    // Where Enter's check goes on to: past the partner that mode 8 or 9 sets to a space.
    if (const auto r = Text2_KeyDown(index, s); r && r->suivant != Champ::Aucun)
        return r->suivant;
    return kApres[index - 1];
}

QDate FicheSejour::date(const QString& texte)
{
    return Semaines::lireDate(texte);
}

FicheSejour::ResultatDate FicheSejour::MaskEdBox1_KeyDown(int index, const Saisie& s) const
{
    const QString& texte = index == 0 ? s.MaskEdBox1_0 : s.MaskEdBox1_1;
    const Champ boite = index == 0 ? Champ::MaskEdBox1_0 : Champ::MaskEdBox1_1;
    const QDate d = date(texte);
    // A valid date is compared only with a valid other date; an empty or bad other box lets it
    // pass.
    if (d.isValid()) {
        const QDate autre = date(index == 0 ? s.MaskEdBox1_1 : s.MaskEdBox1_0);
        if (index == 0) {
            // An entry date later than a valid exit date keeps the focus on the entry box without
            // clearing any codes.
            if (autre.isValid() && autre < d) {
                informer(QStringLiteral("Date saisie > Date de Sortie"));
                return {false, boite};
            }
            return {false, Champ::Text2_1};
        }
        // An exit date earlier than a valid entry date likewise keeps the focus on the exit box.
        if (autre.isValid() && autre > d) {
            informer(QStringLiteral("Date saisie < Date d'Entrée"));
            return {false, boite};
        }
        return {false, Champ::Text2_3};
    }
    // An untouched box passes silently and any other invalid text is told; in both cases that
    // side's codes are cleared and the focus returns to the box.
    if (texte.compare(kDateVide, Qt::CaseInsensitive) != 0)
        informer(QStringLiteral("Saisir une date valide"), QStringLiteral("Champ Date"));
    return {true, boite};
}

QString FicheSejour::alignerIdSejour(const QString& texte)
{
    // The number is right-aligned on 20 with leading spaces ("123" becomes 17 spaces then "123").
    // Unlike quitterIdSejour, a blank text is stored too.
    m_cleAdmSejour = texte.rightJustified(20, QLatin1Char(' '));
    return m_cleAdmSejour;
}

FicheSejour::Suite FicheSejour::Enregistrer(const Saisie& s)
{
    const FicheSM nouvelle = LireSaisie(s);
    // Garder without any write only for a stored stay whose fields, key and note are unchanged and
    // whose weeks already follow its type.
    if (!m_ancienne.IdSejour.isEmpty() && CompterDifferences(nouvelle, m_ancienne) == 0 && s.Text6 == m_ancienneNote &&
        !semainesEnRetard())
        return Suite::Garder;
    // A new stay reaches the database with its first summary, never from here.
    if (m_iView != 1)
        return Suite::Fermer;
    // The correction runs on the second connection string, not on the card's reading connection.
    CorrectionSejour correction(m_interlocuteur, m_connectionADO);
    const CorrectionSejour::Issue issue = correction.ModifierSejourMvt(nouvelle, m_ancienne, m_cleMvt, s.Text6);
    switch (issue) {
    case CorrectionSejour::Issue::Reussie:
        return Suite::Fermer;
    // Told by the correction; the user changes the card or leaves it.
    case CorrectionSejour::Issue::Refusee:
        return Suite::Garder;
    // Nothing went: the card shows again what is stored.
    case CorrectionSejour::Issue::Abandonnee:
        return Suite::Retablir;
    case CorrectionSejour::Issue::Echec:
    case CorrectionSejour::Issue::EchecNonAnnulee:
        break;
    }
    m_interlocuteur.message(QStringLiteral("Problème lors de la modification"), QStringLiteral("Echec de modification"),
                            Icone::Information);
    // Both failure issues are told; only EchecNonAnnulee adds that the old values could not be put
    // back, and both then close the card.
    if (issue == CorrectionSejour::Issue::EchecNonAnnulee)
        m_interlocuteur.message(QStringLiteral("Problème lors du rétablissement des anciennes valeurs"),
                                QStringLiteral("Echec Rétablissement"), Icone::Information);
    else
        m_interlocuteur.message(QStringLiteral("Anciennes valeurs remises"), QStringLiteral("Information"),
                                Icone::Information);
    return Suite::Fermer;
}

QString FicheSejour::quitterIdSejour(const QString& texte)
{
    // The text is aligned before the blank test, so an empty text gives 20 spaces and leaves
    // CleAdmSejour unchanged.
    const QString aligne = texte.rightJustified(20, QLatin1Char(' '));
    if (blanc(aligne)) {
        informer(QStringLiteral("Compléter l'identifiant séjour"));
        return aligne;
    }
    m_cleAdmSejour = aligne;
    if (!m_connexion)
        return aligne;
    try {
        // Counts the stays of other patients that hold this number; a match is only told, and the
        // text is still kept and returned.
        const int n = m_connexion
                          ->valeur(QStringLiteral("SELECT count(*) FROM SEJOUR WHERE NumAdminSejour = ? AND "
                                                  "NumAdmin <> ?"),
                                   {aligne, m_clePatient})
                          .toInt();
        if (n > 0)
            informer(QStringLiteral("Identifiant Séjour déjà alloué pour un autre patient."));
    } catch (const Erreur& e) {
        // A database error is shown to the user but does not hold the focus.
        m_interlocuteur.message(TextesErreurs::message(e), QStringLiteral("Erreur"), Icone::Exclamation);
    }
    return aligne;
}

bool FicheSejour::CombinaisonInterdite(const QString& mode, const QString& partenaire, const QStringList& liste)
{
    // Mode and partner are joined, then trimmed: "8" with " " gives "8", and two empty boxes give
    // "", which is never refused.
    const QString paire = (mode + partenaire).trimmed();
    if (paire.isEmpty())
        return false;
    // Any character that is not a digit after trimming refuses the pair, such as the inner space
    // in mode "8 " plus partner "1".
    if (!std::all_of(paire.begin(), paire.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return true;
    return liste.contains(paire);
}

FicheSejour::Validation FicheSejour::ValiderSaisie(const Saisie& s) const
{
    Validation v;
    // The focus goes to the box the first refusal names, where the user mends it.
    const auto refuser = [this, &v](const char* texte, Champ champ) {
        m_interlocuteur.message(QString::fromUtf8(texte), QStringLiteral("Information"), Icone::Exclamation);
        if (v.champ == Champ::Aucun)
            v.champ = champ;
    };
    // A pair refused for its missing partner names the partner's box, otherwise the mode's.
    const auto boitePaire = [](const QString& partenaire, Champ mode, Champ boitePartenaire) {
        return blanc(partenaire) ? boitePartenaire : mode;
    };
    // Each flag is set to -1 and never summed further, so resultat is 0, -1 or -2.
    int general = 0;
    int sortie = 0;
    // Without a type the summary line cannot be built: the card says so now, not the first save.
    if (blanc(s.Text3)) {
        refuser("Saisir le type d'activité", Champ::cboTypeActivite);
        general = -1;
    }
    if (CombinaisonInterdite(s.Text2_1, s.Text2_2, kEntreesInterdites)) {
        refuser("La combinaison (Mode d'Entrée + Provenance) n'est pas admise",
                boitePaire(s.Text2_2, Champ::Text2_1, Champ::Text2_2));
        general = -1;
    }
    if (CombinaisonInterdite(s.Text2_3, s.Text2_4, kSortiesInterdites)) {
        refuser("La combinaison (Mode de Sortie + Destination) n'est pas admise",
                boitePaire(s.Text2_4, Champ::Text2_3, Champ::Text2_4));
        sortie = -1;
    }
    if (blanc(s.cboUM)) {
        refuser("L'unité médicale n'est pas remplie", Champ::cboUM);
        general = -1;
    } else if (s.cboUM.size() > kLongueurUnite) {
        // As leaving the list says: a command may run while the list still has the focus.
        refuser("Longueur du champ dépasse 4 caractères.", Champ::cboUM);
        general = -1;
    }
    // Only the types whose movements carry dates need them, and a week of type 1 or 5 sits only on a movement that
    // has an entry date.
    if (porteDates(s.Text3)) {
        const QDate entree = date(s.MaskEdBox1_0);
        const QDate sortieDate = date(s.MaskEdBox1_1);
        // An invalid entry date clears the entry side and skips the mode and exit checks.
        if (!entree.isValid()) {
            refuser("Saisir une date valide", Champ::MaskEdBox1_0);
            v.effacerEntree = true;
            general = -1;
        } else {
            if (s.Text2_1.isEmpty()) {
                refuser("Saisir le Mode d'entrée", Champ::Text2_1);
                general = -1;
            }
            // The exit date is optional: when it is not valid, the exit side is cleared instead of
            // refused.
            if (sortieDate.isValid()) {
                if (s.Text2_3.isEmpty()) {
                    refuser("Saisir le Mode de sortie", Champ::Text2_3);
                    general = -1;
                }
                if (sortieDate < entree) {
                    refuser("Date de sortie < Date d'Entrée", Champ::MaskEdBox1_1);
                    general = -1;
                }
            } else {
                v.effacerSortie = true;
            }
        }
    }
    v.resultat = general + sortie;
    return v;
}

FicheSM FicheSejour::LireSaisie(const Saisie& s) const
{
    // A side without a mode, or whose box holds no valid date, carries no date.
    const auto dateDe = [](const QString& mode, const QString& boite) {
        // A side with mode "" gives "" even for a valid date; with a mode, the eight-digit form is
        // used, or "" when there is none.
        if (blanc(mode) || !date(boite).isValid())
            return QString();
        return Semaines::enHuitChiffres(boite).value_or(QString());
    };
    // The unit as the tables hold it, however the command was started: the list may not have been left.
    if (s.cboUM.size() > kLongueurUnite)
        throw Erreur(QStringLiteral("Longueur du champ dépasse 4 caractères."));
    FicheSM f;
    f.TypeActiv = s.Text3;
    // The stay number and IdSejour are padded as the key and the tables hold them: right-aligned
    // on 20 and on 7 characters.
    f.NumAdminSejour = s.txtIdSejour.rightJustified(20, QLatin1Char(' '));
    f.IdSejour = m_cleSejour.rightJustified(7, QLatin1Char(' '));
    f.Um = s.cboUM.leftJustified(kLongueurUnite, QLatin1Char(' '));
    // What the key of the type leaves out is not kept: hidden boxes may still hold what was typed before.
    if (porteDates(s.Text3)) {
        f.DateEnt = dateDe(s.Text2_1, s.MaskEdBox1_0);
        f.DateSor = dateDe(s.Text2_3, s.MaskEdBox1_1);
        f.ModeEnt = s.Text2_1;
        f.Provenance = s.Text2_2;
        f.ModeSor = s.Text2_3;
        f.Destination = s.Text2_4;
    } else {
        // Blank, not unknown: the movement has none.
        for (QString* champ : {&f.DateEnt, &f.ModeEnt, &f.Provenance, &f.DateSor, &f.ModeSor, &f.Destination})
            *champ = QStringLiteral("");
    }
    f.Opt2 = s.Text4;
    using namespace FormatsRHS;
    // The key is built from the padded and cleared values, so IdMvt changes whenever one of them
    // does and CompterDifferences sees it.
    Valeurs v;
    v[FormatsRHS::IdSejour] = f.IdSejour;
    v[FormatsRHS::Um] = f.Um;
    v[FormatsRHS::TypeActiv] = f.TypeActiv;
    v[FormatsRHS::DateEnt] = f.DateEnt;
    v[FormatsRHS::ModeEnt] = f.ModeEnt;
    v[FormatsRHS::Provenance] = f.Provenance;
    v[FormatsRHS::DateSor] = f.DateSor;
    v[FormatsRHS::ModeSor] = f.ModeSor;
    v[FormatsRHS::Destination] = f.Destination;
    f.IdMvt = cleMouvement(v);
    return f;
}

bool FicheSejour::semainesEnRetard() const
{
    if (!m_connexion)
        return false;
    try {
        // A stay with weeks to retype counts as a change even when no box differs; a failing read
        // counts as none.
        return !TypeEtSemaines::SemainesARetyper(*m_connexion, m_ancienne.IdSejour, m_ancienne.TypeActiv).empty();
    } catch (const Erreur&) {
        return false;
    }
}

bool FicheSejour::porteDates(const QString& typeActiv)
{
    return FormatsRHS::porteMouvement(typeActiv);
}

bool FicheSejour::verifierNumeroSejour()
{
    // Only a new stay: the number of a stored one is its own.
    if (m_iView != 0 || !m_cleMvt.isEmpty() || !m_connexion)
        return true;
    QString raison;
    try {
        // A number that no stored stay holds (the value is not valid) is kept as it is.
        if (!m_connexion
                 ->valeur(QStringLiteral("SELECT 1 FROM SEJOUR WHERE IdSejour = ?"),
                          {m_cleSejour.rightJustified(7, QLatin1Char(' '))})
                 .isValid())
            return true;
        // NumeroSuivant may fill raison when it gives no number; that reason is then told to the
        // user.
        if (const std::optional<QString> numero = NumeroSuivant::sejour(*m_connexion, raison)) {
            m_cleSejour = *numero;
            return true;
        }
    } catch (const Erreur&) {
        // A database error replaces any reason with a fixed message.
        raison = QStringLiteral("Impossible de déterminer un nouveau Numéro de séjour");
    }
    informer(raison);
    return false;
}

int FicheSejour::CompterDifferences(const FicheSM& nouvelle, const FicheSM& ancienne)
{
    int n = 0;
    // Eleven text fields are compared through pointers to members, and each differing field counts
    // one.
    for (const auto champ : {&FicheSM::NumAdminSejour, &FicheSM::DateEnt, &FicheSM::DateSor, &FicheSM::Destination,
                             &FicheSM::IdMvt, &FicheSM::IdSejour, &FicheSM::ModeEnt, &FicheSM::ModeSor,
                             &FicheSM::Provenance, &FicheSM::TypeActiv, &FicheSM::Um}) {
        if (nouvelle.*champ != ancienne.*champ)
            ++n;
    }
    // Opt2 is compared through its text and adds the twelfth possible difference, so the count
    // runs from 0 to 12.
    if (nouvelle.Opt2.toString() != ancienne.Opt2.toString())
        ++n;
    return n;
}
