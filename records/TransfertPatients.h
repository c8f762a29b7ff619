#pragma once

#include "Base.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The patient file between two main databases: the export of every patient and the import of another
// database's, with its control of the lines and its report. The patient service hands its file commands over
// to it on the main database of its connection string.
class TransfertPatients
{
public:
    explicit TransfertPatients(QString connexion) : m_connexion(std::move(connexion)) {}

    // Writes every patient, in the order of the names, to the file sFichier of the folder sDir (Windows-1252,
    // CR LF), beside it and renamed over an existing file of that name. Birth dates and archive flags left blank
    // are set to "00000000" and 0 in PATIENT first, for good. iRet: the lines written. Throws Erreur, naming
    // the patient when a value does not fit the file; no file is then written, an existing one is kept, and
    // iRet stays 0.
    void Exporter(const QString& sFichier, const QString& sDir, int& iRet);

    // Imports the patient file at that path. The lines that fail the control are reported in Import_Pat.err of
    // the work folder; the others (also written to $P1.txt there) fill the work tables Table1 and Table2, which
    // stay in the database, and go into PATIENT, all in one transaction. A patient whose identifier is already
    // there, or whose sex or archive flag is not one of the column's values, is reported and not inserted; no
    // patient already there is changed. iRet: 0 when no line was accepted, else the patients not inserted.
    // Throws Erreur (file unreadable, work folder missing, database failure), PATIENT then as it was.
    void Importer(const QString& sFichier, int& iRet);

    // 0 when the main database has that table, -1 when it has not or cannot be opened.
    [[nodiscard]] int TestTblExist(const QString& nomTable) const;

private:
    // The lines written.
    [[nodiscard]] int ExporterPatients(const Base::Connexion& c, const QString& chemin) const;
    // The report's control part, and the lines accepted (written to $P1.txt).
    [[nodiscard]] QStringList ControlerFichierPatients(const QString& sFichier, QStringList& rapport) const;
    // Eight digits forming a date "ddmmyyyy", or "00000000" (the date not given, as the export writes it).
    [[nodiscard]] static bool ControlerDateN(QStringView texte);
    // The work tables filled from the lines, inside the caller's transaction.
    void ImporterTablePatients(const Base::Connexion& c, const QStringList& lignes) const;
    void ChargerTablePatients(const Base::Connexion& c, const QStringList& lignes) const;
    // The patients not inserted; the report gets its insert part.
    [[nodiscard]] int InsererPatients(const Base::Connexion& c, QStringList& rapport) const;

    QString m_connexion;
};
