#pragma once

#include <QString>
#include <QStringList>

// Our stand-in loaders of the data-file merge: each loads one file into the main database named by Vantor.ini
// beside the program, in one transaction, and writes its account of the run to the output file it is given.
namespace Chargeur {

enum class Sorte { Patients, Sejours };

// The arguments after the program's name: data file, output file, the file's number. Writes the output file
// on every run, failures included (Windows-1252, CR LF, a line break at its end): a head line with the number
// and the data file, each refused line with its reason, "Total_Ecrite=" and "Total_Erreur=". 0 when the file
// was loaded, 1 otherwise.
[[nodiscard]] int executer(Sorte sorte, const QStringList& arguments);

} // namespace Chargeur
