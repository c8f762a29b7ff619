/*
 * Loads the acts and diagnoses update files into the catalogue database once. majFaite checks the
 * FLAG table, where CCAMV1 = 2 marks the update done; otherwise both files are read whole, loaded
 * row by row into temporary tables, merged into CCAM0b and CIM, and the flag set, all in one
 * transaction. The files are deleted only after that commit. Any Erreur raised on the way is shown
 * through Avis and its number returned.
 */
#include "MiseAjour.h"

#include "Avis.h"
#include "Base.h"
#include "BaseCatalogue.h"
#include "ChampsSepares.h"
#include "Environnement.h"
#include "Schema.h"
#include "TextesErreurs.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString champ(const QStringList& enr, int i)
{
    // A record shorter than the column index gives an empty text instead of reading past its end.
    return i < enr.size() ? enr.at(i) : QString();
}

QVariant texte(const QStringList& enr, int i)
{
    const QString s = champ(enr, i);
    // Empty fields become typed nulls, so the column stores NULL rather than an empty string.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant code(const QStringList& enr)
{
    // The code is stored in the form BaseCatalogue compares codes in.
    const QString s = BaseCatalogue::codeCompare(champ(enr, 0));
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant entier(const QStringList& enr, int i, const QString& colonne, const QString& nomFichier, qsizetype ligne)
{
    const QString s = champ(enr, i).trimmed();
    // An empty field is a null integer; a non-number throws kErreurDonnees naming the file, the
    // line and the column.
    if (s.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok)
        throw Erreur(MiseAjour::kErreurDonnees,
                     QStringLiteral("%1, ligne %2 : « %3 » n'est pas un nombre entier (colonne %4).")
                         .arg(nomFichier)
                         .arg(ligne)
                         .arg(s, colonne));
    return n;
}

// The record number in the file, header included, for messages.
qsizetype numeroLigne(std::size_t indice)
{
    return static_cast<qsizetype>(indice) + 2;
}

void chargerActes(const Base::Connexion& c, const std::vector<QStringList>& enregistrements, const QString& nom)
{
    Base::Requete q(
        c, QStringLiteral("INSERT INTO Temp (Code, Phase, Activite, LibCourt, LibLong) VALUES (?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; i < enregistrements.size(); ++i) {
        const QStringList& e = enregistrements[i];
        // One prepared statement serves every record; a bad integer stops the whole load, and the
        // transaction with it.
        q.executer({code(e), entier(e, 1, QStringLiteral("Phase"), nom, numeroLigne(i)),
                    entier(e, 2, QStringLiteral("Activite"), nom, numeroLigne(i)), texte(e, 3), texte(e, 4)});
    }
}

void chargerDiagnostics(const Base::Connexion& c, const std::vector<QStringList>& enregistrements)
{
    Base::Requete q(
        c, QStringLiteral("INSERT INTO TempCIM (Code, LibCourt, LibLong, P, M, E, D) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QStringList& e : enregistrements) {
        q.lier(0, code(e));
        // Fields 1 to 6 fill LibCourt through D in the statement's order, all as text.
        for (int i = 1; i <= 6; ++i)
            q.lier(i, texte(e, i));
        q.executer();
    }
}

bool majFaite(const Base::Connexion& c)
{
    // A missing FLAG table is created holding 0 in a transaction of its own, and the update
    // reported as not done.
    if (Module1::TableManquante(QStringLiteral("FLAG"), Base::chaineConnexion(c.chemin())) != 0) {
        Base::Transaction t(c);
        c.executer(QString::fromLatin1(BaseCatalogue::Sql::kFlag));
        c.executer(QStringLiteral("INSERT INTO FLAG (CCAMV1) VALUES (0)"));
        t.valider();
        return false;
    }
    // Only the first row by rowid is consulted.
    return c.valeur(QStringLiteral("SELECT CCAMV1 FROM FLAG ORDER BY rowid LIMIT 1")).toInt() == 2;
}

void supprimer(const QString& chemin)
{
    QFile f(chemin);
    // A file that cannot be deleted is reported as error 75 with the file's own error description.
    if (!f.remove())
        throw Erreur(
            75, QStringLiteral("Impossible de supprimer %1 :\r\n%2").arg(chemin, TextesErreurs::descriptionFichier(f)));
}

} // namespace

namespace MiseAjour {

int MettreAJourCatalogues()
{
    try {
        const Base::Connexion c(BaseCatalogue::chaineConnexion());
        if (majFaite(c))
            return 0;

        const QString fichierActes = Environnement::fichierProgramme(kFichierActes);
        const QString fichierDiagnostics = Environnement::fichierProgramme(kFichierDiagnostics);
        // Both files must exist; otherwise kFichierManquant is returned without any message.
        if (!QFileInfo(fichierActes).isFile() || !QFileInfo(fichierDiagnostics).isFile())
            return kFichierManquant;
        const auto actes = ChampsSepares::lireFichier(fichierActes);
        const auto diagnostics = ChampsSepares::lireFichier(fichierDiagnostics);

        // All or nothing: a failure keeps the former CIM and CCAM0b and leaves the flag unset.
        {
            Base::Transaction t(c);
            c.executer(QStringLiteral("DROP TABLE IF EXISTS Temp"));
            c.executer(QString::fromLatin1(BaseCatalogue::Sql::kTemp));
            chargerActes(c, actes, QFileInfo(fichierActes).fileName());
            // Acts are only added: a Temp row is skipped when CCAM0b already has the same Code and
            // Phase with a short label, and no existing row is removed.
            c.executer(QStringLiteral("INSERT INTO CCAM0b (Code, Phase, Activite, LibCourt, LibLong) "
                                      "SELECT Code, Phase, Activite, LibCourt, LibLong FROM Temp AS t WHERE NOT EXISTS "
                                      "(SELECT 1 FROM CCAM0b AS c WHERE c.Code = t.Code AND c.Phase = t.Phase "
                                      "AND c.LibCourt IS NOT NULL) ORDER BY t.rowid"));
            c.executer(QStringLiteral("DROP TABLE Temp"));

            c.executer(QStringLiteral("DROP TABLE IF EXISTS TempCIM"));
            c.executer(QString::fromLatin1(BaseCatalogue::Sql::kTempCim));
            chargerDiagnostics(c, diagnostics);
            // Unlike the acts, the diagnoses are replaced whole, in the file's order.
            c.executer(QStringLiteral("DELETE FROM CIM"));
            c.executer(QStringLiteral("INSERT INTO CIM (Code, LibCourt, LibLong, P, M, E, D) "
                                      "SELECT Code, LibCourt, LibLong, P, M, E, D FROM TempCIM ORDER BY rowid"));
            c.executer(QStringLiteral("DROP TABLE TempCIM"));

            // An empty FLAG gets its row, or the done update would be run again at every start.
            if (c.valeur(QStringLiteral("SELECT count(*) FROM FLAG")).toInt() == 0)
                c.executer(QStringLiteral("INSERT INTO FLAG (CCAMV1) VALUES (2)"));
            else
                c.executer(QStringLiteral("UPDATE FLAG SET CCAMV1 = 2"));
            t.valider();
        }

        // Deletion comes after the commit: if it fails, the flag is already set and the next start
        // returns 0 without reading the files again.
        supprimer(fichierActes);
        supprimer(fichierDiagnostics);
        return 0;
    } catch (const Erreur& e) {
        // Numbers 0 and -1 are results of their own: an error without a number of its own is told as 1.
        const int numero = (e.numero() == 0 || e.numero() == kFichierManquant) ? 1 : e.numero();
        Avis::afficher(e.description() + QLatin1Char('\n') + QString::number(numero), QString(), Avis::Icone::Aucune);
        return numero;
    }
}

} // namespace MiseAjour
