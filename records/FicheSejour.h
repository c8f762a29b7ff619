#pragma once

#include "Base.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The stay and movement card's reads and rules: what it shows of a patient, a stay and a movement, what its
// entry fields check and where the focus goes next, its checks before a command, and how its boxes are read
// back into a stay and movement. The card only wires its widgets to these. Messages go through the
// interlocutor the card gives.
class FicheSejour
{
public:
    // The card's fields, for the next one a rule names.
    enum class Champ {
        Aucun,
        cboTypeActivite,
        txtIdSejour,
        cboUM,
        MaskEdBox1_0,
        Text2_1,
        Text2_2,
        MaskEdBox1_1,
        Text2_3,
        Text2_4,
        Command1_0,
    };

    // The code lists and the section of Cfg_Mvt.ini each one shows.
    enum class Liste { TypeActivite, ModeEntree, Provenance, ModeSortie, Destination };

    // What the boxes hold; a date box as it shows (displayText: "__/__/____" when empty).
    struct Saisie
    {
        QString Text3;
        QString txtIdSejour;
        QString cboUM;
        QString MaskEdBox1_0;
        QString MaskEdBox1_1;
        QString Text2_1;
        QString Text2_2;
        QString Text2_3;
        QString Text2_4;
        QString Text4;
        QString Text6;
    };

    // A stay row as the card reads it; a null column is empty.
    struct Sejour
    {
        QString TypeActiv;
        QString NumAdminSejour;
        std::optional<QString> Opt1;
    };

    // A movement row, read as it is or as the start of a following movement; nullopt for a null column.
    struct Mouvement
    {
        std::optional<QString> Um;
        std::optional<QString> DateEnt;
        std::optional<QString> DateSor;
        std::optional<QString> ModeEnt;
        std::optional<QString> ModeSor;
        std::optional<QString> Provenance;
        std::optional<QString> Destination;
        std::optional<QString> Opt2;
    };

    // What the display of a movement writes into the boxes; nullopt leaves a box as it is.
    struct Affichage
    {
        std::optional<QString> cboUM;
        std::optional<QString> Text4;
        std::optional<QString> MaskEdBox1_0;
        std::optional<QString> Text2_1;
        std::optional<QString> Text2_2;
        std::optional<QString> MaskEdBox1_1;
        std::optional<QString> Text2_3;
        std::optional<QString> Text2_4;
    };

    struct Unite
    {
        QString code;
        QString libelle; // empty for a null label
    };

    // One entry of a code list: the label shown and the code as a whole number.
    struct Entree
    {
        QString libelle;
        qint32 code;
    };

    // Enter in a code box: the text of its list, a partner box set to one space, and the next field.
    struct ResultatCode
    {
        QString libelle;
        bool partenaireEspace = false;
        Champ suivant = Champ::Aucun;
    };

    // Enter in a date box: whether that side's codes are cleared, and the next field (the box itself when the
    // focus goes back to it with its text selected).
    struct ResultatDate
    {
        bool effacer = false;
        Champ suivant = Champ::Aucun;
    };

    // Leaving the unit list: back to the list, or the text completed.
    struct ResultatUnite
    {
        bool retour = false;
        QString texte;
    };

    // The checks before a command: negative when refused, the sides whose codes are cleared, and the field the
    // focus goes to, the one the first refusal names (Aucun: where it is).
    struct Validation
    {
        int resultat = 0;
        bool effacerEntree = false;
        bool effacerSortie = false;
        Champ champ = Champ::Aucun;
    };

    static const QString kDateVide;
    static const QStringList kEntreesInterdites;
    static const QStringList kSortiesInterdites;

    explicit FicheSejour(Groupage::Interlocuteur& interlocuteur);

    // Keeps the string and opens the reading connection on it. An empty string is told to the user; a database
    // that cannot be opened leaves no connection, and every read then finds nothing.
    void Connection(const QString& vConn);
    void ConnectionADO(const QString& vConn) { m_connectionADO = vConn; }
    void ClePatient(const QString& s) { m_clePatient = s; }
    void CleAdmSejour(const QString& s) { m_cleAdmSejour = s; }
    void CleSejour(const QString& s) { m_cleSejour = s; }
    void CleMvt(const QString& s) { m_cleMvt = s; }
    void iView(qint16 v) { m_iView = v; }

    [[nodiscard]] const QString& connection() const { return m_connection; }
    [[nodiscard]] const QString& connectionADO() const { return m_connectionADO; }
    [[nodiscard]] const QString& clePatient() const { return m_clePatient; }
    [[nodiscard]] const QString& cleAdmSejour() const { return m_cleAdmSejour; }
    [[nodiscard]] const QString& cleSejour() const { return m_cleSejour; }
    [[nodiscard]] const QString& cleMvt() const { return m_cleMvt; }
    [[nodiscard]] qint16 view() const { return m_iView; }
    [[nodiscard]] bool connectee() const { return m_connexion != nullptr; }

    // Reads; a missing row, no connection or a failing read give nothing.
    // "Nom Prenom" of the patient, "" when there is none.
    [[nodiscard]] QString nomPatient() const;
    [[nodiscard]] std::optional<Sejour> sejour() const;
    // The movement CleMvt.
    [[nodiscard]] std::optional<Mouvement> mouvement() const;
    // The start of a movement following CleMvt: its unit and note, its exit date, mode and destination as the
    // entry date, mode and provenance.
    [[nodiscard]] std::optional<Mouvement> mouvementPrecedent() const;
    // The units in the order of their codes, blank codes left out; a failing read keeps the ones read before.
    [[nodiscard]] std::vector<Unite> unites() const;

