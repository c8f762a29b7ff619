/*
 * Wires the preferences, medical-units and user-accounts items to their windows, looking up each
 * item by object name. The preferences window gets a host whose callbacks let it close the other
 * child windows and make the main window reread its connection string when the database changes.
 * The accounts item is wired with administrator access.
 */
#include "CommandesPreferences.h"

#include "Administrer.h"
#include "Fichiers.h"
#include "frmAdministrerUsers.h"
#include "FrmListeUM.h"
#include "FrmPreferences.h"
#include "FrmPrincipale.h"
#include "Reglages.h"

#include <QAction>

namespace {

QAction* item(const FrmPrincipale& principale, const char* nom)
{
    auto* a = principale.findChild<QAction*>(QLatin1String(nom));
    Q_ASSERT_X(a, "CommandesPreferences", nom);
    return a;
}

} // namespace

namespace CommandesPreferences {

void catalogueUM(FrmPrincipale& principale)
{
    FrmListeUM::afficher(principale.zoneMdi(), Reglages::connexionBase());
}

void brancher(FrmPrincipale& principale)
{
    FrmPrincipale* p = &principale;
    p->brancher(item(*p, "mnuFichierPreferences"), [p] {
        EditeurPreferences::Hote hote;
        // Passing the preferences window itself keeps that window open while every other child
        // window is asked to close.
        hote.fermerAutresFenetres = [p] { return p->fermerAutresFenetres(FrmPreferences::ouvert()); };
        hote.baseChangee = [p] { p->relireConnexion(); };
        // The second argument is true only at security level 1. The host is moved into the window,
        // which keeps the callbacks.
        FrmPreferences::afficher(p->zoneMdi(), p->securite() == 1, std::move(hote));
    });
    p->brancher(item(*p, "mnuComplementsCatalogueUM"), [p] { catalogueUM(*p); });
    p->brancher(
        item(*p, "mnuAdministrerUtilisateurs"),
        [p] {
            // Without a users file there is no account to show: nothing happens.
            if (Module6::FichierExiste(Administrer::fichierUtilisateurs()))
                frmAdministrerUsers::afficher(p->zoneMdi());
        },
        FrmPrincipale::Acces::Administrateur);
}

} // namespace CommandesPreferences
