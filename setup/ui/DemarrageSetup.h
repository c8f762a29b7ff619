#pragma once

#include "Maj.h"

#include <QString>

#include <memory>

class QLockFile;
class Tfprinc;

// The start of the updater: one instance, then the folder dialog with its start checks.
namespace DemarrageSetup {

struct Programme
{
    std::unique_ptr<QLockFile> verrou;
    std::unique_ptr<Tfprinc> fprinc;
};

// The folder dialog created, not yet shown; no dialog when another instance runs (its message shown).
[[nodiscard]] Programme Demarrer(const QString& dossierPropre, const QString& cheminVerrou = Maj::cheminVerrou());

// The whole run, from the settings of the executable's folder to the end. The program's exit code.
int Main();

} // namespace DemarrageSetup
