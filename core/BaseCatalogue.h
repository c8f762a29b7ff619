#pragma once

#include "Base.h"

#include <QString>
#include <QStringList>

// The code-catalogue database ("Bd/Cim.mde", an SQLite file): its tables and how every user reaches it.
// Codes are stored without trailing blanks and compared without regard to letter case, so a lookup
// binds the code with its trailing blanks removed.
namespace BaseCatalogue {

// Connection string of the catalogue named by [Fichiers] CIM of Vantor.ini.
[[nodiscard]] QString chaineConnexion();

// Creates a new catalogue file with its tables, empty. Only for the build of the shipped catalogue
// and for test fixtures: the program never creates a catalogue. Throws Erreur.
void creer(const QString& chemin);

// True when the open database holds a table (or view) of that name, whatever its case.
[[nodiscard]] bool tableExiste(const Base::Connexion& c, const QString& table);

// A code as the catalogue holds and compares it: without trailing blanks.
[[nodiscard]] QString codeCompare(const QString& code);

// Statements of the catalogue layout; identifiers are constants of the program.
namespace Sql {
inline constexpr const char* kCim = "CREATE TABLE CIM (Code TEXT COLLATE NOCASE, LibCourt TEXT, LibLong TEXT, "
                                    "P TEXT, M TEXT, E TEXT, D TEXT)";
inline constexpr const char* kActem = "CREATE TABLE ACTEM (Code TEXT COLLATE NOCASE, Libelle TEXT)";
inline constexpr const char* kCcam =
    "CREATE TABLE CCAM (Code TEXT COLLATE NOCASE, Phase INTEGER, LibCourt TEXT, LibLong TEXT)";
inline constexpr const char* kCcam0b = "CREATE TABLE CCAM0b (Code TEXT COLLATE NOCASE, Phase INTEGER, "
                                       "Activite INTEGER, LibCourt TEXT, LibLong TEXT)";
inline constexpr const char* kCmc = "CREATE TABLE CMC (Code TEXT COLLATE NOCASE, Libelle TEXT)";
inline constexpr const char* kGhj = "CREATE TABLE GHJ (Code TEXT COLLATE NOCASE, Libelle TEXT)";
inline constexpr const char* kErreursKz = "CREATE TABLE ERREURS_KZ (Code TEXT COLLATE NOCASE, Libelle TEXT)";
inline constexpr const char* kRecod = "CREATE TABLE Recod (Champ1 TEXT COLLATE NOCASE, Champ2 TEXT)";
inline constexpr const char* kFlag = "CREATE TABLE FLAG (CCAMV1 INTEGER)";
// Scratch tables of the catalogue update.
inline constexpr const char* kTemp = "CREATE TABLE Temp (Code TEXT COLLATE NOCASE, Phase INTEGER, "
                                     "Activite INTEGER, LibCourt TEXT, LibLong TEXT)";
inline constexpr const char* kTempCim = "CREATE TABLE TempCIM (Code TEXT COLLATE NOCASE, LibCourt TEXT, "
                                        "LibLong TEXT, P TEXT, M TEXT, E TEXT, D TEXT)";
} // namespace Sql

} // namespace BaseCatalogue
