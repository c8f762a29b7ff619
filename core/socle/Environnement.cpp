/*
 * Holds the program folder and two replaceable clocks in function-local statics that every
 * accessor here reads. A setter changes what later calls see, and an empty folder or an empty
 * function falls back to the executable's folder or the system clock.
 */
#include "Environnement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& dossier()
{
    static QString d;
    return d;
}

std::function<QDate()>& horloge()
{
    static std::function<QDate()> h;
    return h;
}

std::function<QDateTime()>& horlogeComplete()
{
    static std::function<QDateTime()> h;
    return h;
}

} // namespace

namespace Environnement {

QString dossierProgramme()
{
    if (dossier().isEmpty())
        return QCoreApplication::applicationDirPath();
    return dossier();
}

void definirDossierProgramme(const QString& d)
{
    // cleanPath drops a trailing separator, so "/opt/app/" is kept as "/opt/app" and joined paths
    // get a single slash.
    QString propre = QDir::cleanPath(d);
    dossier() = propre;
}

QDate aujourdhui()
{
    // With only maintenant's clock set, today follows that clock's date.
    return horloge() ? horloge()() : maintenant().date();
}

void definirHorloge(std::function<QDate()> h)
{
    horloge() = std::move(h);
}

QDateTime maintenant()
{
    return horlogeComplete() ? horlogeComplete()() : QDateTime::currentDateTime();
}

void definirMaintenant(std::function<QDateTime()> h)
{
    horlogeComplete() = std::move(h);
}

QString fichierProgramme(const QString& nom)
{
    return trouverFichier(dossierProgramme() + QLatin1Char('/') + nom);
}

QString fichierIni()
{
    return fichierProgramme(QStringLiteral("Vantor.ini"));
}

QString fichierCfgMvt()
{
    return fichierProgramme(QStringLiteral("Cfg_Mvt.ini"));
}

QString trouverFichier(const QString& chemin)
{
    const QFileInfo info(chemin);
    if (info.exists())
        return chemin;
    const QDir parent = info.dir();
    if (!parent.exists())
        return chemin;
    const QString nom = info.fileName();
    // Hidden and system entries are listed too, and the first name that is equal ignoring case, in
    // listing order, is returned.
    const QStringList entrees = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entrees) {
        if (e.compare(nom, Qt::CaseInsensitive) == 0)
            return parent.filePath(e);
    }
    return chemin;
}

} // namespace Environnement
