#pragma once

#include "Ansi.h"
#include "DossierProgramme.h"
#include "OutilsTest.h"
#include "Requetes.h"

// The main database of the tool's tests: the shared patients and stays, a patient with accents, medical units
// whose labels are in mixed case, and a table of values for the CSV file. Every connection to it is closed again.
struct BaseRequetes : DossierProgramme
{
    BaseRequetes()
    {
        creerReglages();
        creerBase();
        ouvrirBase();
        remplir();
        patient(QStringLiteral("A0006"), QStringLiteral("MARTIN"), QStringLiteral("Hélène"), QStringLiteral("02021980"),
                2, QStringLiteral("75011"), 0);
        cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01 ', 'Rééducation Neuro'), ('U02 ', 'Cardio')"));
        cx->executer(QStringLiteral("CREATE TABLE VALEURS (a TEXT, b TEXT, c TEXT, n REAL, i INTEGER)"));
        cx->executer(QStringLiteral("INSERT INTO VALEURS VALUES ('a', NULL, 'c', 1234.5, 7), "
                                    "('a', 'b', NULL, 0.25, NULL), ('x;y', 'l''été', '', -2.0, 0)"));
        cx->executer(QStringLiteral("CREATE VIEW FEMMES AS SELECT Nom FROM PATIENT WHERE Sexe = 2"));
        cx.reset();
    }

    [[nodiscard]] QString fichierCsv() const { return chemin(QStringLiteral("resultat.csv")); }

    // The statement typed in the box, as "&Exécuter" runs it, written to the CSV file; the file's text.
    QString exporter(const QString& tape) const
    {
        Requetes r;
        r.ouvrir(chaine());
        Requetes::Export e = r.exporter(Requetes::traduire(Requetes::majuscules(tape)));
        if (e.vide())
            return QStringLiteral("<vide>");
        (void)e.ecrire(fichierCsv());
        return Ansi::decoder(OutilsTest::lireOctets(fichierCsv()));
    }
};
