#include "FichiersTravail.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Fichiers.h"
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
    const QString copie = listing + QStringLiteral(".txt");
    try {
        Module6::CopierFichier(listing, copie);
    } catch (const Erreur& e) {
        interlocuteur.message(TextesErreurs::message(e), titre, Groupage::Interlocuteur::Icone::Exclamation);
        return;
    }
    interlocuteur.ouvrir(copie);
}

} // namespace FichiersTravail
