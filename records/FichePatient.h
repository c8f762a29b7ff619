#pragma once

#include "Base.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The patient card's rules and statements: what its fields check, how the boxes are read back into a patient,
// the proposed identifier, the insert and the modification. The card only wires its widgets to these.
class FichePatient
{
public:
    // Numbers of the refusals of ours that the database would not make by itself.
    enum NumeroErreur : int {
        kSexeAbsent = 601,
        kArchiverInvalide = 602,
        kNomTropLong = 603,
        kPrenomTropLong = 604,
        kIdentifiantExistant = 605,
        kPatientIntrouvable = 606,
        kIdentifiantAbsent = 607,
    };

    // The fields, for the next one a check names.
    enum class Champ { Aucun, Nom, Prenom, DateN, Sexe_1, CodeP, ID, Enregistrer };

    struct Message
    {
        QString texte;
        Icone icone;
        bool operator==(const Message&) const = default;
    };
    // What a field's check says (title "Information") and where the focus goes next.
    struct Verdict
    {
        std::vector<Message> messages;
        Champ suivant = Champ::Aucun;
    };

    // What the boxes hold; the date as the masked box shows it ("__/__/____" when empty).
    struct Saisie
    {
        QString Nom;
        QString Prenom;
        QString DateN;
        bool masculin = false;
        bool feminin = false;
        QString CodeP;
        QString ID;
        bool archiver = false;
    };

    // What "&Enregistrer" leaves the card to do.
    enum class Suite { Vider, Garder, DateInvalide };

    // The date box when nothing is typed in it.
    static inline const QString kDateVide = QStringLiteral("__/__/____");

    // The check of a field on Enter or on leave; the text is what the box holds.
    [[nodiscard]] static Verdict controler(Champ champ, const QString& texte);

    // "1" Masculin, "2" Féminin (which wins when both are ticked), "" when neither.
    [[nodiscard]] static QString LireSexe(bool masculin, bool feminin);
    // The boxes as a patient, birth date "ddmmyyyy" ("00000000" for an empty box or "00/00/0000"); nothing when
    // the date box holds anything else.
    [[nodiscard]] static std::optional<EnrPatient> LireFiche(const Saisie& saisie);
    // The loaded record as the boxes show it.
    [[nodiscard]] static Saisie Afficher(const EnrPatient& patient);

    // Opens the card's connection (replacing the one it had); throws Erreur when the database cannot be opened.
    void Connexion(const QString& chaine);
    void Mode(int mode) { m_mode = mode; }
    [[nodiscard]] int mode() const { return m_mode; }
    void DeclarPAT(const TableauPatient& tableau);
    [[nodiscard]] const EnrPatient& charge() const { return m_charge; }

    // The largest numeric identifier plus one ("1" when there is none); nothing when it would need more than 20
    // digits. Throws Erreur without a connection or on a database failure.
    [[nodiscard]] std::optional<QString> ProposerIdPat() const;
    [[nodiscard]] static std::optional<QString> ProposerIdPat(const Base::Connexion& connexion);

    // A new row; throws Erreur (nothing written) when it is refused.
    void EnregistrerPatient(const EnrPatient& patient) const;
    // The loaded patient's row and his stays take the record's values, all or nothing; the loaded record then
    // takes them too, so that the next modification finds the row. Throws Erreur (nothing written) on refusal.
    void ModifierPatient(const EnrPatient& patient);

    // "&Enregistrer": reads the boxes, inserts (any mode but 2) or modifies (2), and tells the outcome.
    [[nodiscard]] Suite Enregistrer(const Saisie& saisie, Groupage::Interlocuteur& interlocuteur);
    // The identifier of the last patient this card inserted, "" before any.
    [[nodiscard]] const QString& dernierAjout() const { return m_dernierAjout; }

private:
    [[nodiscard]] const Base::Connexion& connexion() const;
    // The refusals the database would not make; `ancien` the identifier being replaced, if any.
    void verifier(const EnrPatient& patient, const QString* ancien) const;

    std::unique_ptr<Base::Connexion> m_connexion;
    int m_mode = 0;
    EnrPatient m_charge;
    QString m_dernierAjout;
};
