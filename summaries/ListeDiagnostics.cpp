/*
 * Converts between the associated-diagnosis list, a "|"-separated string, and a fixed array of
 * boxes, with the box count and entry width set by the year; controler looks one code up in the
 * catalogue.
 */
#include "ListeDiagnostics.h"

#include "Class3.h"

namespace ListeDiagnostics {

int nombre(const QString& annee)
{
    // A year that does not read as a number gives 0, so 5 boxes.
    return annee.trimmed().toInt() < 2007 ? 5 : kBoites;
}

int largeur(const QString& annee)
{
    return annee.trimmed().toInt() >= 2002 ? 8 : 6;
}

QStringList entrees(const QString& liste)
{
    if (liste.isEmpty())
        return {};
    QStringList r = liste.split(u'|');
    for (QString& e : r)
        e = e.trimmed();
    return r;
}

Boites RemplirDiag(const QString& liste, int nombre)
{
    Boites boites;
    const QStringList e = entrees(liste);
    // Stops at whichever runs out first: 3 entries for 5 boxes fill boxes 0 to 2 only.
    for (int i = 0; i < std::min<int>(nombre, static_cast<int>(e.size())); ++i)
        boites.at(static_cast<size_t>(i)) = e.at(i);
    return boites;
}

QString LireDiag(const Boites& boites, int nombre, int largeur)
{
    QString liste;
    for (int i = 0; i < std::min(nombre, kBoites); ++i) {
        if (i > 0)
            liste += u'|';
        // leftJustified pads but never cuts, so a longer entry keeps its full width.
        liste += boites.at(static_cast<size_t>(i)).leftJustified(largeur);
    }
    return liste;
}

Controle controler(const QString& texte, const Class3& catalogue)
{
    Controle c{texte.toUpper(), {}, false};
    QString p, m, e, d;
    catalogue.FindPrior(c.code, p, m, e, d);
    c.libelle = catalogue.FindLib(c.code, QStringLiteral("A"));
    // Of the four outputs FindPrior fills, only the last decides; "N" forbids the code.
    c.interdit = d == QLatin1String("N");
    return c;
}

} // namespace ListeDiagnostics
