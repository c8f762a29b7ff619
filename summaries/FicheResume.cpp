/*
 * Drives the weekly summary entry form: it reads the stay and movement through the connection that
 * OuvrirConn opens, lists the Mondays of the movement that have no stored summary, and loads a
 * stored summary into m_ficheRHS and from there onto the screen state m_ecran. On save it reads
 * the screen back into m_ficheRHS, builds and groups the line, and hands it to the summary
 * service. The members are shared state: m_ficheSM holds the stay and movement, m_sAnnee the year
 * of the week shown, m_iCatalogue the catalogue, and m_class3 answers the label lookups. Every
 * method that reads the database throws Erreur until OuvrirConn has run. Charger runs once and is
 * called first by RemplirCboLundi, LireSaisie and AfficherRHS. The field-entry and navigation
 * methods return the name of the control to move to, or "" to stay where the user is.
 */
#include "FicheResume.h"

#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "FormatsRHS.h"
#include "Impression.h"
#include "Ini.h"
#include "LigneRHS.h"
#include "Schema.h"
#include "Semaines.h"
#include "TypeEtSemaines.h"
#include "Version.h"

#include <algorithm>
#include <cmath>

namespace {

// The act date an emptied sheet shows (ViderFeuille); LireSaisie stores a blank act date unless
// the screen's text reads as a date.
const QString kDateVide = QStringLiteral("00/00/0000");

// The week-year of a "dd/mm/yyyy" date, 0 when it is no date.
int anneeSemaine(const QString& date)
{
    // A week number is "WWYYYY", week first and year second, as the other week numbers here are
    // compared, so mid(2, 4) takes the year: "052009" gives 2009. A text that is no date gives an
    // empty week, which toInt turns into 0.
    return Module6::NumeroSemaine(date).mid(2, 4).toInt();
}

bool estDate(const QString& texte)
{
    // The gate used before any date is trusted: the Monday to save, the Monday typed, the
    // summary's Monday when the list opens.
    return Semaines::lireDate(texte).isValid();
}

QString texte(const QSqlRecord& ligne, const QString& colonne)
{
    // A null column gives "", as QVariant::toString does for a null value.
    return ligne.value(colonne).toString();
}

// A stored "ddmmyyyy" with its slashes, "" for a blank one.
QString avecBarres(const QString& date)
{
    return Semaines::dateAvecBarres(date.trimmed());
}

// What the Monday list's box holds, trimmed, eight characters taken as "ddmmyyyy" and given their slashes.
QString avecBarresSaisie(const QString& texte)
{
    // For example "05012009" gives "05/01/2009"; a text of any other length, such as "5/1/2009",
    // passes through trimmed only.
    const QString t = texte.trimmed();
    return t.size() == 8 ? t.left(2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4) : t;
}

// Why the summary service stored nothing, as the user is told.
QString raisonNonEnregistre(const ResultatImport& r)
{
    // Each reason the service gives maps to one sentence that ends the message "Le RHS n'a pas été
    // enregistré : ".
    switch (r.raison) {
    case RaisonImport::Compteurs:
        return QStringLiteral("le groupage n'a laissé passer aucune ligne.");
    case RaisonImport::LigneRejetee:
        // The reason on screen: the report of the work folder holds it too, but nobody goes looking there.
        if (!r.erreur.isEmpty())
            return QStringLiteral("la ligne a été rejetée : ") + r.erreur;
        return QStringLiteral("la ligne a été rejetée (voir le rapport « $rhs.err » du dossier de travail).");
    case RaisonImport::FinessRefuse:
        return QStringLiteral("arrêt à la question du numéro FINESS.");
    case RaisonImport::Patient:
        return QStringLiteral("la date de naissance ou le sexe du patient diffèrent de ceux de la base.");
    case RaisonImport::SemaineStockee:
        return QStringLiteral("cette semaine est déjà enregistrée pour ce mouvement.");
    case RaisonImport::ResumeRefuse:
        return QStringLiteral("la base a refusé le résumé.");
    case RaisonImport::SejourAutrePatient:
        return QStringLiteral("son séjour appartient à un autre patient.");
    // These three reasons fall through to the generic sentence after the switch; EnregistrerRHS
    // never shows it for CorrectionEchouee, which the service has already told.
    case RaisonImport::CorrectionEchouee:
    case RaisonImport::Echec:
    case RaisonImport::Aucune:
        break;
    }
    return QStringLiteral("aucun résumé n'a été traité.");
}

// Builds the control names that navigation returns: champ("Actes", 3) gives "Actes_3"; pageHaut
// and pageBas read back the part before the underscore.
QString champ(const char* nom, int i)
{
    return QLatin1String(nom) + u'_' + QString::number(i);
}

} // namespace

// Section names that LireSaisie puts in its message when a step throws, taken by index as the
// reading moves from step to step.
const QStringList FicheResume::kSections = {
    QStringLiteral("Date de Lundi"),    QStringLiteral("Journées d'hospitalisation"),
    QStringLiteral("Codes Principaux"), QStringLiteral("Diagnostics associés significatifs"),
    QStringLiteral("Actes médicaux"),   QStringLiteral("Temps intervenants"),
    QStringLiteral("Dépendances"),      QStringLiteral("Fauteuil roulant"),
};

FicheResume::FicheResume(Groupage::Interlocuteur& interlocuteur, DialogueDiagnostics& diagnostics)
    : m_interlocuteur(interlocuteur), m_diagnostics(diagnostics)
{
}

FicheResume::~FicheResume() = default;

void FicheResume::message(const QString& texte, const QString& titre, Icone icone) const
{
    m_interlocuteur.message(texte, titre, icone);
}

void FicheResume::iCatalogue(qint16 catalogue)
{
    // The number kept for the acts' labels and widths, while the screen shows only two options: 0
    // shows option 0, and 1, 2 or more all show option 1.
    m_iCatalogue = catalogue;
    m_ecran.optCatalog = catalogue >= 1 ? 1 : 0;
}

// Opening.

void FicheResume::DeclarSM(const TableauSM& tableau)
{
    // The handed-over values stand until RemplirInfosSM finds the movement in the database and
    // reads its row over them.
    Module6::TableauVersFicheSM(tableau, m_ficheSM);
}

void FicheResume::OuvrirConn()
{
    // A new connection replaces any earlier one; Fermer resets it, and the database readers then
    // throw Erreur again until the next call.
    m_cx = std::make_unique<Base::Connexion>(m_sConnx);
}

void FicheResume::RemplirInfosSM()
{
    if (!m_cx)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    // IdSejour is a column of both tables: every column is named.
    const QString colonnes = QStringLiteral("SELECT M.IdMvt, M.IdSejour, M.Um, M.DateEnt, M.ModeEnt, M.Provenance, "
                                            "M.DateSor, M.ModeSor, M.Destination, S.TypeActiv, S.NumAdminSejour ");
    // A movement that already has a summary is found by this join; both queries read the same
    // columns, so LireInfosSM reads either row the same way.
    QSqlQuery q = m_cx->executer(colonnes + QStringLiteral("FROM MVT AS M INNER JOIN RHS AS R ON R.IdMvt = M.IdMvt "
                                                           "INNER JOIN SEJOUR AS S ON S.IdSejour = M.IdSejour "
                                                           "WHERE R.IdMvt = ? LIMIT 1"),
                                 {m_sKeyMvt});
    if (!q.next()) {
        // No summary yet: the movement is looked up on its own.
        q = m_cx->executer(colonnes + QStringLiteral("FROM MVT AS M INNER JOIN SEJOUR AS S ON S.IdSejour = M.IdSejour "
                                                     "WHERE M.IdMvt = ? LIMIT 1"),
                           {m_sKeyMvt});
        // The movement is not stored: the card's values stand. The stay counts as new only when
        // the card names one and no SEJOUR row holds that id (an invalid value means no row); the
        // first successful save clears this flag through adopterSejour.
        if (!q.next()) {
            // A stay no row holds yet is created by this form's first save.
            m_sejourNouveau =
                !m_ficheSM.IdSejour.trimmed().isEmpty() &&
                !m_cx->valeur(QStringLiteral("SELECT 1 FROM SEJOUR WHERE IdSejour = ?"), {m_ficheSM.IdSejour})
                     .isValid();
            LireInfosSM(std::nullopt);
            return;
        }
    }
    LireInfosSM(q.record());
}

