#pragma once

// The windows that the services of records/ open through their factories (Fabrique.h): installed once at
// start by the program (Demarrage::installerFenetres) and by the window tests.
namespace FabriquesRecords {

void installer();

} // namespace FabriquesRecords
