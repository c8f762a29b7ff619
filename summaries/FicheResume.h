#pragma once

#include "Class1.h"
#include "Class3.h"
#include "DialogueDiagnostics.h"
#include "Fiches.h"
#include "Groupage.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Base {
class Connexion;
}

// What the weekly summary entry form shows, as its rules read and write it. The window copies it from its
// widgets before each rule and back after it. Label fields carry their text as tooltip as well.
struct EcranResume
{
    QString titre = QStringLiteral("R.H.S.");
    QStringList lundis; // the free Mondays offered
    QString texteLundi; // what the Monday list's box holds
    bool cboLundiActif = false;
    bool enregistrerActif = false;
    QString DateL;
    std::array<bool, 7> Jours{true, true, true, true, true, true, true};
    QString DateC; // "" when the box is blank
    std::array<QString, 3> Code;
    std::array<QString, 3> LibCode;
    QString LibDiag;
    std::array<QString, 10> Actes;
    QString LibActes;
    std::array<QString, 6> Dependance{"1", "1", "1", "1", "1", "1"};
    std::array<QString, 12> Tmp{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    bool chkFauteuilR = false;
    int optCatalog = -1; // the catalogue option selected: 0 "CdAM", 1 "CCAM (Code+Phase)"
    bool cdamActif = true;
    bool ccamActif = true;
    bool domaineActif = true; // the two domain options
    bool OSSM = false;
    bool ORF = false;
    QString txtUM;
    std::array<QString, 4> panneaux; // category, its label, group, its label
    QString bulleStatut;
};

// The rules of the weekly summary entry form: its keys and connection, the stay and movement, the summary
// shown and the movement's stored summaries, the free Mondays and the week chosen, the screen's content, the
// carry-over to the next week and the checks of the fields. Fields are named by their object names
// ("CodeP", "Actes_3"); a rule that moves the focus names the field, "" leaving it where it is.
class FicheResume
{
public:
    FicheResume(Groupage::Interlocuteur& interlocuteur, DialogueDiagnostics& diagnostics);
    ~FicheResume();
    FicheResume(const FicheResume&) = delete;
    FicheResume& operator=(const FicheResume&) = delete;

    // Properties.
    void sKeyPatient(const QString& cle) { m_sKeyPatient = cle; }
    void sKeySejour(const QString& cle) { m_sKeySejour = cle; }
    void sKeyMvt(const QString& cle) { m_sKeyMvt = cle; }
    void sKeyRhs(const QString& cle) { m_sKeyRhs = cle; }
    void Connx(const QString& chaine) { m_sConnx = chaine; }
    void ConnAdo(const QString& chaine) { m_sConnAdo = chaine; }
    // Stores the catalogue and selects its option, which sets it again by the week shown.
    void iCatalogue(qint16 catalogue);
    [[nodiscard]] qint16 iCatalogue() const { return m_iCatalogue; }
    void iMethode(qint16 methode) { m_iMethode = methode; }
    [[nodiscard]] qint16 iMethode() const { return m_iMethode; }
    void sTabDiag(const QStringList& tableau) { m_sTabDiag = tableau; }
    void sLibDiag(const QString& texte) { m_ecran.LibDiag = texte; }

    // Opening, in the order the summary service calls them.
    void DeclarSM(const TableauSM& tableau);
    void OuvrirConn();
    void RemplirInfosSM();
    void RemplirInfos(const QString& sCle, int iReprise = 0);
    // Lists the free Mondays; unless iView is 2, chooses the first one. The field the focus goes to.
    QString RemplirCboLundi(int iView = 0);
    // The first use of the screen; later calls do nothing.
    void Charger();
    [[nodiscard]] bool charge() const { return m_charge; }
    // The window goes: the list, the connection and the lookup object are let go.
    void Fermer();

    // The week.
    [[nodiscard]] QStringList ListerLundis(const QString& debut, const QString& fin, const QString& sortie) const;
    [[nodiscard]] QStringList ListerLundisSaisis(const QString& idMvt) const;
    [[nodiscard]] static QStringList DifferenceListes(const QStringList& a, const QStringList& b);
    // "1111111"-like mask of the presence days of the week of that Monday.
    [[nodiscard]] QString CalculerJoursPresence(const QString& lundi) const;
    // Validation of the Monday typed or chosen, with the rules of its year; the field the focus goes to.
    QString cboLundi_Valider();
    // Choice of item i of the list.
    QString cboLundi_Click(int i);
    void optCatalog_Click(int option);
    // Previous (0) or next (1) stored summary.
    void Command1_Click(int bouton);

    // Records and screen.
    void LireInfosSM(const std::optional<QSqlRecord>& ligne);
    void LireGroupage(const QSqlRecord& ligne);
    void ChargerRHS(const QSqlRecord& ligne);
    void ChargerRHS();
    // False when a section could not be read (told to the user); the record keeps what was read.
    bool LireSaisie();
    void AfficherRHS(int iReprise);
    void ViderFeuille();
    void AfficherGroupage(const QString& cmc, const QString& ghj, const QString& codeRet);
    [[nodiscard]] QString AjusterTypeActiv(const QString& type) const;
    // The activity type a save of the week shown gives it: the stay's, in the domain chosen; for a stored week of a
    // type without dates on a movement without an entry date, its own, since the stay's type 1 or 5 cannot sit there
    // (the stay card left it its type). Empty, motif telling why, when the week cannot be saved.
    [[nodiscard]] QString typeEnregistre(qint16 mode, QString& motif) const;
    void ReinitControles();
    void ReinitEnregistrement();

