#pragma once

#include <QString>

// The settings file "Vantor.ini": completion at every start, creation at the first login and the
// layout mark written when the main window loads.
namespace Module1 {

// Writes the default of every blank key of Fichiers and Variables into the given settings file.
void CompleterIni(const QString& fichierIni);

} // namespace Module1

namespace Reglages {

// Sections and keys of Vantor.ini (matched whatever their case; written in these spellings).
namespace Section {
inline const QString kFichiers = QStringLiteral("Fichiers");
inline const QString kEtablissement = QStringLiteral("Etablissement");
inline const QString kMaj = QStringLiteral("MAJ");
} // namespace Section
namespace Cle {
// Section Fichiers.
inline const QString kBase = QStringLiteral("Base");
inline const QString kCim = QStringLiteral("Cim");
inline const QString kExport = QStringLiteral("Export");
inline const QString kSauver = QStringLiteral("Sauver");
inline const QString kTables = QStringLiteral("Tables");
inline const QString kTables2007 = QStringLiteral("Tables2007");
inline const QString kTemp = QStringLiteral("Temp");
inline const QString kSql = QStringLiteral("Sql");
// Section Etablissement.
inline const QString kEtabNom = QStringLiteral("Etab_Nom");
inline const QString kFiness = QStringLiteral("Finess");
// Section MAJ.
inline const QString kLog = QStringLiteral("Log");
inline const QString kRecod = QStringLiteral("Recod");
} // namespace Cle

// A FINESS number as the national files carry it: nine characters, digits, the second "A" or "B" for Corsica.
[[nodiscard]] bool finessValide(const QString& finess);
// Where the user sets it, as a message ends that refuses it.
inline const QString kVerifierFiness =
    QStringLiteral("Vérifier la valeur du FINESS dans le menu 'Préférences' du logiciel.");

// Default paths, under the program folder.
[[nodiscard]] QString baseParDefaut();
[[nodiscard]] QString cimParDefaut();
[[nodiscard]] QString dossierGroupage(const QString& fonction);
// The grouping function of a week-year: Kz12 before 2002, Kz23 for 2002, Kz24 until 2006, the current one
// from 2007.
[[nodiscard]] QString fonctionGroupage(int anneeSemaine);

// What Vantor.ini of the program folder says, read anew at each call (the preferences may change it).

// A key of section Fichiers as written ("" when missing).
[[nodiscard]] QString fichier(const QString& cle);
// The main database: its path as written, and its connection string.
[[nodiscard]] QString cheminBase();
[[nodiscard]] QString connexionBase();
// The code-catalogue database's path as written.
[[nodiscard]] QString cheminCatalogue();
// The work folder (Temp); a blank setting gives "Temp" of the program folder, never the root of the disk.
[[nodiscard]] QString dossierTemp();
// The grouping folder of a year: Tables2007 for "2007", Tables for any other; a blank setting gives the
// current grouping function's folder rather than a program started from the root folder.
[[nodiscard]] QString dossierFonction(const QString& annee);

// Writes the main database's path. False when Vantor.ini could not be written.
[[nodiscard]] bool definirBase(const QString& chemin);
// Points Tables to a grouping folder. False when Vantor.ini could not be written.
[[nodiscard]] bool definirTables(const QString& dossier);

// Creates the settings file with its first keys, only when it does not exist. True when it wrote them all.
bool CreerIniDefaut(const QString& fichierIni);

// Marks the settings layout and points Tables to the pre-2007 grouping folder and Tables2007 to the
// current one.
void MigrerIni(const QString& fichierIni);

} // namespace Reglages
