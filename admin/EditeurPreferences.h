#pragma once

#include "Groupage.h"

#include <QString>

#include <functional>
#include <memory>

namespace Base {
class Connexion;
}

// The work of the preferences window: reading and writing one key of Vantor.ini at a time, and keeping the
// main database's establishment row in step with section Etablissement. It holds one connection, on the main
// database; naming another main database (Fichiers, Base) moves it there, after every other window has let
// the former one go. Everything it tells goes through the interlocutor.
class EditeurPreferences
{
public:
    // What the main window does when the main database changes.
    struct Hote
    {
        // Closes every other child window, each in its own way (its own question); false when one stays open.
        std::function<bool()> fermerAutresFenetres;
        // The settings name another main database: the main window reads its path again.
        std::function<void()> baseChangee;
    };

    // What a key clicked in the tree shows.
    struct Affichage
    {
        // The frame "Reprise de l'information" in place of "Valeur", with its option (0 "Oui", 1 "Non").
        bool reprise = false;
        int option = 0;
        bool parcourir = false;
        QString valeur;
    };

    // The administrator may write into every section; anybody else into the three the window shows.
    EditeurPreferences(bool administrateur, Hote hote, Groupage::Interlocuteur& interlocuteur);
    ~EditeurPreferences();
    EditeurPreferences(const EditeurPreferences&) = delete;
    EditeurPreferences& operator=(const EditeurPreferences&) = delete;

    // At load: ChargerEtablissement of the main database the settings name.
    void Charger();

    // Lets the former connection go, opens one on that database (an existing file only) and copies the first
    // row of ETABLISSEMENT into section Etablissement. False when the database cannot be opened: there is then
    // no connection. A database that cannot be read or has no row leaves both keys as they were.
    bool ChargerEtablissement(const QString& chemin);

    // Makes ETABLISSEMENT hold exactly this one row, in one transaction; on the main database the settings
    // name when there is no connection yet. Throws Erreur (the table then stays as it was).
    void EnregistrerEtablissement(const QString& nom, const QString& finess);

    // A key clicked in the tree. Under Variables its value is read as an option, and a value that is neither
    // "0" nor "1" is written back as the option chosen.
    [[nodiscard]] Affichage selectionner(const QString& section, const QString& cle);

    // A click on an option: writes "0" ("Oui") or "1" ("Non") under the section and key. False when nothing
    // was written (empty names: silently; a refusal or a failure is told).
    bool ecrireOption(const QString& section, const QString& cle, int option);

    // Enter in the value field: writes the value under the section and key (a FINESS number that is not nine
    // characters of digits, the second "A" or "B", is refused), then for Etablissement writes the
    // row of the database, and for Fichiers, Base moves to that database once every other window is closed.
    // "Sauvegarde réussie" when everything was written; otherwise what failed is told. Empty names write
    // nothing and tell nothing.
    bool Enregistrer(const QString& section, const QString& cle, const QString& valeur);

    [[nodiscard]] bool connecte() const { return m_connexion != nullptr; }
    // The database of the connection ("" without one).
    [[nodiscard]] QString base() const;

    static inline const QString kSauvegardeReussie = QStringLiteral("Sauvegarde réussie");
    static inline const QString kNonEnregistree = QStringLiteral("La valeur n'a pas pu être enregistrée.");
    static inline const QString kFinessInvalide = QStringLiteral(
        "Le numéro FINESS compte neuf caractères : des chiffres, le deuxième pouvant être A ou B (Corse).");
    static inline const QString kFermerFenetres =
        QStringLiteral("Fermez les autres fenêtres avant de changer de base.");

private:
    // True for the administrator and for the sections the window shows; a refusal is told.
    bool autorise(const QString& section);
    // Writes one key, after checking the names and the level; a refusal or a failure is told.
    bool ecrire(const QString& section, const QString& cle, const QString& valeur);
    bool changerBase(const QString& section, const QString& cle, const QString& valeur);
    void echec(const QString& cause);

    bool m_administrateur;
    Hote m_hote;
    Groupage::Interlocuteur& m_interlocuteur;
    std::unique_ptr<Base::Connexion> m_connexion;
};
