#pragma once

#include "Erreur.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Base {
class Connexion;
}

// What the browser's stay tree shows for one patient: the stays, their movements with entry and exit,
// and on demand the weekly summaries of a movement. Keys, texts and pictures are built here; the window
// only places the nodes.
class ArbreSejours
{
public:
    enum class Genre { Sejour, Mouvement, Entree, Sortie, SansEntree, Resume };

    struct Noeud
    {
        QString cle;
        QString parent; // empty for a stay
        QString texte;
        QString image; // key of the picture
        Genre genre;
    };

    struct Sejour
    {
        QString idSejour;
        int typeActiv = 0;
        QString numAdminSejour;
    };

    // The nodes in the order they are added; erreur is set when the reading stopped part way.
    struct Resultat
    {
        std::vector<Noeud> noeuds;
        std::optional<Erreur> erreur;
    };

    // Opens its own connection; throws Erreur when the database cannot be opened.
    explicit ArbreSejours(const QString& chaineConnexion);
    ~ArbreSejours();

    // The stays of the patient ordered by stay number; throws Erreur when they cannot be read.
    [[nodiscard]] std::vector<Sejour> sejours(const QString& idPat) const;
    // Stay, movement, entry and exit nodes; the movement counter runs across the stays. A failure while
    // the movements are read ends the listing there.
    [[nodiscard]] Resultat RemplirSejours(const std::vector<Sejour>& sejours) const;
    // The weekly summaries of the movement of a node key "m$..." (nothing for any other key), ordered by
    // year then week. A summary whose week gives no Monday shows its stored week instead; a failure of the
    // reading ends the listing there.
    [[nodiscard]] Resultat resumes(const QString& cleNoeud) const;

    // Label of an activity type from the code list: types 5 to 8 take the labels of 1 to 4.
    [[nodiscard]] QString libelleType(int typeActiv) const;

private:
    std::unique_ptr<Base::Connexion> m_connexion;
    mutable QHash<int, QString> m_libelles;
};
