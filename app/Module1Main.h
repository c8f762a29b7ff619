#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Groupage {
class Interlocuteur;
}

class FrmPrincipale;
class QLockFile;
class frmSplash;

// The start of the program: one instance, the login, the start-up steps behind the splash window, then
// the main window.
namespace Module1 {

// What a start needs from outside; tests replace the login and watch the steps.
struct Lancement
{
    // Shows the login and returns its level once settled: 1, 2, or −1 (given up).
    std::function<qint16()> connexion;
    // Told each step caption as it is shown.
    std::function<void(const QString&)> surEtape;
};

// The whole start, then the message loop. Returns the program's exit code.
int Main();

// The lock held while the program runs, in the program folder; empty when another running instance
// holds it. A lock left by a run that ended without releasing it is taken over, an empty one (a crash before its
// process number was written) included. Throws Erreur when the lock cannot be created for another reason, told: a
// full disk as such, a folder that cannot be written, an I/O error.
[[nodiscard]] std::unique_ptr<QLockFile> VerrouInstance();

// What a run stopped midway left beside the program's files, put right once the instance lock is held and before
// the login: a set of exported files renamed halfway is undone (or finished when whole) and told, one that cannot be
// dealt with now is asked about (wait for it, or give it up), the work files the register names whose writer is gone
// are removed, the users file's work copy goes, and so do the journal files of the databases that no connection uses.
// Told and asked through the interlocutor.
void RangerApresArret(Groupage::Interlocuteur& interlocuteur);

// From the login to the main window shown and enabled; empty when the start ended (login given up, or
// an error, which has then been shown).
[[nodiscard]] std::unique_ptr<FrmPrincipale> Demarrer(const Lancement& lancement);

// Shows the step's caption and lets the windows repaint before the step runs.
void AfficherEtape(frmSplash& splash, const QString& texte);

// Creates the folders of Fichiers Temp, Export and Sauver that do not exist (one level each); a folder
// that cannot be created is told and the next one is still created.
void CreerDossiers();

} // namespace Module1
