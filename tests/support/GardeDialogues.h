#pragma once

// Switches the dialog hook on for the guard's life (nothing is shown, each box takes the next queued answer
// and is recorded) and off again however the test ends, so that no later test shows a real box. As a member
// of a test class it holds for every test; Dialogues::Test::effacer() in init() starts each test afresh.

#include "Dialogues.h"

class GardeDialogues
{
public:
    GardeDialogues() { Dialogues::Test::activer(); }
    ~GardeDialogues() { Dialogues::Test::desactiver(); }
    GardeDialogues(const GardeDialogues&) = delete;
    GardeDialogues& operator=(const GardeDialogues&) = delete;
};
