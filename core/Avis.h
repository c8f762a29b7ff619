#pragma once

#include "Icone.h"

#include <QString>

#include <functional>
#include <vector>

// Messages that logic owes the user (a catalogue that cannot be opened, an update that failed). Logic
// never shows a window: it hands the message here, and the window layer, when it has set a displayer,
// shows it. Every message is also kept, so that a run without windows loses nothing and tests see it.
namespace Avis {

using Icone = ::Icone;

struct Message
{
    QString texte;
    QString titre; // empty: the program's title
    Icone icone = Icone::Aucune;
};

using Afficheur = std::function<void(const Message&)>;

// Set once by the window layer; an empty function only records.
void definirAfficheur(Afficheur afficheur);

void afficher(const QString& texte, const QString& titre, Icone icone);

// The last messages handed over, oldest first (a bounded list).
[[nodiscard]] const std::vector<Message>& vus();
void effacer();

} // namespace Avis
