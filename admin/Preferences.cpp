/*
 * Serves the preferences window's view of the settings file. ChargerArbreIni looks the file up
 * through Environnement::trouverFichier and returns nothing when it is not a regular file;
 * otherwise it passes the name to RemplirArbreIni. RemplirArbreIni keeps only the three shown
 * sections. sectionLibre and the two carry-over functions translate between a Variables value and
 * the window's option.
 */
#include "Preferences.h"

#include "Environnement.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace Preferences {

QList<Module6::SectionIni> ChargerArbreIni(const QString& fichierIni)
{
    if (!QFileInfo(Environnement::trouverFichier(fichierIni)).isFile())
        return {};
    return RemplirArbreIni(fichierIni);
}

QList<Module6::SectionIni> RemplirArbreIni(const QString& fichierIni)
{
    QList<Module6::SectionIni> montrees;
    for (Module6::SectionIni& s : Module6::LireSectionsIni(fichierIni)) {
        // The match is exact, unlike sectionLibre, which ignores case: a section spelt "bases" may
        // be written into but is not listed.
        if (s.nom != kEtablissement && s.nom != kBases && s.nom != kVariables)
            continue;
        // The empty key gives a section without keys one row in the tree.
        if (s.cles.isEmpty())
            s.cles << QString();
        montrees << s;
    }
    return montrees;
}

bool sectionLibre(const QString& section)
{
    const QString s = section.trimmed();
    for (const QString& libre : {kEtablissement, kBases, kVariables}) {
        if (s.compare(libre, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int optionReprise(const QString& valeur)
{
    // A number as the user may have written it, with a decimal point or a decimal comma.
    const QString texte = valeur.trimmed();
    bool ok = false;
    // Tries the C locale first and the French locale only if that fails. Example: "1.4" rounds to
    // 1 and gives option 1; "0.5" rounds to 0 (half to even) and gives 0; text that neither locale
    // reads gives 0.
    double n = QLocale::c().toDouble(texte, &ok);
    if (!ok)
        n = QLocale(QLocale::French).toDouble(texte, &ok);
    // Halves go to the even number.
    return ok && std::nearbyint(n) == 1.0 ? 1 : 0;
}

QString valeurReprise(int option)
{
    return option == 1 ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace Preferences