// With a row, the stay's number, id, type and unit come from the database; without one, the card's
// values are kept and only normalised below.
void FicheResume::LireInfosSM(const std::optional<QSqlRecord>& ligne)
{
    FicheSM& f = m_ficheSM;
    if (ligne) {
        f.NumAdminSejour = texte(*ligne, QStringLiteral("NumAdminSejour"));
        f.IdSejour = texte(*ligne, QStringLiteral("IdSejour"));
        f.TypeActiv = texte(*ligne, QStringLiteral("TypeActiv"));
        f.Um = texte(*ligne, QStringLiteral("Um"));
    }
    // Only a type for which porteMouvement holds keeps entry and exit data. Stored dates are
    // "ddmmyyyy" and are given their slashes here, whether they came from the row or from the
    // card.
    if (FormatsRHS::porteMouvement(f.TypeActiv)) {
        if (ligne) {
            f.DateEnt = texte(*ligne, QStringLiteral("DateEnt"));
            f.ModeEnt = texte(*ligne, QStringLiteral("ModeEnt"));
            f.Provenance = texte(*ligne, QStringLiteral("Provenance"));
        }
        f.DateEnt = avecBarres(f.DateEnt);
        f.Provenance = f.Provenance.trimmed();
        // The exit date comes from the row when there is one, else from the card; exit mode and
        // destination are read only when that date is not blank.
        const QString sortie = ligne ? texte(*ligne, QStringLiteral("DateSor")) : f.DateSor;
        if (!sortie.trimmed().isEmpty()) {
            if (ligne) {
                f.ModeSor = texte(*ligne, QStringLiteral("ModeSor"));
                f.Destination = texte(*ligne, QStringLiteral("Destination"));
            }
            f.DateSor = avecBarres(sortie);
            f.Destination = f.Destination.trimmed();
        }
    } else {
        // The key of such a type holds no dates: its weeks run from today back, whatever the card handed over.
        f.DateEnt.clear();
        f.ModeEnt.clear();
        f.Provenance.clear();
        f.DateSor.clear();
        f.ModeSor.clear();
        f.Destination.clear();
    }
    // Without a row, the movement id handed over by the card stays.
    if (ligne)
        f.IdMvt = texte(*ligne, QStringLiteral("IdMvt"));
}

// Sorted by year then week: substr(NumSem, -4) is the year and substr(NumSem, 1, 2) the week, so
// "052009" sorts as 200905 and comes after "522008" (200852). Rows of the same week keep the order
// of IdRhs.
std::vector<QSqlRecord> FicheResume::resumes() const
{
    if (!m_cx)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    // Read whole: a query kept open would pin the rows as they were when it ran.
    Base::Requete r(*m_cx,
                    QStringLiteral("SELECT * FROM RHS WHERE IdMvt = ? "
                                   "ORDER BY CAST(substr(NumSem, -4) || substr(NumSem, 1, 2) AS INTEGER), IdRhs"));
    r.executer({m_sKeyMvt});
    std::vector<QSqlRecord> lignes;
    while (r.suivant())
        lignes.push_back(r.ligne());
    return lignes;
}

// The first stored row whose week equals the first six characters of the key is loaded, with its
// grouping result. An empty key or a key with no match leaves the record as it was, and
// AfficherRHS(0) then only sets the unit.
void FicheResume::RemplirInfos(const QString& sCle, int iReprise)
{
    (void)iReprise;
    bool trouve = false;
    if (!sCle.isEmpty()) {
        for (const QSqlRecord& ligne : resumes()) {
            if (texte(ligne, QStringLiteral("NumSem")) == sCle.left(6)) {
                ChargerRHS(ligne);
                LireGroupage(ligne);
                trouve = true;
                break;
            }
        }
    }
    AfficherRHS(trouve ? 1 : 0);
}

void FicheResume::Charger()
{
    if (m_charge)
        return;
    // The flag is set before anything that can throw, so after a failure here, such as no
    // connection, a later call returns at once without building the header.
    m_charge = true;
    m_entete.clear();
    m_class3 = std::make_unique<Class3>();
    m_class3->OuvrirConn();
    m_service = std::make_unique<Class1>(m_interlocuteur);
    m_ecran.cboLundiActif = true;
    m_ecran.enregistrerActif = true;

    if (!m_cx)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    // A patient with no row leaves the header empty, the list closed and the year rules unapplied:
    // Command1_Click then only shows its start-of-list and end-of-list messages.
    QSqlQuery q = m_cx->executer(QStringLiteral("SELECT Nom, Prenom FROM PATIENT WHERE IdPat = ?"), {m_sKeyPatient});
    if (!q.next())
        return;
    const QString nom = q.value(0).toString().trimmed();
    const QString prenom = q.value(1).toString().trimmed();
    // The stay number shown is the first seven characters of the movement key, blanks trimmed.
    const QString sejour = m_sKeyMvt.left(7).trimmed();
    // The header goes into a printed HTML page, so the names are escaped; the window title below
    // takes them as plain text.
    m_entete = QStringLiteral("<b>Nom :</b> ") + Impression::echapper(nom) + QStringLiteral("<br>") +
               QStringLiteral("<b>Pr&eacute;nom :</b> ") + Impression::echapper(prenom) + QStringLiteral("<br>") +
               QStringLiteral("<b>IPP :</b> ") + Impression::echapper(m_sKeyPatient.trimmed()) +
               QStringLiteral("<br>") + QStringLiteral("<b>N° séjour SSR :</b> ") + Impression::echapper(sejour) +
               QStringLiteral("<br>");

    m_listeOuverte = true;
    const std::vector<QSqlRecord> lignes = resumes();
    // The list starts on the earliest stored week; when the summary record already holds a Monday
    // whose week is stored, it starts on that week instead.
    m_semaine = lignes.empty() ? QString() : texte(lignes.front(), QStringLiteral("NumSem"));
    if (estDate(m_ficheRHS.Lundi)) {
        const QString semaine = Module6::NumeroSemaine(m_ficheRHS.Lundi);
        for (const QSqlRecord& ligne : lignes) {
            if (texte(ligne, QStringLiteral("NumSem")) == semaine) {
                m_semaine = semaine;
                break;
            }
        }
    }

    // The year rules come from the entry date for a type that carries a movement, else from the
    // Monday on screen; either may be empty, and the rules then turn the domain off.
    reglesAnnee(FormatsRHS::porteMouvement(m_ficheSM.TypeActiv) ? m_ficheSM.DateEnt : m_ecran.DateL);
    m_ecran.titre = QStringLiteral("R.H.S. de ") + nom + u' ' + prenom + QStringLiteral(" (IPP : ") +
                    m_sKeyPatient.trimmed() + QStringLiteral(", n°.SSR : ") + sejour + u')';
}

// Closes the list and releases the connection and the label lookups; the once-only flag of Charger
// stays set.
void FicheResume::Fermer()
{
    m_listeOuverte = false;
    m_cx.reset();
    m_class3.reset();
}

// The week.

