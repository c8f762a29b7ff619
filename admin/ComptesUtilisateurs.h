#pragma once

#include "Groupage.h"
#include "ListeUtilisateurs.h"

#include <QString>

// The work of the user accounts window: the accounts of the users file listed in file order, an account
// appended to the file, an account deleted by rewriting the whole file beside it and renaming it into place.
// The file is either as it was or wholly rewritten, never half-written. Everything it tells goes through the
// interlocutor.
class ComptesUtilisateurs
{
public:
    explicit ComptesUtilisateurs(Groupage::Interlocuteur& interlocuteur);

    [[nodiscard]] ListeUtilisateurs& liste() { return m_liste; }

    // Lists the accounts of the users file afresh. False, and told, when the file cannot be read to its end:
    // the accounts read so far stay listed, and none can be deleted (the rewrite would lose the others). A file
    // whose last line is a name without its password line is told as well: that line is no account, and the
    // next addition or deletion writes the file again without it (and says so).
    bool Charger();

    // "&Ajouter": 1 when the account was appended to the file and to the list; 0 when the name or the
    // password is blank (nothing done, nothing told); -1 when it was refused or failed, the users file missing
    // included (told; the file and the list as they were).
    int Ajouter(const QString& nom, const QString& motDePasse);

    enum class Suppression { Aucune, Refusee, Faite, Echouee };
    // "&Supprimer" of a row of the list (-1: none selected). With one account or none the deletion is refused;
    // without a selected row nothing is done. A failed rewrite leaves the file as it was and lists it again.
    Suppression Supprimer(int ligne);

    static inline const QString kUnSeul = QStringLiteral("Au maximum 1 utilisateur doit être inscrit.");
    // Followed by the cause, on a line of its own.
    static inline const QString kNonReecrit = QStringLiteral("Le fichier des utilisateurs n'a pas pu être réécrit.");
    static inline const QString kNonAjoute =
        QStringLiteral("Le compte n'a pas pu être ajouté au fichier des utilisateurs.");
    static inline const QString kOrpheline =
        QStringLiteral("Le fichier des utilisateurs %1 a un nombre impair de lignes : sa dernière ligne est un nom "
                       "sans mot de passe, qui n'est pas un compte. Elle en sera retirée au prochain ajout ou à la "
                       "prochaine suppression d'un compte.");
    static inline const QString kOrphelineRetiree =
        QStringLiteral("La dernière ligne du fichier des utilisateurs %1, un nom sans mot de passe, en a été retirée.");

private:
    void dire(const QString& texte, Icone icone = Icone::Exclamation);

    Groupage::Interlocuteur& m_interlocuteur;
    ListeUtilisateurs m_liste;
    bool m_complete = false;
    // The file read ends with a name line alone.
    bool m_orpheline = false;
};
