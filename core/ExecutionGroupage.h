#pragma once

#include "Groupage.h"

#include <QString>

// Grouping one summary line or a whole RHS file through the grouping program of the week's year.
namespace Module6 {

// Reads the four counters of Résultats of the Quorl.ini given; a counter that is missing or not a 32-bit
// whole number leaves its output unchanged.
void LireCompteursGroupage(const QString& quorl, qint32& nbErrBloq, qint32& nbErrNonBloq, qint32& nbErrForm,
                           qint32& nbLus);

// The grouping of one line succeeded: every blocking error is a format error, and at least one line was read.
[[nodiscard]] bool GroupageReussi(qint32 nbErrBloq, qint32 nbErrForm, qint32 nbLus);
// The grouping of a file succeeded: no blocking error, no format error, and at least one line was read.
[[nodiscard]] bool GroupageFichierReussi(qint32 nbErrBloq, qint32 nbErrForm, qint32 nbLus);

// Makes an ungrouped copy of the file (grouped lines lose their 12-character head, others are copied as they
// are): mode 1 beside it with ".ngp" added, mode 2 "$Rhs_NGrp.txt" of the work folder, any other mode
// "$Rhs_NGrp" there. Writes the copy's path into the argument and returns it. Throws Erreur when the input
// cannot be read or the copy cannot be written.
QString FichierNonGroupe(QString& fichier, int mode);

// Creates or replaces the file with the line and CR LF. On failure shows why and returns false.
[[nodiscard]] bool EcrireLigneFichier(const QString& ligne, const QString& fichier,
                                      Groupage::Interlocuteur& interlocuteur);

// Category (characters 3-4), group (5-7) and return code (8-9) of the first line of a grouped file. Throws
// Erreur when the file is missing or its first line is shorter than nine characters.
void LireResultatGroupage(const QString& fichierGroupe, QString& cmc, QString& ghj, QString& codeRet);

// The message of a grouping result, each code with its label from the code catalogues.
[[nodiscard]] QString TexteResultatGroupage(const QString& cmc, const QString& ghj, const QString& codeRet);
void AfficherResultatGroupage(const QString& cmc, const QString& ghj, const QString& codeRet,
                              Groupage::Interlocuteur& interlocuteur);

// Groups one summary line (mode other than 1, line given, file empty) or a whole RHS file (mode 1, file given)
// with the grouping folder of the year ("2007": Tables2007, else Tables). Returns 0 when the grouping
// succeeded, 1 when it failed (a file fails on any blocking or format error). Writes back the grouped
// file's path, the file argument (the ungrouped copy that was grouped) and, in line mode on success, the
// category, group and return code; shows the result unless silent is 1, and opens the error listing after
// a failure or non-blocking errors.
[[nodiscard]] int ExecuterGroupage(const QString& annee, const QString& ligne, QString& fichierResultat,
                                   Groupage::Interlocuteur& interlocuteur, QString& fichier, int silencieux, int mode,
                                   QString& cmc, QString& ghj, QString& codeRet);

} // namespace Module6
