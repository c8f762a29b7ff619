#pragma once

#include "Groupage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Base {
class Connexion;
}

// The medical units of the main database (table UM) as the units window lists, adds and deletes them. A code
// is stored on four characters, padded with trailing blanks; the table's key refuses a code already there,
// letter case aside.
class CatalogueUM
{
public:
    struct Unite
    {
        QString code;
        QString libelle;
    };

    static constexpr int kLongueurCode = 4;

    CatalogueUM();
    ~CatalogueUM();
    CatalogueUM(const CatalogueUM&) = delete;
    CatalogueUM& operator=(const CatalogueUM&) = delete;

    // Opens the connection on the main database at once, in place of an earlier one; an existing file only.
    // Throws Erreur.
    void Connection(const QString& chaineConnexion);
    void fermer();
    [[nodiscard]] bool ouvert() const { return m_connexion != nullptr; }

    // Every unit, in the table's order; a unit without description has an empty one. Throws Erreur.
    [[nodiscard]] std::vector<Unite> RemplirListeUM() const;

    // The code as stored: padded with trailing blanks to four characters (a longer one is left as it is).
    [[nodiscard]] static QString codeComplet(const QString& code);

    // "&Ajouter" with the two fields: a code of five characters or more, or a blank one, is refused; otherwise the code
    // is padded and an empty description becomes one blank, in the fields too, as they are stored. Every refusal and
    // failure is told. True when the unit was inserted.
    bool Ajouter(QString& code, QString& libelle, Groupage::Interlocuteur& interlocuteur);

    // Inserts the unit. Throws Erreur on failure.
    void AjouterUM(const QString& code, const QString& libelle);

    // Deletes the units of the padded code, in one transaction. The codes deleted, as stored: none when the
    // code matches no unit or the deletion failed (which is not told).
    [[nodiscard]] QStringList SupprimerUM(const QString& code);

    // The messages of "&Ajouter".
    static inline const QString kTropLong = QStringLiteral("Longueur de l'UM >4 caractères");
    static inline const QString kDejaSaisie = QStringLiteral("L'unité médicale est déjà saisie.");
    static inline const QString kCodeVide = QStringLiteral("L'unité médicale n'est pas remplie");

private:
    std::unique_ptr<Base::Connexion> m_connexion;
};
