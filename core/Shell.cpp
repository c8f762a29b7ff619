#include "Shell.h"

#include "Environnement.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

Shell::Executant& remplacant()
{
    static Shell::Executant e;
    return e;
}

Shell::Executant& bureau()
{
    static Shell::Executant e;
    return e;
}

// Without the desktop hand-over of the window layer, the desktop's own opener shows the file; printing
// then falls back to showing it, from where the user prints.
void ouvrirSansBureau(const QString& chemin)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        QProcess::startDetached(opener, {chemin}, Environnement::dossierProgramme());
}

} // namespace

namespace Shell {

void executer(const QString& verbe, const QString& chemin)
{
    const QString absolu = QFileInfo(chemin).absoluteFilePath();
    const QString v = verbe == kImprimer ? kImprimer : kOuvrir;
    if (remplacant()) {
        remplacant()(v, absolu);
        return;
    }
    if (bureau()) {
        bureau()(v, absolu);
        return;
    }
    ouvrirSansBureau(absolu);
}

void ouvrir(const QString& chemin)
{
    executer(kOuvrir, chemin);
}

void imprimer(const QString& chemin)
{
    executer(kImprimer, chemin);
}

void remplacer(Executant executant)
{
    remplacant() = std::move(executant);
}

void definirBureau(Executant executant)
{
    bureau() = std::move(executant);
}

} // namespace Shell