QStringList FicheResume::ListerLundis(const QString& debut, const QString& fin, const QString& sortie) const
{
    // With no start, the range begins 90 days before today; with no end, it runs to today, so an
    // open movement lists Mondays up to the current week.
    const QDate aujourdhui = Environnement::aujourdhui();
    const QString d =
        debut.trimmed().isEmpty() ? aujourdhui.addDays(-90).toString(QStringLiteral("dd/MM/yyyy")) : debut.trimmed();
    const QString f = fin.trimmed().isEmpty() ? aujourdhui.toString(QStringLiteral("dd/MM/yyyy")) : fin.trimmed();
    const QDate premier = Semaines::lireDate(Module6::LundiDeDate(d));
    QDate dernier = Semaines::lireDate(f);
    // An unreadable date, or an end before the start, gives no Monday at all.
    if (!premier.isValid() || !dernier.isValid() || dernier < Semaines::lireDate(d))
        return {};
    // A transfer on a Monday leaves on the first day of its week: that week is not the movement's.
    if (sortie == QLatin1String("62") && dernier.dayOfWeek() == Qt::Monday)
        dernier = dernier.addDays(-1);
    // Lists every seventh day from the Monday of the start's week through the end: from 03/01/2009
    // to 14/01/2009 this gives 29/12/2008, 05/01/2009 and 12/01/2009. With exit "62" and an end of
    // Monday 12/01/2009, the end moves to 11/01 and 12/01 is left out.
    QStringList lundis;
    for (QDate l = premier; l <= dernier; l = l.addDays(7))
        lundis << l.toString(QStringLiteral("dd/MM/yyyy"));
    return lundis;
}

QStringList FicheResume::ListerLundisSaisis(const QString& idMvt) const
{
    // The Mondays come back in the order of resumes(), and they must be written as ListerLundis
    // writes them, since DifferenceListes compares the two lists as texts.
    if (!m_cx)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    Base::Requete r(*m_cx,
                    QStringLiteral("SELECT NumSem FROM RHS WHERE IdMvt = ? "
                                   "ORDER BY CAST(substr(NumSem, -4) || substr(NumSem, 1, 2) AS INTEGER), IdRhs"));
    r.executer({idMvt});
    QStringList lundis;
    while (r.suivant()) {
        // A week its year lacks names no Monday: it takes none from the list.
        try {
            // The stored week is turned into its Monday text.
            lundis << Module6::LundiDeSemaine(r.valeur(0).toString(), QStringLiteral("0"));
        } catch (const Erreur&) {
        }
    }
    return lundis;
}

// Keeps the items of a that b lacks, in a's order and with a's duplicates, by exact text
// comparison.
QStringList FicheResume::DifferenceListes(const QStringList& a, const QStringList& b)
{
    QStringList c;
    for (const QString& x : a) {
        if (!b.contains(x, Qt::CaseSensitive))
            c << x;
    }
    return c;
}

QString FicheResume::CalculerJoursPresence(const QString& lundi) const
{
    // Seven digits, Monday first; '1' is a day of presence. Only the week of entry and the week of
    // exit lose days.
    QString masque = QStringLiteral("1111111");
    // A full-time stay of the rehabilitation domain keeps its entry and exit days as well.
    if (!FormatsRHS::porteMouvement(m_ficheSM.TypeActiv))
        return masque;
    // A movement with no exit yet runs to today.
    const QString sortie = m_ficheSM.DateSor.trimmed().isEmpty()
                               ? Environnement::aujourdhui().toString(QStringLiteral("dd/MM/yyyy"))
                               : m_ficheSM.DateSor;
    const QString l = Module6::NumeroSemaine(lundi);
    const QString e = Module6::NumeroSemaine(m_ficheSM.DateEnt);
    const QString x = Module6::NumeroSemaine(sortie);
    // Monday is 0 and Sunday is 6. When the mode of exit is 6 and the destination 2, the exit day
    // itself is not counted.
    const int jourE = Semaines::lireDate(m_ficheSM.DateEnt).dayOfWeek() - 1;
    const int jourX = Semaines::lireDate(sortie).dayOfWeek() - 1;
    const bool transfert = m_ficheSM.ModeSor == QLatin1String("6") && m_ficheSM.Destination == QLatin1String("2");
    // An empty week (no Monday date) never matches, so the mask then stays full.
    const bool estE = !l.isEmpty() && l == e;
    const bool estX = !l.isEmpty() && l == x;
    if (!estE && !estX)
        return masque;
    // For example, an entry on Wednesday 07/01/2009 gives de = 2 in the week of 05/01/2009, and
    // the mask is "0011111". An exit in that same week on Friday 09/01 gives "0011100", or
    // "0011000" when it is a transfer.
    const int de = estE ? jourE : 0;
    const int a = estX ? (transfert ? jourX - 1 : jourX) : 6;
    for (int i = 0; i < 7; ++i)
        masque[i] = (i >= de && i <= a) ? u'1' : u'0';
    return masque;
}

QString FicheResume::cboLundi_Valider()
{
    // Returns "CodeP", the next control, once a week is set, and "" to keep the user in the list.
    const QString t = avecBarresSaisie(m_ecran.texteLundi);
    if (t.isEmpty())
        return {};
    // The box is rewritten only when slashes were added to eight bare digits.
    if (t != m_ecran.texteLundi.trimmed())
        m_ecran.texteLundi = t;
    const QString lundi = Module6::LundiDeDate(t);
    if (!estDate(lundi)) {
        // No week to work on: the Monday shown goes and the user stays in the list; the save asks for one.
        m_ecran.DateL.clear();
        return {};
    }
    // Any day of a week stands for its Monday: the box shows the Monday chosen, not the day typed beside it.
    m_ecran.texteLundi = lundi;
    // DateL is set before the catalogue is chosen, because optCatalog_Click reads the year of
    // DateL.
    m_ecran.DateL = lundi;
    const QString masque = CalculerJoursPresence(lundi);
    for (int i = 0; i < 7; ++i)
        m_ecran.Jours[static_cast<size_t>(i)] = masque[i] == u'1';
    m_ecran.ccamActif = true;
    // Option 1 first, then the catalogue by week-year: 2003 and later gives catalogue 2, 2002
    // gives catalogue 1, and an earlier week turns CCAM off and falls back to option 0.
    selectionnerCatalogue(1);
    const int annee = anneeSemaine(lundi);
    if (annee >= 2003) {
        m_iCatalogue = 2;
    } else if (annee == 2002) {
        m_iCatalogue = 1;
    } else {
        m_ecran.ccamActif = false;
        selectionnerCatalogue(0);
    }
    // A Monday typed sets the year as a chosen one does: the year picks the domain, the grouping function and
    // the number of diagnoses.
    reglesAnnee(lundi);
    return QStringLiteral("CodeP");
}

QString FicheResume::cboLundi_Click(int i)
{
    // An index outside the list is ignored and the focus stays put.
    if (i < 0 || i >= m_ecran.lundis.size())
        return {};
    m_ecran.texteLundi = m_ecran.lundis.at(i);
    return cboLundi_Valider();
}

void FicheResume::reglesAnnee(const QString& date, std::optional<int> typeActiv)
{
    // Takes the calendar year of a "dd/mm/yyyy" text; an empty or malformed date turns the domain
    // off and leaves m_sAnnee as it was.
    const QStringList morceaux = date.split(u'/');
    if (date.isEmpty() || morceaux.size() != 3) {
        m_ecran.domaineActif = false;
        return;
    }
    m_sAnnee = morceaux[2];
    // Before 2007 there is no domain choice and CdAM is shown; the catalogue is left untouched.
    if (m_sAnnee.toInt() < 2007) {
        m_ecran.domaineActif = false;
        m_ecran.cdamActif = true;
        return;
    }
    m_ecran.domaineActif = true;
    m_ecran.cdamActif = false;
    selectionnerCatalogue(1);
    // Given a type, 1 to 4 sets OSSM and anything above 4 sets ORF; AjusterTypeActiv then moves
    // the type into that range.
    if (typeActiv) {
        m_ecran.OSSM = *typeActiv <= 4;
        m_ecran.ORF = !m_ecran.OSSM;
    }
}

// Sets the option shown and the catalogue number that goes with it, in that order.
void FicheResume::selectionnerCatalogue(int option)
{
    m_ecran.optCatalog = option;
    optCatalog_Click(option);
}