    // The boxes a movement fills: the code boxes only, the exit part only with iNiveau 0.
    [[nodiscard]] static Affichage RemplirMouvement(const Mouvement& m, int iNiveau);

    // A code list's entries from a section's keys and labels (from index 1); nothing when a key is not a 32-bit
    // whole number or an element is missing.
    [[nodiscard]] static std::optional<std::vector<Entree>> entreesListe(const QStringList& vCles,
                                                                         const QStringList& vValeurs);

    // The label of a code in the list's section; "" when missing.
    [[nodiscard]] QString libelle(Liste liste, const QString& code) const;
    // The label shown for an activity type code (types 5 to 8 show those of 1 to 4); nothing when the code is
    // not a whole number.
    [[nodiscard]] std::optional<QString> libelleTypeActivite(const QString& code) const;

    // Leaving the unit list.
    [[nodiscard]] ResultatUnite quitterUnite(const QString& texte) const;
    // Enter in a code box (index 1 to 4); nothing when the box is empty.
    [[nodiscard]] std::optional<ResultatCode> Text2_KeyDown(int index, const Saisie& s) const;
    // Enter in a date box (index 0 entry, 1 exit).
    [[nodiscard]] ResultatDate MaskEdBox1_KeyDown(int index, const Saisie& s) const;
    // Tab from a box that takes a code: the next box that takes one (a typist types code, Tab, code), past the
    // label lists and the movement tab, which take no code; Aucun for any other field, whose Tab keeps the drawn
    // order. From a mode box, where Enter's check goes on to when it moves on.
    [[nodiscard]] Champ champApresTab(Champ depuis, const Saisie& s) const;
    // Leaving the administrative stay number box: the text right-aligned on 20, which becomes CleAdmSejour unless
    // blank; another patient's stay holding it is told, and refuses nothing.
    [[nodiscard]] QString quitterIdSejour(const QString& texte);
    // The administrative stay number before a command: right-aligned on 20, and the card's from now on.
    [[nodiscard]] QString alignerIdSejour(const QString& texte);

    // True when the mode and its partner make a refused pair.
    [[nodiscard]] static bool CombinaisonInterdite(const QString& mode, const QString& partenaire,
                                                   const QStringList& liste);
    [[nodiscard]] Validation ValiderSaisie(const Saisie& s) const;
    // The boxes as a stay and movement, the key last: the unit completed to 4 characters, and no date or code
    // for an activity type whose key carries none. Throws Erreur when a value does not fit the key.
    [[nodiscard]] FicheSM LireSaisie(const Saisie& s) const;
    [[nodiscard]] static int CompterDifferences(const FicheSM& nouvelle, const FicheSM& ancienne);
    // The boxes as the stored values, the stay note with them.
    void Definir_Struct(const Saisie& s)
    {
        m_ancienne = LireSaisie(s);
        m_ancienneNote = s.Text6;
        m_saisieAncienne = s;
    }
    [[nodiscard]] const FicheSM& ancienne() const { return m_ancienne; }
    // The boxes as the card showed the stored values.
    [[nodiscard]] const Saisie& saisieAncienne() const { return m_saisieAncienne; }

    // Whether a movement of that activity type has dates and modes: only they are in its key.
    [[nodiscard]] static bool porteDates(const QString& typeActiv);

    // "Suivant" on a new stay: its number, held by the card alone until its first summary is saved, is checked
    // again; when another stay took it meanwhile, the next free number becomes the card's. False, told to the
    // user, when no number can be had.
    [[nodiscard]] bool verifierNumeroSejour();

    // What the card does after "Enregistrer": closes, stays as it is, or takes back the stored activity type with
    // the movement's dates and modes (the boxes of saisieAncienne) and stays.
    enum class Suite { Fermer, Garder, Retablir };
    // "Enregistrer" once the checks have passed: on a stored stay and movement that the boxes change, or whose stay
    // has weeks that do not follow its type yet, the correction; a failed correction is told and leaves the database
    // as it was. Garder when nothing differs from the stored values (the stay note counted) and the weeks follow the
    // type, or the correction was refused; Retablir when the user would not let it take what it takes with it.
    [[nodiscard]] Suite Enregistrer(const Saisie& s);

    // Closes the reading connection.
    void fermer() { m_connexion.reset(); }

    // A date box's date, invalid for any other text.
    [[nodiscard]] static QDate date(const QString& texte);

private:
    void informer(const QString& texte, const QString& titre = QStringLiteral("Information")) const;
    // The stored stay has weeks of the other kind than its type that a save gives it.
    [[nodiscard]] bool semainesEnRetard() const;

    Groupage::Interlocuteur& m_interlocuteur;
    std::unique_ptr<Base::Connexion> m_connexion;
    const QString m_fichierCfg;
    QString m_connection;
    QString m_connectionADO;
    QString m_clePatient;
    QString m_cleAdmSejour;
    QString m_cleSejour;
    QString m_cleMvt;
    qint16 m_iView = 0;
    FicheSM m_ancienne;
    QString m_ancienneNote;
    Saisie m_saisieAncienne;
};
