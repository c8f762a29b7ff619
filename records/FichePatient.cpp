/*
 * Handles the patient card. controler checks one field at a time and names the field to go to
 * next. LireFiche and Afficher convert between the screen entry and the stored record. Enregistrer
 * inserts a new patient, or when m_mode is 2 modifies the loaded one, and reports each result
 * through the Interlocuteur. verifier runs before both writes, and every database call goes
 * through connexion(), which throws until Connexion has been given a string. DeclarPAT fills
 * m_charge, whose identifier ModifierPatient treats as the old one.
 */
#include "FichePatient.h"

#include "Guillemets.h"
#include "LigneFixe.h"
#include "NumeroSuivant.h"
#include "Semaines.h"
#include "TexteDecimal.h"

namespace {

const QString kInformation = QStringLiteral("Information");
const QString kTitreAjout = QStringLiteral("Enregistrer patient");
const QString kDateInvalide = QStringLiteral("Veuillez saisir une date valide");

// The message is the heading, then a line with the error number, then the description.
QString echec(const QString& entete, const Erreur& e)
{
    return entete + QStringLiteral("\r\nN° erreur:") + QString::number(e.numero()) + QStringLiteral("\r\n") +
           e.description();
}

} // namespace

// Each case either stops at its first failed check, with one message and the field to return to
// (Aucun unless given), or sets the next field. Nom checks for quotes before length, while Prenom
// checks length first.
FichePatient::Verdict FichePatient::controler(Champ champ, const QString& texte)
{
    using enum Champ;
    Verdict v;
    const auto refus = [&v](const QString& message, Icone icone, Champ suivant = Aucun) {
        v.messages.push_back({message, icone});
        v.suivant = suivant;
        return v;
    };
    switch (champ) {
    case Nom:
        if (Guillemets::present(texte))
            return refus(Guillemets::kMessage, Icone::Information, Nom);
        if (texte.size() > 80)
            return refus(QStringLiteral("Longueur du Nom > à 80 caractères"), Icone::Exclamation);
        v.suivant = Prenom;
        break;
    case Prenom:
        if (texte.size() > 40)
            return refus(QStringLiteral("Longueur du Prénom > à 40 caractères"), Icone::Exclamation);
        if (Guillemets::present(texte))
            return refus(Guillemets::kMessage, Icone::Information);
        v.suivant = DateN;
        break;
    case DateN:
        if (!Semaines::lireDate(texte).isValid())
            return refus(kDateInvalide, Icone::Information);
        v.suivant = Sexe_1;
        break;
    // An empty code, or one longer than 5, gives no message and leaves suivant as Verdict starts
    // it.
    case CodeP:
        if (!texte.isEmpty() && texte.size() <= 5)
            v.suivant = ID;
        break;
    case ID:
        if (texte.size() > 20)
            return refus(QStringLiteral("Longueur > à 20 caractères"), Icone::Exclamation);
        if (texte.trimmed().isEmpty())
            return refus(QStringLiteral("Le N°.Patient est obligatoire"), Icone::Information);
        v.suivant = Enregistrer;
        break;
    case Aucun:
    case Sexe_1:
    case Enregistrer:
        break;
    }
    return v;
}

// Feminine wins when both boxes are ticked. With neither ticked, the empty result is then refused
// by verifier.
QString FichePatient::LireSexe(bool masculin, bool feminin)
{
    if (feminin)
        return QStringLiteral("2");
    if (masculin)
        return QStringLiteral("1");
    return {};
}