void FicheResume::optCatalog_Click(int option)
{
    // Option 1 means catalogue 2 for a week of 2003 or later and catalogue 1 otherwise, empty
    // DateL included (anneeSemaine gives 0); option 0 means catalogue 0.
    if (option == 1 && anneeSemaine(m_ecran.DateL) >= 2003)
        m_iCatalogue = 2;
    else
        m_iCatalogue = static_cast<qint16>(option);
}

QString FicheResume::RemplirCboLundi(int iView)
{
    Charger();
    // The exit argument is mode and destination joined, so mode 6 with destination 2 gives the
    // "62" that ListerLundis checks.
    const QStringList a = ListerLundis(m_ficheSM.DateEnt, m_ficheSM.DateSor, m_ficheSM.ModeSor + m_ficheSM.Destination);
    const QStringList b = ListerLundisSaisis(m_ficheSM.IdMvt);
    // The free Mondays are appended to the list's items: those the movement spans, less those
    // already stored.
    m_ecran.lundis << DifferenceListes(a, b);
    // With iView 2, or with no free Monday, nothing is chosen and "" is returned.
    if (iView == 2 || m_ecran.lundis.isEmpty())
        return {};
    cboLundi_Click(0);
    // cboLundi_Click already validated the Monday; validating again with the box now holding it
    // repeats the same steps and gives the next control's name.
    return cboLundi_Valider();
}

void FicheResume::Command1_Click(int bouton)
{
    try {
        // What the database holds now: a week saved, corrected or deleted since the last step is seen as it is.
        const std::vector<QSqlRecord> lignes = m_listeOuverte ? resumes() : std::vector<QSqlRecord>();
        // Button 0 goes to the previous week and any other button to the next one; past either end
        // the list wraps around after a message.
        const int n = static_cast<int>(lignes.size());
        const auto semaine = [&lignes](int i) {
            return texte(lignes[static_cast<size_t>(i)], QStringLiteral("NumSem"));
        };
        // Where the list stands: on the week shown once it is stored, else on the week it stood on, or, when that
        // summary has gone, just before the row that follows it.
        const QString montree = Module6::NumeroSemaine(m_ecran.DateL);
        if (!montree.isEmpty() && std::any_of(lignes.cbegin(), lignes.cend(), [&montree](const QSqlRecord& l) {
                return texte(l, QStringLiteral("NumSem")) == montree;
            }))
            m_semaine = montree;
        int ici = 0;
        bool sur = true;
        if (!m_semaine.isEmpty()) {
            const int ordre = Semaines::ordre(m_semaine);
            // Finds the reference week, or the first row after it. For example, with weeks 012009,
            // 022009 and 042009 and a reference 032009 that has been deleted, the search stops at
            // 042009 with sur false: next shows 042009 and previous shows 022009.
            while (ici < n && semaine(ici) != m_semaine && Semaines::ordre(semaine(ici)) <= ordre)
                ++ici;
            sur = ici < n && semaine(ici) == m_semaine;
        }
        if (bouton == 0) {
            // At the first row, or with no rows, previous wraps to the last row.
            if (n == 0 || ici == 0) {
                message(QStringLiteral("Début de liste atteint"), QStringLiteral("Information"), Icone::Aucune);
                ici = std::max(n - 1, 0);
            } else {
                --ici;
            }
        } else {
            // When the reference row has gone, ici already points at the row after it, which
            // becomes the next one.
            const int suivante = sur ? ici + 1 : ici;
            if (n == 0 || suivante >= n) {
                message(QStringLiteral("Fin de liste atteinte"), QStringLiteral("Information"), Icone::Aucune);
                ici = 0;
            } else {
                ici = suivante;
            }
        }
        // With the list closed, only the messages above are given.
        if (!m_listeOuverte)
            return;
        // For the time of the load, the method is 1 so that ChargerRHS does not reset fields by
        // the settings (it does so only when the method is 0). The destructor restores the method
        // and ends the wait even when the load throws.
        struct Attente
        {
            FicheResume& f;
            qint16 methode;
            Attente(FicheResume& fiche) : f(fiche), methode(fiche.m_iMethode)
            {
                f.m_interlocuteur.debutAttente();
                f.m_iMethode = 1;
            }
            ~Attente()
            {
                f.m_iMethode = methode;
                f.m_interlocuteur.finAttente();
            }
        } attente(*this);
        if (n > 0) {
            m_semaine = semaine(ici);
            ChargerRHS(lignes[static_cast<size_t>(ici)]);
        }
        // The sheet is emptied and then the record is shown over it, so fields that AfficherRHS
        // leaves alone (a blank act date, the labels of codes and acts) show their empty defaults
        // rather than the last week's.
        ViderFeuille();
        AfficherRHS(1);
        // The week shown is the one a save stores: no Monday of the list stays chosen beside it.
        m_ecran.texteLundi.clear();
    } catch (const std::exception&) {
    }
}

// Records and screen.

void FicheResume::LireGroupage(const QSqlRecord& ligne)
{
    // Reads the grouping result stored with a summary and looks up the labels of its CMC and GHJ
    // through a lookup object opened just for this.
    m_resultat.CMC = texte(ligne, QStringLiteral("Cmc"));
    m_resultat.GHJ = texte(ligne, QStringLiteral("Ghj"));
    m_resultat.CodeRet = texte(ligne, QStringLiteral("CodeRet"));
    Class3 catalogue;
    catalogue.OuvrirConn();
    m_resultat.LibCMC = catalogue.FindLib(m_resultat.CMC, QStringLiteral("CMC"));
    m_resultat.LibGHJ = catalogue.FindLib(m_resultat.GHJ, QStringLiteral("GHJ"));
}

void FicheResume::ChargerRHS(const QSqlRecord& ligne)
{
    // The lookup object is made again for each load; every label of the summary below comes from
    // it.
    m_class3 = std::make_unique<Class3>();
    m_class3->OuvrirConn();
    const Class3& c = *m_class3;
    FicheRHS& f = m_ficheRHS;
    f.TypeActiv = texte(ligne, QStringLiteral("TypeActiv"));
    f.Catalogue = texte(ligne, QStringLiteral("Catalogue"));
    bool numerique = false;
    // A stored numeric catalogue becomes the form's catalogue; a blank one leaves the current
    // value.
    const int catalogue = f.Catalogue.trimmed().toInt(&numerique);
    if (numerique)
        m_iCatalogue = static_cast<qint16>(catalogue);
    try {
        f.Lundi = Module6::LundiDeSemaine(texte(ligne, QStringLiteral("NumSem")), QStringLiteral("0"));
    } catch (const Erreur&) {
        // A week its year lacks: the summary is shown without a Monday.
        f.Lundi.clear();
    }
    const QString jours = texte(ligne, QStringLiteral("Jours"));
    // The arrays start at index 1. "1111100" sets days 1 to 5 to 1 and days 6 and 7 to 0; any
    // character that is not a digit reads as 0.
    for (int i = 1; i <= 7; ++i)
        f.Jours[i] = static_cast<std::uint8_t>(jours.mid(i - 1, 1).toInt());
    const QString dateC = texte(ligne, QStringLiteral("DateC"));
    // Only an eight-character stored act date is shown, given its slashes.
    f.DateC = dateC.size() == 8 ? Semaines::dateAvecBarres(dateC) : QString();
    const char* codes[] = {"CodeP", "CodeM", "CodeE"};
    for (int i = 1; i <= 3; ++i) {
        f.Code[i] = texte(ligne, QLatin1String(codes[i - 1]));
        f.LibCode[i] = c.FindLib(f.Code[i], QStringLiteral("C"));
    }
    for (int i = 1; i <= 20; ++i) {
        f.Diag[i] = texte(ligne, QStringLiteral("Diag%1").arg(i));
        f.LibDiag[i] = c.FindLib(f.Diag[i], QStringLiteral("C"));
    }
    f.FauteuilR = static_cast<std::uint8_t>(ligne.value(QStringLiteral("FauteuilR")).toInt());
    const QString dependance = texte(ligne, QStringLiteral("Dependance"));
    for (int i = 1; i <= 6; ++i)
        f.Dependance[i] = static_cast<std::uint8_t>(dependance.mid(i - 1, 1).toInt());
    const QStringList temps = Schema::colonnesTemps();
    for (int i = 1; i <= 12; ++i)
        f.Tmp[i] = static_cast<std::int16_t>(ligne.value(temps.at(i - 1)).toInt());
    f.NbActes = static_cast<std::int16_t>(ligne.value(QStringLiteral("NbActes")).toInt());
    // No act counted: the ten act boxes are emptied and the stored text is not read.
    if (f.NbActes < 1) {
        for (int i = 1; i <= 10; ++i)
            f.Actes[i].clear();
    } else {
        const QString actes = texte(ligne, QStringLiteral("Actes"));
        // An act takes 4 characters with catalogue 0 and 8 otherwise: with catalogue 2 and NbActes
        // 2, a 16-character text splits into characters 0–7 and 8–15. Boxes past the count are
        // left empty.
        const int largeur = m_iCatalogue == 0 ? 4 : 8;
        for (int i = 1; i <= 10; ++i) {
            f.Actes[i] = i <= f.NbActes ? actes.mid((i - 1) * largeur, largeur) : QString();
            f.LibActes[i] = c.FindLib(f.Actes[i], QStringLiteral("D"), m_iCatalogue);
        }
    }
    m_resultat.CMC = texte(ligne, QStringLiteral("Cmc"));
    m_resultat.GHJ = texte(ligne, QStringLiteral("Ghj"));
    m_resultat.CodeRet = texte(ligne, QStringLiteral("CodeRet"));
    m_resultat.LibCMC = c.FindLib(m_resultat.CMC, QStringLiteral("CMC"));
    m_resultat.LibGHJ = c.FindLib(m_resultat.GHJ, QStringLiteral("GHJ"));
    m_resultat.LibCodeRet = c.FindLib(m_resultat.CodeRet, QStringLiteral("E"));
    // Method 0 means no save is running: fields that the settings mark for reset are cleared in
    // the record.
    if (m_iMethode == 0)
        ReinitEnregistrement();
}

