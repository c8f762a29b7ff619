/*
 * Hands files to the desktop through the first hand-over available: a test replacement, then the
 * desktop hand-over set by the window layer, then xdg-open. Two function-local statics hold those
 * hand-overs for the program's life, and an empty std::function counts as unset, which is how
 * remplacer with an empty function restores the desktop. executer is confier plus the message to
 * the user when nothing took the file.
 */
#include "Shell.h"

#include "Avis.h"
#include "Environnement.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

Shell::Executant& remplacant()
{
    // A function-local static is built on first use, so setting it from any other static
    // initialiser cannot meet an unbuilt object.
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
bool ouvrirSansBureau(const QString& chemin)
{
    // False when xdg-open is not on the path or cannot start; the verb is not passed, so "print"
    // also just shows the file, and the process is not waited for.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {chemin}, Environnement::dossierProgramme());
}

} // namespace

namespace Shell {

QString messageEchec(const QString& verbe, const QString& chemin)
{
    const QString fichier = QDir::toNativeSeparators(chemin);
    if (verbe == kImprimer)
        return QStringLiteral("Le fichier n'a pas pu être imprimé : ni file d'impression ni application du bureau "
                              "ne l'a pris en charge.\nOuvrez-le vous-même pour l'imprimer :\n%1")
            .arg(fichier);
    return QStringLiteral("Le fichier n'a pas pu être ouvert : aucune application du bureau ne l'a pris en "
                          "charge.\nOuvrez-le vous-même :\n%1")
        .arg(fichier);
}

bool confier(const QString& verbe, const QString& chemin)
{
    const QString absolu = QFileInfo(chemin).absoluteFilePath();
    // Any verb other than "print" reaches the hand-over as "open".
    const QString v = verbe == kImprimer ? kImprimer : kOuvrir;
    if (remplacant())
        return remplacant()(v, absolu);
    if (bureau())
        return bureau()(v, absolu);
    return ouvrirSansBureau(absolu);
}

bool executer(const QString& verbe, const QString& chemin)
{
    const bool pris = confier(verbe, chemin);
    if (!pris) {
        const QString v = verbe == kImprimer ? kImprimer : kOuvrir;
        Avis::afficher(messageEchec(v, QFileInfo(chemin).absoluteFilePath()), QStringLiteral("Information"),
                       Avis::Icone::Exclamation);
    }
    return pris;
}

bool ouvrir(const QString& chemin)
{
    return executer(kOuvrir, chemin);
}

bool imprimer(const QString& chemin)
{
    return executer(kImprimer, chemin);
}

void remplacer(Executant executant)
{
    remplacant() = std::move(executant);
}

Executant remplacement()
{
    return remplacant();
}

void definirBureau(Executant executant)
{
    bureau() = std::move(executant);
}

} // namespace Shell
