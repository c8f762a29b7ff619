/*
 * Groups the work-file commands that talk to the user through an interlocutor: opening a listing
 * through a ".txt" copy, and resuming the half-done sets of files in the program folder while
 * leaving the program's own files untouched.
 */
#include "FichiersTravail.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Fichiers.h"
#include "FichiersProteges.h"
#include "LotFichiers.h"
#include "TextesErreurs.h"

namespace FichiersTravail {

QString dossierTempProgramme()
{
    return Environnement::fichierProgramme(QStringLiteral("Temp"));
}

void ouvrirListing(const QString& listing, Groupage::Interlocuteur& interlocuteur, const QString& titre)
{
    if (!Module6::FichierExiste(listing))
        return;
    // CopierFichier replaces a copy left by an earlier opening.
    const QString copie = listing + QStringLiteral(".txt");
    try {
        Module6::CopierFichier(listing, copie);
    } catch (const Erreur& e) {
        interlocuteur.message(TextesErreurs::message(e), titre, Groupage::Interlocuteur::Icone::Exclamation);
        return;
    }
    interlocuteur.ouvrir(copie);
}

void reprendreEcritures(Groupage::Interlocuteur& interlocuteur, const QString& titre)
{
    using Interlocuteur = Groupage::Interlocuteur;
    // « Non » is the default answer, so a question closed without choosing keeps the set waiting.
    const auto question = [&](const QString& texte) {
        return interlocuteur.question(texte, titre, Interlocuteur::Icone::Question, Interlocuteur::Boutons::OuiNon,
                                      Interlocuteur::Reponse::Non) == Interlocuteur::Reponse::Oui;
    };
    // One protection function serves the whole walk, so the settings are read once.
    for (const QString& phrase :
         LotFichiers::reprendre(Environnement::dossierProgramme(), FichiersProteges::protection(), question))
        interlocuteur.message(phrase, titre, Interlocuteur::Icone::Information);
}

} // namespace FichiersTravail