void FicheResume::ChargerRHS()
{
    // Reads the screen instead of a stored row, so the record holds what has been typed.
    LireSaisie();
    if (m_iMethode == 0)
        ReinitEnregistrement();
}

bool FicheResume::LireSaisie()
{
    // Charger runs outside the try, so its Erreur reaches the caller instead of the section
    // message.
    Charger();
    FicheRHS& f = m_ficheRHS;
    const EcranResume& e = m_ecran;
    const auto libelle = [this](const QString& code, const QString& reference, const QVariant& catalogue = {}) {
        return m_class3 ? m_class3->FindLib(code, reference, catalogue) : QString();
    };
    QString section;
    try {
        // The stored type follows the ORF/OSSM choice for a year of 2007 or later.
        f.TypeActiv = AjusterTypeActiv(m_ficheSM.TypeActiv);
        f.Catalogue = QString::number(m_iCatalogue);
        f.Lundi = e.DateL;
        section = kSections[0];
        for (int i = 1; i <= 7; ++i)
            f.Jours[i] = e.Jours[static_cast<size_t>(i - 1)] ? 1 : 0;
        section = kSections[1];
        // Eight blanks when the screen holds no date; once estDate has passed, the conversion to
        // eight digits is taken as given.
        f.DateC = QString(8, u' ');
        if (estDate(e.DateC))
            f.DateC = *Semaines::enHuitChiffres(e.DateC);
        section = kSections[2];
        for (int i = 1; i <= 3; ++i) {
            f.Code[i] = e.Code[static_cast<size_t>(i - 1)];
            f.LibCode[i] = libelle(f.Code[i], QStringLiteral("C"));
        }
        section = kSections[3];
        const QString liste = m_diagnostics.sTabDiag();
        // The dialog gives "|"-separated diagnoses: "A|B" fills Diag1 and Diag2 and clears 3 to
        // 20. An empty text gives none, since splitting "" would give one empty item.
        const QStringList morceaux = liste.isEmpty() ? QStringList() : liste.split(u'|');
        if (morceaux.size() > 20)
            throw Erreur(9, QStringLiteral("Plus de 20 diagnostics associés."));
        for (int i = 1; i <= morceaux.size(); ++i) {
            f.Diag[i] = morceaux.at(i - 1);
            f.LibDiag[i] = libelle(f.Diag[i].trimmed(), QStringLiteral("C"));
        }
        // Whatever the year: a list emptied by the carry-over leaves no diagnosis of the week before.
        for (int i = static_cast<int>(morceaux.size()) + 1; i <= 20; ++i) {
            f.Diag[i].clear();
            f.LibDiag[i].clear();
        }
        section = kSections[4];
        f.NbActes = 0;
        // Each box keeps its position, but only non-blank boxes count: boxes 1 and 3 filled give
        // NbActes 2 with Actes[2] blank.
        for (int i = 1; i <= 10; ++i) {
            f.Actes[i] = e.Actes[static_cast<size_t>(i - 1)];
            if (f.Actes[i].trimmed().isEmpty()) {
                f.LibActes[i].clear();
                continue;
            }
            ++f.NbActes;
            f.LibActes[i] = libelle(f.Actes[i], QStringLiteral("D"), m_iCatalogue);
        }
        section = kSections[5];
        for (int i = 1; i <= 12; ++i) {
            bool ok = false;
            // A blank time box does not parse as a number and stops the reading, so every box must
            // hold a number.
            const short v = e.Tmp[static_cast<size_t>(i - 1)].trimmed().toShort(&ok);
            if (!ok)
                throw Erreur(13, QStringLiteral("Type incompatible"));
            f.Tmp[i] = v;
        }
        section = kSections[6];
        for (int i = 1; i <= 6; ++i) {
            bool ok = false;
            const int v = e.Dependance[static_cast<size_t>(i - 1)].trimmed().toInt(&ok);
            // A dependence outside 0–255 would not fit its byte and is refused.
            if (!ok || v < 0 || v > 255)
                throw Erreur(13, QStringLiteral("Type incompatible"));
            f.Dependance[i] = static_cast<std::uint8_t>(v);
        }
        section = kSections[7];
        // Checked is stored as 1 and unchecked as 2; AfficherRHS maps any value above 1 back to
        // unchecked.
        f.FauteuilR = e.chkFauteuilR ? 1 : 2;
        return true;
    } catch (const Erreur&) {
        message(QStringLiteral("Problème rencontré sur ") + section, QStringLiteral("Problème"));
        return false;
    }
}

