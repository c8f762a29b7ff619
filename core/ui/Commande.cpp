#include "Commande.h"

#include "Dialogues.h"
#include "Erreur.h"
#include "TextesErreurs.h"

#include <QGuiApplication>

namespace {

// Commands start from the message loop, where no busy cursor is pending: whatever the command left set
// is given back when it ends, before any message.
void rendreCurseur()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

namespace Commande {

bool executer(QWidget* parent, const std::function<void()>& commande)
{
    bool reussi = false;
    QString echec;
    try {
        commande();
        reussi = true;
    } catch (const Erreur& e) {
        echec = TextesErreurs::message(e);
    } catch (const std::exception& e) {
        echec = QString::fromUtf8(e.what());
    } catch (...) {
        echec = QStringLiteral("Erreur inattendue.");
    }
    rendreCurseur();
    if (reussi)
        return true;
    (void)Dialogues::message(parent, echec, QStringLiteral("Information"), QMessageBox::Warning);
    return false;
}

} // namespace Commande