    // Saving and commands.
    // 2 when the movement already has a summary of the week shown (a save then corrects it), else 1.
    [[nodiscard]] qint16 modeEnregistrement() const;
    // Reads the screen, builds the line, groups it and hands it to the summary service as new (1) or as a
    // correction (2). The service's result, 0 when nothing was stored; every failure is told to the user.
    int EnregistrerRHS(qint16 mode);
    // Offers to carry the activity type just saved over to the later weeks of the movement.
    void MajTypeActivSuivants();
    // The week saved is the one the Monday list shows: a Monday typed there and not validated yet is validated.
    void accorderSemaine();
    // "Enregistrer": saves the week shown.
    void Enregistrer();
    // "Ajouter": saves the week shown and, once stored, prepares the next free Monday. The field the focus
    // goes to.
    QString Ajouter();
    // "Imprimer": prints the summary shown.
    void Imprimer();
    [[nodiscard]] int enregistre() const { return m_enregistre; }
    // The storing result of the last save: 1 when the summary service stored the week.
    [[nodiscard]] int dernierResultat() const { return m_dernierResultat; }

    // Field entry.
    QString controlerCode(int role);
    QString controlerActe(int i);
    void BtnDiag_Click();
    void BtnDiag_GotFocus();
    QString Dependance_KeyPress(int i, QChar touche);
    QString Tmp_Entree(int i);
    [[nodiscard]] QString pageHaut(const QString& champ) const;
    [[nodiscard]] QString pageBas(const QString& champ) const;
    [[nodiscard]] const QString& drapeauDependance() const { return m_drapeauDependance; }

    // State read by the window and the tests.
    EcranResume& ecran() { return m_ecran; }
    [[nodiscard]] const EcranResume& ecran() const { return m_ecran; }
    [[nodiscard]] const FicheSM& ficheSM() const { return m_ficheSM; }
    [[nodiscard]] FicheRHS& ficheRHS() { return m_ficheRHS; }
    [[nodiscard]] const ResultatGroupage& resultat() const { return m_resultat; }
    [[nodiscard]] const QString& sAnnee() const { return m_sAnnee; }
    [[nodiscard]] const QString& entete() const { return m_entete; }
    [[nodiscard]] const QString& sKeyRhs() const { return m_sKeyRhs; }
    [[nodiscard]] const QString& sKeyMvt() const { return m_sKeyMvt; }
    [[nodiscard]] const QString& ConnAdo() const { return m_sConnAdo; }
    // The movement's stored summaries, in year then week order, as the database holds them.
    [[nodiscard]] std::vector<QSqlRecord> resumes() const;
    // The week of the stored summary the stepping last stood on, "" while the movement had none.
    [[nodiscard]] const QString& semaineCourante() const { return m_semaine; }
    [[nodiscard]] Class1* service() const { return m_service.get(); }

    static const QStringList kSections;

private:
    // The rules of the calendar year of a "dd/mm/yyyy" date: sAnnee, the domain options and, from 2007, the CCAM
    // catalogue; with a summary's activity type, the domain option it stands for. A text that is no date
    // disables the domain options.
    void reglesAnnee(const QString& date, std::optional<int> typeActiv = std::nullopt);
    void selectionnerCatalogue(int option);
    // The new stay is stored: the form's from now on, under the number it was stored under.
    void adopterSejour(const QString& idSejour);
    [[nodiscard]] bool reinitialiser(const char* cle) const;
    void message(const QString& texte, const QString& titre, Icone icone = Icone::Information) const;

    Groupage::Interlocuteur& m_interlocuteur;
    DialogueDiagnostics& m_diagnostics;

    QString m_sKeyPatient;
    QString m_sKeySejour;
    QString m_sKeyMvt;
    QString m_sKeyRhs;
    QString m_sConnx;
    QString m_sConnAdo;
    qint16 m_iCatalogue = 0;
    qint16 m_iMethode = 0;
    QStringList m_sTabDiag;

    std::unique_ptr<Base::Connexion> m_cx;
    std::unique_ptr<Class3> m_class3;
    std::unique_ptr<Class1> m_service;
    FicheSM m_ficheSM;
    FicheRHS m_ficheRHS;
    ResultatGroupage m_resultat;
    QString m_sAnnee;
    QString m_entete;
    const QStringList m_valeursDependance{"1", "2", "3", "4"};
    QString m_drapeauDependance = QStringLiteral("0");

    // Whether the load read the patient, and the week of the stored summary the stepping stands on.
    bool m_listeOuverte = false;
    QString m_semaine;

    EcranResume m_ecran;
    bool m_charge = false;
    // The stay handed over by the card exists nowhere yet: the first save creates it.
    bool m_sejourNouveau = false;
    // Set by a save once past the Monday check, cleared by "Ajouter".
    int m_enregistre = 0;
    int m_dernierResultat = 0;
};