std::optional<EnrPatient> FichePatient::LireFiche(const Saisie& saisie)
{
    EnrPatient p;
    // The empty date and "00/00/0000" are both stored as "00000000", with no date check.
    if (saisie.DateN == kDateVide || saisie.DateN == QLatin1String("00/00/0000")) {
        p.DateN = QStringLiteral("00000000");
    } else {
        // Any other text would put its digits into every summary line of the patient.
        const QDate d = Semaines::lireDate(saisie.DateN);
        if (!d.isValid())
            return std::nullopt;
        p.DateN = d.toString(QStringLiteral("ddMMyyyy"));
    }
    // Names are kept without the blanks around them, as the patient file gives them back.
    p.Nom = LigneFixe::sansBlancs(saisie.Nom);
    p.Prenom = LigneFixe::sansBlancs(saisie.Prenom);
    p.Sexe = LireSexe(saisie.masculin, saisie.feminin);
    // Cut to 5 characters, then padded with blanks, so "750" is stored as "750  ".
    p.CodeGeo = saisie.CodeP.left(5).leftJustified(5, u' ');
    p.IdPat = saisie.ID;
    p.Archiver = saisie.archiver ? QStringLiteral("1") : QStringLiteral("0");
    return p;
}

FichePatient::Saisie FichePatient::Afficher(const EnrPatient& patient)
{
    Saisie s;
    s.Nom = patient.Nom.trimmed();
    s.Prenom = patient.Prenom.trimmed();
    // A date that lireDate cannot read is shown as "00/00/0000", which LireFiche reads back as
    // "00000000".
    s.DateN = Semaines::lireDate(patient.DateN).isValid() ? patient.DateN : QStringLiteral("00/00/0000");
    s.masculin = patient.Sexe == QLatin1String("1");
    s.feminin = patient.Sexe == QLatin1String("2");
    s.CodeP = patient.CodeGeo;
    s.ID = patient.IdPat;
    s.archiver = patient.Archiver == QLatin1String("1");
    return s;
}

void FichePatient::Connexion(const QString& chaine)
{
    // The old connection goes before the new one is built. If that construction throws, the card
    // has no connection and connexion() throws.
    m_connexion.reset();
    m_connexion = std::make_unique<Base::Connexion>(chaine);
}

void FichePatient::DeclarPAT(const TableauPatient& tableau)
{
    Module6::TableauVersPatient(tableau, m_charge);
}

const Base::Connexion& FichePatient::connexion() const
{
    if (!m_connexion)
        throw Erreur(QStringLiteral("La fiche n'est reliée à aucune base."));
    return *m_connexion;
}

std::optional<QString> FichePatient::ProposerIdPat() const
{
    return ProposerIdPat(connexion());
}

std::optional<QString> FichePatient::ProposerIdPat(const Base::Connexion& connexion)
{
    // Identifiers that are not numbers take no part.
    const NumeroSuivant::Resultat r = NumeroSuivant::lire(connexion, NumeroSuivant::kIdPat, TexteDecimal::kChiffresMax,
                                                          NumeroSuivant::Autres::Ignores);
    // Any state other than Trouve gives no proposal.
    if (r.etat != NumeroSuivant::Resultat::Etat::Trouve)
        return std::nullopt;
    return r.numero;
}

// ancien is null for an insertion. For a modification, the patient's own row is left out, so
// keeping the same identifier is no clash.
void FichePatient::verifier(const EnrPatient& patient, const QString* ancien) const
{
    if (patient.Sexe != QLatin1String("1") && patient.Sexe != QLatin1String("2"))
        throw Erreur(kSexeAbsent, QStringLiteral("Le sexe du patient n'est pas renseigné."));
    // A blank identifier would make a patient that no stay, file or summary line can name.
    if (patient.IdPat.texte().trimmed().isEmpty())
        throw Erreur(kIdentifiantAbsent, QStringLiteral("Le N° administratif du patient n'est pas renseigné."));
    if (patient.Archiver != QLatin1String("0") && patient.Archiver != QLatin1String("1"))
        throw Erreur(kArchiverInvalide, QStringLiteral("L'archivage du patient n'est pas renseigné."));
    if (patient.Nom.size() > 80)
        throw Erreur(kNomTropLong, QStringLiteral("Le nom dépasse 80 caractères."));
    if (patient.Prenom.size() > 40)
        throw Erreur(kPrenomTropLong, QStringLiteral("Le prénom dépasse 40 caractères."));
    // Identifiers are compared without regard to case, as the key of the table does.
    const QVariant present =
        ancien ? connexion().valeur(QStringLiteral("SELECT 1 FROM PATIENT WHERE IdPat = ? AND NOT (IdPat = ?)"),
                                    {patient.IdPat.texte(), *ancien})
               : connexion().valeur(QStringLiteral("SELECT 1 FROM PATIENT WHERE IdPat = ?"), {patient.IdPat.texte()});
    if (present.isValid())
        throw Erreur(kIdentifiantExistant,
                     QStringLiteral("Un patient porte déjà le N° ") + patient.IdPat.texte().trimmed() + u'.');
}

