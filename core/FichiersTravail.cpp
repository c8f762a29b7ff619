#include "FichiersTravail.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Fichiers.h"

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
        const QString numero = e.numero() > 0
                                   ? QStringLiteral("Erreur ") + QString::number(e.numero()) + QStringLiteral("\r\n")
                                   : QString();
        interlocuteur.message(numero + e.description(), titre, Groupage::Interlocuteur::Icone::Exclamation);
        return;
    }
    interlocuteur.ouvrir(copie);
}

} // namespace FichiersTravail
