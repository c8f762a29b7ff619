#pragma once

// Switches the dialog hook on for the guard's life (nothing is shown, each box takes the next queued answer
// and is recorded) and off again however the test ends, so that no later test shows a real box. As a member
// of a test class it holds for every test; Dialogues::Test::effacer() in init() starts each test afresh.

#include "Dialogues.h"
#include "Erreur.h"

#include <memory>

class GardeDialogues
{
public:
    GardeDialogues() { Dialogues::Test::activer(); }
    ~GardeDialogues() { Dialogues::Test::desactiver(); }
    GardeDialogues(const GardeDialogues&) = delete;
    GardeDialogues& operator=(const GardeDialogues&) = delete;
};

// The next box, input box or file dialog throws that error as it shows, once, as a failure its command did not
// foresee: a command run through Commande::executer tells it in a box of its own and the window keeps running.
inline void echouerAuProchainDialogue(const QString& texte)
{
    auto leve = std::make_shared<bool>(false);
    Dialogues::Test::auPassage([leve, texte] {
        if (*leve)
            return;
        *leve = true;
        throw Erreur(texte);
    });
}