void FichePatient::EnregistrerPatient(const EnrPatient& patient) const
{
    verifier(patient, nullptr);
    connexion().executer(QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, DateN, Sexe, CodeGeo, IdPat, Archiver) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {patient.Nom, patient.Prenom, patient.DateN, patient.Sexe.toInt(), patient.CodeGeo,
                          patient.IdPat.texte(), patient.Archiver.toInt()});
}

void FichePatient::ModifierPatient(const EnrPatient& patient)
{
    // The identifier as loaded by DeclarPAT or the last modification. It is both the WHERE key and
    // the value the stays are moved from.
    const QString ancien = m_charge.IdPat.texte();
    verifier(patient, &ancien);
    {
        Base::Transaction t(connexion());
        const QSqlQuery q = connexion().executer(
            QStringLiteral("UPDATE PATIENT SET Nom = ?, Prenom = ?, DateN = ?, Sexe = ?, CodeGeo = ?, IdPat = ?, "
                           "Archiver = ? WHERE IdPat = ?"),
            {patient.Nom, patient.Prenom, patient.DateN, patient.Sexe.toInt(), patient.CodeGeo, patient.IdPat.texte(),
             patient.Archiver.toInt(), ancien});
        if (q.numRowsAffected() < 1)
            throw Erreur(kPatientIntrouvable, QStringLiteral("Le patient n'est plus dans la base."));
        // The stays follow the new identifier in the same transaction. valider is reached only
        // when both updates have run.
        connexion().executer(QStringLiteral("UPDATE SEJOUR SET NumAdmin = ? WHERE NumAdmin = ?"),
                             {patient.IdPat.texte(), ancien});
        t.valider();
    }
    // m_charge changes only after the commit, so a failed modification keeps the old identifier
    // for the next try. Its date is kept with slashes.
    m_charge = patient;
    m_charge.DateN = Semaines::dateAvecBarres(patient.DateN);
}

FichePatient::Suite FichePatient::Enregistrer(const Saisie& saisie, Groupage::Interlocuteur& interlocuteur)
{
    const std::optional<EnrPatient> patient = LireFiche(saisie);
    // A date LireFiche cannot read stops the save before any check or write.
    if (!patient) {
        interlocuteur.message(kDateInvalide, kInformation, Icone::Information);
        return Suite::DateInvalide;
    }
    // m_mode 2 is a modification. Any other value inserts.
    if (m_mode != 2) {
        try {
            EnregistrerPatient(*patient);
        } catch (const Erreur& e) {
            interlocuteur.message(echec(QStringLiteral("Problème lors de la sauvegarde"), e), kTitreAjout,
                                  Icone::Exclamation);
            return Suite::Garder;
        }
        // Only a successful insertion is recorded as the last addition, and only it empties the
        // card (Vider).
        m_dernierAjout = patient->IdPat.texte();
        interlocuteur.message(QStringLiteral("Sauvegarde réussi"), kTitreAjout, Icone::Exclamation);
        return Suite::Vider;
    }
    try {
        ModifierPatient(*patient);
    } catch (const Erreur& e) {
        interlocuteur.message(echec(QStringLiteral("Problème lors de la modification"), e), kInformation,
                              Icone::Exclamation);
        return Suite::Garder;
    }
    interlocuteur.message(QStringLiteral("Modification terminé"), kInformation, Icone::Information);
    return Suite::Garder;
}
