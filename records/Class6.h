#pragma once

#include "Base.h"

#include <QString>
#include <QStringList>

#include <memory>

// The import of a patient/stay correspondence file: the stays of the file that the main database does not
// have yet are created, attached to their patient's identifier; stays already there are reported and left as
// they are. Lines of the wrong length and administrative stay numbers found on more than one line are kept out
// and reported in Import_Cor.err of the work folder.
class Class6
{
public:
    Class6();
    ~Class6();
    Class6(const Class6&) = delete;
    Class6& operator=(const Class6&) = delete;

    // The main database's connection string.
    void Connexion(const QString& sConnexion) { m_connexion = sConnexion; }

    // Imports the file at that path. Accepted lines are also written to $Cor1.txt of the work folder and fill
    // the work table Table2, which stays in the database; Table2 and the stays go in in one transaction.
    // Stored as the rest of the program keeps them: IdSejour right-aligned in 7, NumAdmin the identifier in 20,
    // NumAdminSejour right-aligned in 20. A stay whose number is there already, or is not a whole number of at
    // most 7 digits, is reported and not inserted. iRet: 0 when no line was accepted, else the stays not
    // inserted. Throws Erreur (file unreadable, work folder missing, database failure), SEJOUR and Table2 then
    // as they were.
    void Importer(const QString& sFichier, int& iRet);

    // 0 when the main database has that table, -1 when it has not or cannot be opened.
    [[nodiscard]] int TestTblExist(const QString& nomTable);

private:
    [[nodiscard]] QStringList ControlerFichierCorrespondance(const QString& sFichier, QStringList& rapport) const;
    void TraiterFichierCorrespondance(const QStringList& lignes);
    void ChargerTableSejours(const QStringList& lignes);
    // The description of $Cor1.txt that the file has always been shipped with, for whoever reads it by hand.
    void EcrireSchema() const;
    // The stays not inserted.
    [[nodiscard]] int InsererSejours(QStringList& rapport);

    QString m_connexion;
    // Open for the length of an import.
    std::unique_ptr<Base::Connexion> m_cx;
};
