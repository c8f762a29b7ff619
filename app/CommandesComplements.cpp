/*
 * Connects the two tool items of the main window to their commands, skipping either item when the
 * window has no action of that name; both tools are shown in the main window's MDI area.
 */
#include "CommandesComplements.h"

#include "FrmFusion.h"
#include "FrmPrincipale.h"
#include "FrmRequetes.h"
#include "Reglages.h"

#include <QAction>

namespace CommandesComplements {

void brancher(FrmPrincipale& principale)
{
    if (auto* a = principale.findChild<QAction*>(QStringLiteral("mnuComplementsRequetes")))
        principale.brancher(a, [&principale] { requetes(principale); });
    if (auto* a = principale.findChild<QAction*>(QStringLiteral("mnuComplementsFusion")))
        principale.brancher(a, [&principale] { FrmFusion::afficher(principale.zoneMdi()); });
}

void requetes(FrmPrincipale& principale)
{
    // The tool is the shared instance. It takes the connection string, then the queries file,
    // before it is shown, so an already open tool also gets the current values.
    FrmRequetes* outil = FrmRequetes::partage();
    outil->Connection(principale.sConnexion());
    outil->Fic_Sql(Reglages::fichier(Reglages::Cle::kSql));
    outil->afficher(principale.zoneMdi());
}

} // namespace CommandesComplements
