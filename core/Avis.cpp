/*
 * Keeps each message handed over in a list of at most the last 100, and passes it to the displayer
 * when one is set. Both the list and the displayer are statics created on first use.
 */
#include "Avis.h"

namespace {

constexpr std::size_t kGardes = 100;

Avis::Afficheur& afficheur()
{
    static Avis::Afficheur a;
    return a;
}

std::vector<Avis::Message>& messages()
{
    static std::vector<Avis::Message> m;
    return m;
}

} // namespace

namespace Avis {

void definirAfficheur(Afficheur a)
{
    afficheur() = std::move(a);
}

void afficher(const QString& texte, const QString& titre, Icone icone)
{
    Message m{texte, titre, icone};
    auto& liste = messages();
    // With 100 already kept, the oldest is erased before the new one is appended, so the size
    // stays at 100.
    if (liste.size() >= kGardes)
        liste.erase(liste.begin());
    liste.push_back(m);
    if (afficheur())
        afficheur()(m);
}

const std::vector<Message>& vus()
{
    return messages();
}

void effacer()
{
    messages().clear();
}

} // namespace Avis