void FicheResume::AfficherRHS(int iReprise)
{
    Charger();
    // With iReprise 1 the record is copied to the screen; with any other value only the unit is
    // set.
    if (iReprise == 1) {
        const FicheRHS& f = m_ficheRHS;
        EcranResume& e = m_ecran;
        // Each step catches its own Erreur and shows it, so one bad field does not stop the steps
        // after it.
        const auto etape = [this](const auto& faire) {
            try {
                faire();
            } catch (const Erreur& erreur) {
                message(QString::fromLatin1(Version::kTitreProgramme) + u'\n' + QString::number(erreur.numero()) +
                            u'\n' + erreur.description(),
                        QStringLiteral("Afficher Infos"), Icone::Exclamation);
            }
        };
        // The Monday first: the catalogue option reads its week.
        etape([&] { e.DateL = f.Lundi; });
        // Catalogue 2 shows as option 1, and selectionnerCatalogue works the catalogue number out
        // again from the week.
        etape([&] {
            bool numerique = false;
            const int catalogue = f.Catalogue.trimmed().toInt(&numerique);
            if (numerique)
                selectionnerCatalogue(catalogue == 2 ? 1 : catalogue);
        });
        // A blank type reads as 0 and so selects OSSM.
        etape([&] { reglesAnnee(e.DateL, f.TypeActiv.toInt()); });
        etape([&] {
            if (!f.DateC.trimmed().isEmpty())
                e.DateC = f.DateC;
        });
        etape([&] {
            for (int i = 0; i < 3; ++i)
                e.Code[static_cast<size_t>(i)] = f.Code[i + 1];
        });
        etape([&] {
            // The diagnosis list passed to the dialog holds 5 items before 2007 and 20 from then
            // on, blanks included: a 2006 summary with two diagnoses gives "A|B|||".
            const int n = m_sAnnee.toInt() < 2007 ? 5 : 20;
            QString liste;
            for (int i = 1; i <= n; ++i) {
                if (i > 1)
                    liste += u'|';
                liste += f.Diag[i];
            }
            e.LibDiag = liste;
            m_diagnostics.sTabDiag(liste);
        });
        etape([&] {
            for (int i = 0; i < 7; ++i)
                e.Jours[static_cast<size_t>(i)] = f.Jours[i + 1] != 0;
            for (int i = 0; i < 10; ++i)
                e.Actes[static_cast<size_t>(i)] = f.Actes[i + 1];
            for (int i = 0; i < 6; ++i)
                e.Dependance[static_cast<size_t>(i)] = QString::number(f.Dependance[i + 1]);
            for (int i = 0; i < 12; ++i)
                e.Tmp[static_cast<size_t>(i)] = QString::number(f.Tmp[i + 1]);
        });
        etape([&] { e.chkFauteuilR = !(f.FauteuilR > 1); });
        etape([&] { AfficherGroupage(m_resultat.CMC, m_resultat.GHJ, m_resultat.CodeRet); });
        etape([&] {
            // A week before 2002 forces option 0 whatever catalogue was stored.
            if (!e.DateL.isEmpty() && anneeSemaine(e.DateL) < 2002) {
                e.ccamActif = false;
                selectionnerCatalogue(0);
            }
        });
    }
    m_ecran.txtUM = m_ficheSM.Um;
}

// The defaults of a new week: every day present, no codes or acts, every dependence 1, every time
// 0, no wheelchair.
void FicheResume::ViderFeuille()
{
    EcranResume& e = m_ecran;
    e.DateL.clear();
    e.DateC = kDateVide;
    e.Code = {};
    e.LibCode = {};
    e.Jours.fill(true);
    e.Actes = {};
    e.Dependance.fill(QStringLiteral("1"));
    e.Tmp.fill(QStringLiteral("0"));
    e.chkFauteuilR = false;
    e.LibActes.clear();
    e.LibDiag.clear();
}

void FicheResume::AfficherGroupage(const QString& cmc, const QString& ghj, const QString& codeRet)
{
    const auto libelle = [this](const QString& code, const char* reference) {
        return m_class3 ? m_class3->FindLib(code, QLatin1String(reference)) : QString();
    };
    const QString l1 = libelle(cmc, "CMC");
    const QString l2 = libelle(ghj, "GHJ");
    const QString l3 = libelle(codeRet, "E");
    m_ecran.bulleStatut = QStringLiteral("CMC: ") + cmc + QStringLiteral(" (") + l1 + QStringLiteral(") |GHJ: ") + ghj +
                          QStringLiteral(" (") + l2 + QStringLiteral(") |CODE RETOUR: ") + codeRet +
                          QStringLiteral(" (") + l3 + u')';
    // Without a lookup object every label is empty; Ajouter passes empty codes to clear the panel.
    m_ecran.panneaux = {QStringLiteral("CMC ") + cmc, l1, QStringLiteral("GHJ ") + ghj, l2};
}

QString FicheResume::AjusterTypeActiv(const QString& type) const
{
    // Before 2007 the type stays as entered.
    if (m_sAnnee.toInt() < 2007)
        return type;
    const int t = type.trimmed().toInt();
    // With ORF, a type from 1 to 4 moves up by 4, so "2" becomes "6"; with OSSM, a type above 4
    // moves down by 4, so "7" becomes "3".
    if (m_ecran.ORF && t <= 4)
        return QString::number(t + 4);
    if (m_ecran.OSSM && t > 4)
        return QString::number(t - 4);
    return type;
}

QString FicheResume::typeEnregistre(qint16 mode, QString& motif) const
{
    const QString t = AjusterTypeActiv(m_ficheSM.TypeActiv);
    // A week of type 1 or 5 sits only on a movement that has an entry date: the card gives it.
    motif = TypeEtSemaines::motifEntree(
        t, Semaines::enHuitChiffres(m_ficheSM.DateEnt).value_or(m_ficheSM.DateEnt.trimmed()));
    if (motif.isEmpty())
        return t;
    // Without an entry date, only a correction (mode 2) with an open connection may keep the type
    // of the stored week; every other case returns "" with the reason in motif.
    if (mode != 2 || !m_cx)
        return {};
    QString stocke;
    try {
        stocke = m_cx->valeur(QStringLiteral("SELECT trim(TypeActiv) FROM RHS WHERE IdMvt = ? AND NumSem = ?"),
                              {m_ficheSM.IdMvt, Module6::NumeroSemaine(m_ficheRHS.Lundi)})
                     .toString();
    } catch (const Erreur&) {
        return {};
    }
    // The stored type is kept only when it is a single digit from 2 to 8 that carries no movement;
    // motif is then cleared and the caller goes on.
    if (stocke.size() != 1 || stocke[0] < u'2' || stocke[0] > u'8' || FormatsRHS::porteMouvement(stocke))
        return {};
    motif.clear();
    return AjusterTypeActiv(stocke);
}

bool FicheResume::reinitialiser(const char* cle) const
{
    // Reads the key from the Variables section; the field is reset only when the value is a number
    // that rounds to 1: "1" and "1.4" do, while "0.5" rounds to 0 and "1.5" to 2.
    const QString valeur =
        Module6::LireIni(Environnement::fichierIni(), QStringLiteral("Variables"), QLatin1String(cle));
    bool numerique = false;
    const double v = valeur.trimmed().toDouble(&numerique);
    // Rounded as the settings were always read: half to even.
    return numerique && std::nearbyint(v) == 1.0;
}

// The screen side of the resets: Ajouter clears these boxes before the next free Monday is shown.
void FicheResume::ReinitControles()
{
    EcranResume& e = m_ecran;
    if (reinitialiser("Actes_Medicaux")) {
        e.Actes = {};
        e.LibActes.clear();
    }
    if (reinitialiser("Codes_Principaux")) {
        e.Code = {};
        e.LibCode = {};
    }
    if (reinitialiser("Diagnostics_Associees")) {
        m_diagnostics.sTabDiag(QString());
        e.LibDiag.clear();
    }
    if (reinitialiser("Dependances"))
        e.Dependance.fill(QStringLiteral("1"));
    if (reinitialiser("Temps_Intervenants"))
        e.Tmp.fill(QStringLiteral("0"));
    if (reinitialiser("Fauteuil_Roulant"))
        e.chkFauteuilR = false;
}

// The record side of the same settings, applied after a load when no save is running.
void FicheResume::ReinitEnregistrement()
{
    FicheRHS& f = m_ficheRHS;
    if (reinitialiser("Actes_Medicaux")) {
        for (int i = 1; i <= 10; ++i) {
            f.Actes[i].clear();
            f.LibActes[i].clear();
        }
    }
    if (reinitialiser("Codes_Principaux")) {
        for (int i = 1; i <= 3; ++i) {
            f.Code[i].clear();
            f.LibCode[i].clear();
        }
    }
    if (reinitialiser("Diagnostics_Associees")) {
        for (int i = 1; i <= 20; ++i) {
            f.Diag[i].clear();
            f.LibDiag[i].clear();
        }
    }
    if (reinitialiser("Dependances")) {
        for (int i = 1; i <= 6; ++i)
            f.Dependance[i] = 1;
    }
    if (reinitialiser("Temps_Intervenants")) {
        for (int i = 1; i <= 12; ++i)
            f.Tmp[i] = 0;
    }
    if (reinitialiser("Fauteuil_Roulant"))
        f.FauteuilR = 2;
}

