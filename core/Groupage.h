#pragma once

#include "Icone.h"

#include <QString>
#include <QStringList>

#include <chrono>

// Starting the grouping program (and the other outside programs) and waiting for it.
namespace Groupage {

// What the window layer does for the bridge: the busy cursor, messages, opening a listing, and letting the user
// give up a wait. The logic never shows anything itself; this default shows no wait, never gives up, and opens
// nothing (a run without windows has nothing to show a file in).
class Interlocuteur
{
public:
    using Icone = ::Icone;

    virtual ~Interlocuteur() = default;

    // Around a wait (the busy cursor).
    virtual void debutAttente() {}
    virtual void finAttente() {}
    // Lets pending window messages run once.
    virtual void traiterEvenements() {}
    // How long a started program may run before it is stopped.
    [[nodiscard]] virtual std::chrono::milliseconds delai() const { return std::chrono::minutes(15); }
    // Asked again and again while the program runs; true stops it.
    [[nodiscard]] virtual bool abandonner(const QString& programme, std::chrono::milliseconds ecoule)
    {
        (void)programme;
        (void)ecoule;
        return false;
    }
    // By default the message goes to the program's notices (Avis), which the window layer shows.
    virtual void message(const QString& texte, const QString& titre, Icone icone);

    // The buttons a question offers, and the one the user pressed.
    enum class Boutons { OuiNon, OkAnnuler, OuiNonAnnuler };
    enum class Reponse { Oui, Non, Ok, Annuler };
    // Asks the user. Without a window nobody can answer: the default button is the answer.
    [[nodiscard]] virtual Reponse question(const QString& texte, const QString& titre, Icone icone, Boutons boutons,
                                           Reponse defaut)
    {
        (void)texte;
        (void)titre;
        (void)icone;
        (void)boutons;
        return defaut;
    }
    // Has the system show a file (an error listing) without waiting for it.
    virtual void ouvrir(const QString& fichier) { (void)fichier; }
};

// Numbers of the failures ExecuterEtAttendre reports.
enum NumeroErreur : int {
    kProgrammeIntrouvable = 901,
    kLancementImpossible = 902,
    kDelaiDepasse = 903,
    kAttenteAbandonnee = 904,
};

// Starts the program with its arguments (never through a shell) in the working folder and waits for its end,
// within the interlocutor's time-out and as long as it does not give up. The program's output is discarded.
// Gives its exit code, -1 when a signal ended it; callers that trust a program's files alone may ignore it.
// Throws Erreur when the program cannot be started, or when the wait ends without the program having ended (it
// is then stopped). A descriptor given is handed down to the program, which holds it open as long as it runs,
// even after this process has gone (a lock that tells others the run goes on).
int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, const QString& dossierTravail,
                       Interlocuteur& interlocuteur, int descripteurTransmis = -1);

// Writes Quorl.ini of the folder for the input: Général RepTab, FicEnt, RepSor, then the four counters of
// Résultats set to "0". False when a key could not be written (a path holding a line break is refused).
[[nodiscard]] bool EcrireIniGroupeur(const QString& fichierEntree, const QString& dossier);

// The folder of the path with its trailing "/", or "" when the path holds none.
[[nodiscard]] QString dossierDe(const QString& chemin);

// The path with the extension of its file name replaced (or added when it has none): ".grp", ".err".
[[nodiscard]] QString remplacerExtension(const QString& chemin, const QString& extension);

// Runs the folder's "telbun.exe" on the input: removes the outputs of an earlier run, writes Quorl.ini, shows
// the wait and waits for the program's end. Every failure is shown here ("Groupage"); false then, and the
// counters must not be trusted.
[[nodiscard]] bool LancerGroupeur(const QString& fichierEntree, const QString& dossier, Interlocuteur& interlocuteur);

} // namespace Groupage
