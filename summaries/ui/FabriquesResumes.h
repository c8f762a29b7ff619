#pragma once

// The windows that the services of summaries/ open through their factories (Fabrique.h): installed once at
// start by the program (Demarrage::installerFenetres) and by the window tests.
namespace FabriquesResumes {

void installer();

} // namespace FabriquesResumes