// Field entry.

QString FicheResume::controlerCode(int role)
{
    // role 0, 1 or 2 is the main, morbid or aetiological code; any other value makes at() throw
    // std::out_of_range.
    static const QString kTitres[] = {QStringLiteral("Finalité principale de prise en charge"),
                                      QStringLiteral("Manifestation morbide principale"),
                                      QStringLiteral("Affection étiologique")};
    static const QString kSuivants[] = {QStringLiteral("CodeM"), QStringLiteral("CodeE"), QStringLiteral("BtnDiag")};
    const auto r = static_cast<size_t>(role);
    QString& code = m_ecran.Code.at(r);
    code = code.toUpper();
    QString p, m, e, d;
    QString libelle;
    if (m_class3) {
        // FindPrior fills one flag per role; "N" in the flag of this role keeps the user on the
        // box, after a message.
        m_class3->FindPrior(code, p, m, e, d);
        libelle = m_class3->FindLib(code, QStringLiteral("C"));
    }
    m_ecran.LibCode.at(r) = libelle;
    const QString drapeaux[] = {p, m, e};
    if (drapeaux[r] == QLatin1String("N")) {
        message(QStringLiteral("Code non utilisable."), kTitres[r]);
        return {};
    }
    return kSuivants[r];
}

QString FicheResume::controlerActe(int i)
{
    QString& acte = m_ecran.Actes.at(static_cast<size_t>(i));
    acte = acte.toUpper();
    // The label field holds the label of the act just checked, looked up under the form's
    // catalogue.
    m_ecran.LibActes = m_class3 ? m_class3->FindLib(acte, QStringLiteral("D"), m_iCatalogue) : QString();
    // The tenth act box (i = 9) passes on to the first time box.
    return i < 9 ? champ("Actes", i + 1) : QStringLiteral("Tmp_0");
}

void FicheResume::BtnDiag_Click()
{
    // The dialog opens only once the year rules have set a numeric year, which it is given.
    bool numerique = false;
    (void)m_sAnnee.trimmed().toInt(&numerique);
    if (numerique)
        m_diagnostics.Saisir(m_sAnnee.trimmed());
}

void FicheResume::BtnDiag_GotFocus()
{
    m_ecran.LibDiag = m_diagnostics.sTabDiag();
}

QString FicheResume::Dependance_KeyPress(int i, QChar touche)
{
    static const QString kMessage = QStringLiteral("Valeur saisie différente de {1, 2, 3, 4}");
    // Backspace is let through and the focus stays.
    if (touche == u'\b')
        return {};
    // The key must be one of the allowed values; the previous content is then judged.
    if (!m_valeursDependance.contains(QString(touche))) {
        message(kMessage, QStringLiteral("Information"));
        return {};
    }
    const QString avant = m_ecran.Dependance.at(static_cast<size_t>(i)).trimmed();
    bool numerique = false;
    (void)avant.toDouble(&numerique);
    // An empty, non-numeric or allowed previous value clears the flag and moves on; the last box
    // goes where page-down from Dependance_5 leads.
    if (avant.isEmpty() || !numerique || m_valeursDependance.contains(avant)) {
        const QString suivant = i < 5 ? champ("Dependance", i + 1) : pageBas(QStringLiteral("Dependance_5"));
        m_drapeauDependance = QStringLiteral("0");
        return suivant;
    }
    // Any other numeric value sets the flag, and while it is set, page-up and page-down out of the
    // dependences lead nowhere.
    m_drapeauDependance = QStringLiteral("-1");
    message(kMessage, QStringLiteral("Information"));
    return {};
}

// A time that is not an integer leaves the focus where it is, without a message.
QString FicheResume::Tmp_Entree(int i)
{
    bool entier = false;
    const int v = m_ecran.Tmp.at(static_cast<size_t>(i)).trimmed().toInt(&entier);
    if (!entier)
        return {};
    // A multiple of 5 such as 25 moves on; 12 keeps the same box. The last box, Tmp_11, leads to
    // the first dependence.
    if (v % 5 != 0) {
        message(QStringLiteral("Attendu valeur divisible par 5"), QStringLiteral("Information"));
        // The same box: its text is selected again for the next try.
        return champ("Tmp", i);
    }
    return i < 11 ? champ("Tmp", i + 1) : QStringLiteral("Dependance_0");
}

QString FicheResume::pageHaut(const QString& champ) const
{
    // The group is the name before the first underscore: "Actes_3" gives "Actes". The order runs
    // in a ring from the Monday list to the wheelchair box and back; an unknown name gives "".
    const QString groupe = champ.section(u'_', 0, 0);
    const bool libre = m_drapeauDependance == QLatin1String("0");
    if (groupe == QLatin1String("cboLundi"))
        return QStringLiteral("chkFauteuilR");
    if (groupe == QLatin1String("Jours"))
        return QStringLiteral("cboLundi");
    if (groupe == QLatin1String("DateC"))
        return QStringLiteral("Jours_0");
    if (groupe == QLatin1String("CodeP"))
        return QStringLiteral("DateC");
    if (groupe == QLatin1String("CodeM"))
        return QStringLiteral("CodeP");
    if (groupe == QLatin1String("CodeE"))
        return QStringLiteral("CodeM");
    if (groupe == QLatin1String("BtnDiag"))
        return QStringLiteral("CodeE");
    // The diagnoses are typed in their dialog: from the acts, back to its button.
    if (groupe == QLatin1String("Actes"))
        return QStringLiteral("BtnDiag");
    if (groupe == QLatin1String("Dependance"))
        return libre ? QStringLiteral("Actes_0") : QString();
    if (groupe == QLatin1String("Tmp"))
        return QStringLiteral("Dependance_0");
    if (groupe == QLatin1String("chkFauteuilR"))
        return QStringLiteral("Tmp_0");
    return {};
}

QString FicheResume::pageBas(const QString& champ) const
{
    const QString groupe = champ.section(u'_', 0, 0);
    const bool libre = m_drapeauDependance == QLatin1String("0");
    if (groupe == QLatin1String("cboLundi"))
        return QStringLiteral("Jours_0");
    if (groupe == QLatin1String("Jours"))
        return QStringLiteral("DateC");
    if (groupe == QLatin1String("DateC"))
        return QStringLiteral("CodeP");
    if (groupe == QLatin1String("CodeP"))
        return QStringLiteral("CodeM");
    if (groupe == QLatin1String("CodeM"))
        return QStringLiteral("CodeE");
    if (groupe == QLatin1String("CodeE"))
        return QStringLiteral("BtnDiag");
    if (groupe == QLatin1String("BtnDiag"))
        return QStringLiteral("Actes_0");
    if (groupe == QLatin1String("Actes"))
        return QStringLiteral("Dependance_0");
    // Page-down leaves the dependences only when the flag is "0".
    if (groupe == QLatin1String("Dependance"))
        return libre ? QStringLiteral("Tmp_0") : QString();
    if (groupe == QLatin1String("Tmp"))
        return QStringLiteral("chkFauteuilR");
    if (groupe == QLatin1String("chkFauteuilR"))
        return QStringLiteral("cboLundi");
    return {};
}

// Saving and commands.

qint16 FicheResume::modeEnregistrement() const
{
    // A stay not created yet has no summary, whatever another stay stored under the same number meanwhile.
    if (!m_cx || !estDate(m_ecran.DateL) || m_sejourNouveau)
        return 1;
    // Mode 2, a correction, when the movement already stores the week of the Monday on screen;
    // otherwise mode 1, a new week.
    const bool stocke = m_cx->valeur(QStringLiteral("SELECT EXISTS (SELECT 1 FROM RHS WHERE IdMvt = ? AND NumSem = ?)"),
                                     {m_ficheSM.IdMvt, Module6::NumeroSemaine(m_ecran.DateL)})
                            .toBool();
    return stocke ? 2 : 1;
}

