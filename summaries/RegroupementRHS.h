#pragma once

#include "Groupage.h"
#include "ImportRHS.h"

#include <QString>

#include <functional>

// Reading an RHS file into the main database: the file is taken with its own grouping or regrouped year by year
// with the grouping function of each period, and the grouped file is handed to the storing door. Every
// failure ends the import before anything is stored, with "Importation annulée." and its cause.
class RegroupementRHS
{
public:
    // The file types: grouped lines (a grouping head before the line) or plain summary lines.
    enum TypeFichier : int { kGroupe = 89, kNonGroupe = 77 };

    // Stores a grouped file of the work folder whose lines come from the user's file as origine says: code 0 when
    // it was stored; otherwise erreur may say why.
    using Porte = std::function<ResultatImport(const QString& fichier, const OrigineLignes& origine)>;

    explicit RegroupementRHS(Groupage::Interlocuteur& interlocuteur) : m_interlocuteur(interlocuteur) {}

    // The type of the file from its first line: grouped when the grouped and plain format codes stand at 10 and
    // 22 as a pair (M1 with M0, MB with MA). Throws Erreur when the file cannot be read, is empty or begins with
    // the byte-order mark of UTF-8 (the program reads Windows-1252 only).
    [[nodiscard]] static int TypeFichierRHS(const QString& fichier);

    // The whole import of sDir/sFichier: asks whether to regroup it, makes the grouped file of the work folder,
    // has the door store it, says how it ended (with the summaries stored and the lines refused, when any was)
    // and opens the door's report. Cancel ends it silently.
    void Importer(const QString& sFichier, const QString& sDir, const Porte& porte);

    // Regroups the file year by year: its plain lines (a grouped file is ungrouped first into $Rhs_NGrp.txt of
    // the work folder, and sFicIn then names that copy) go unchanged, in file order, into $M01.txt (weeks before
    // 2002) to $M04.txt (2007 on) of the work folder, each is grouped with its period's function, and $rhs.grp
    // joins their results in that order. Lines end with CR LF, LF or a CR alone; empty lines at the end are no
    // lines. The four error listings go into $log_import.txt of dossierJournal (blank: the work folder), which
    // is opened. origine, when given, receives the number in the file of each line of $rhs.grp and the lines the
    // grouping program kept back. Throws Erreur on any failure, naming the file and its line, with an empty
    // description when the grouping bridge already said why.
    void Import_Merge(QString& sFicIn, int iPosition, const QString& dossierJournal = {},
                      OrigineLignes* origine = nullptr);

private:
    Groupage::Interlocuteur& m_interlocuteur;
};