int FicheResume::EnregistrerRHS(qint16 mode)
{
    // The result is cleared first, so any stop before the service leaves 0.
    m_dernierResultat = 0;
    // A screen that could not be read would store a summary the user did not type.
    if (!LireSaisie())
        return 0;
    if (!estDate(m_ficheRHS.Lundi)) {
        message(QStringLiteral("Veuillez indiquer une date de lundi valide"), QLatin1String(Version::kTitreProgramme),
                Icone::Exclamation);
        return 0;
    }
    // Set only once the Monday is valid; Ajouter sets it back to 0 after the save.
    m_enregistre = 1;
    QString sansEntree;
    // Without an entry date the type cannot be stored, and the user is told where to give one.
    const QString t = typeEnregistre(mode, sansEntree);
    if (!sansEntree.isEmpty()) {
        message(QStringLiteral("Le RHS n'a pas été enregistré : ") + sansEntree +
                    QStringLiteral(" Donnez la date d'entrée du mouvement sur la fiche du séjour."),
                QStringLiteral("Information"), Icone::Exclamation);
        return 0;
    }
    QString ligne;
    try {
        // The grouping tables are pointed to the Monday's week before the line is built.
        Module6::PointerTablesGroupage(m_ficheRHS.Lundi);
        ligne = Module6::ConstruireLigneRHS(
            m_sConnAdo, m_ficheRHS, m_ficheSM, m_sKeyPatient, t, m_sAnnee,
            [this](const QString& texte) { message(texte, QStringLiteral("Information")); });
    } catch (const Erreur& e) {
        message(QStringLiteral("Le RHS n'a pas été enregistré : ") + e.description(), QStringLiteral("Information"),
                Icone::Exclamation);
        return 0;
    }
    QString grp;
    QString fichier;
    QString cmc;
    QString ghj;
    QString codeRet;
    // Any non-zero return stops the save before the service is called.
    if (Module6::ExecuterGroupage(m_sAnnee, ligne, grp, m_interlocuteur, fichier, 1, 0, cmc, ghj, codeRet) != 0) {
        message(QStringLiteral("Le RHS n'a pas été enregistré : le groupage a échoué."), QStringLiteral("Information"),
                Icone::Exclamation);
        return 0;
    }
    // The service returns a code above 0 for a summary stored, below 0 for a line grouped but not
    // stored, and 0 for nothing stored, with a reason.
    m_service->ConnAdo(m_sConnAdo);
    const ResultatImport r =
        m_service->Import_Fic_Sejour(grp, mode, m_iMethode, m_sAnnee, m_ficheSM.NumAdminSejour, m_sejourNouveau);
    // After the first save of a new stay, the form takes on the stay id under which the service
    // stored it.
    if (r.code > 0) {
        if (m_sejourNouveau)
            adopterSejour(r.idSejour);
        AfficherGroupage(cmc, ghj, codeRet);
    } else if (r.code < 0) {
        // The line was grouped but not stored: told as the save it is, not as an import.
        message(QStringLiteral("Le RHS n'a pas été enregistré :\r\n") + r.erreur, QStringLiteral("Information"),
                Icone::Exclamation);
    } else if (r.raison != RaisonImport::CorrectionEchouee) {
        // A failed correction has already been told by the service.
        message(QStringLiteral("Le RHS n'a pas été enregistré : ") + raisonNonEnregistre(r),
                QStringLiteral("Information"), Icone::Exclamation);
    }
    m_dernierResultat = r.code;
    return r.code;
}

void FicheResume::adopterSejour(const QString& idSejour)
{
    m_sejourNouveau = false;
    // An empty id, or the id the form already has, changes nothing beyond clearing the new-stay
    // flag.
    if (idSejour.isEmpty() || idSejour == m_ficheSM.IdSejour)
        return;
    // Another stay took the number meanwhile: the form goes on with the one the stay was stored under.
    const QString ancien = m_ficheSM.IdSejour.trimmed();
    const QString nouveau = idSejour.trimmed();
    m_ficheSM.IdSejour = idSejour;
    // The movement id begins with the stay id: with stay "0001234" and movement "000123401", a new
    // stay "0005678" gives "000567801". The two ids are taken to be the same length.
    m_ficheSM.IdMvt = idSejour + m_ficheSM.IdMvt.mid(idSejour.size());
    m_sKeyMvt = m_ficheSM.IdMvt;
    // The title and header are patched by matching their text, so only the exact old stay number
    // is replaced.
    m_ecran.titre.replace(QStringLiteral(", n°.SSR : ") + ancien + u')',
                          QStringLiteral(", n°.SSR : ") + nouveau + u')');
    m_entete.replace(QStringLiteral("<b>N° séjour SSR :</b> ") + ancien + QStringLiteral("<br>"),
                     QStringLiteral("<b>N° séjour SSR :</b> ") + nouveau + QStringLiteral("<br>"));
}

void FicheResume::MajTypeActivSuivants()
{
    m_service->ConnAdo(m_sConnAdo);
    // The connection string is handed over even when the year is before 2007 and nothing is
    // changed.
    if (m_sAnnee.toInt() < 2007)
        return;
    try {
        m_service->ModifTypeActiv();
    } catch (const Erreur& e) {
        message(QStringLiteral("Le type d'activité des semaines suivantes n'a pas été modifié : ") + e.description(),
                QStringLiteral("Information"), Icone::Exclamation);
    }
}

void FicheResume::accorderSemaine()
{
    const QString t = avecBarresSaisie(m_ecran.texteLundi);
    // A Monday typed in the box but not yet validated is validated, so that the save works on the
    // week the box shows.
    if (!t.isEmpty() && Module6::LundiDeDate(t) != m_ecran.DateL)
        (void)cboLundi_Valider();
}

void FicheResume::Enregistrer()
{
    accorderSemaine();
    // Save as new or as a correction, by what the database holds for that week; the method stays
    // set after the save.
    const qint16 mode = modeEnregistrement();
    m_iMethode = mode;
    // The carry-over reads the work table of this save: after a failed one it would hold another summary.
    if (EnregistrerRHS(mode) == 1)
        MajTypeActivSuivants();
}

QString FicheResume::Ajouter()
{
    accorderSemaine();
    const qint16 mode = modeEnregistrement();
    m_iMethode = mode;
    const int r = EnregistrerRHS(mode);
    // The method goes back to 0 after an add, so later loads again reset the fields the settings
    // name.
    m_iMethode = 0;
    QString suivant;
    if (r == 1) {
        // The week stored leaves the free ones, whatever the list's box held.
        m_ecran.lundis.removeAll(m_ficheRHS.Lundi);
        if (!m_ecran.lundis.isEmpty()) {
            ReinitControles();
            try {
                cboLundi_Click(0);
                suivant = cboLundi_Valider();
                AfficherGroupage({}, {}, {});
            } catch (const std::exception&) {
            }
        } else {
            // No week left: the screen stays on the week just stored, as stored, so that nothing typed next looks
            // like a new week (a later save corrects that week with what it shows).
            message(QStringLiteral("Construction impossible!!\r\nAucun Lundi disponible"),
                    QStringLiteral("Information"));
        }
    }
    // MajTypeActivSuivants runs after the next free week is already shown and after the flag is
    // cleared.
    m_enregistre = 0;
    if (r == 1)
        MajTypeActivSuivants();
    return suivant;
}

void FicheResume::Imprimer()
{
    // The record is read from the screen, so the page shows what has been typed, stored or not.
    ChargerRHS();
    if (!Module6::ImprimerRHS(m_ficheRHS, m_ficheSM, m_resultat, m_entete, m_ecran.titre))
        message(QStringLiteral("Impression impossible : la page n'a pas pu être écrite dans le dossier de travail."),
                QStringLiteral("Information"), Icone::Exclamation);
}
