#include "Demarrage.h"

#include "FabriquesRecords.h"
#include "ShellBureau.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Demarrage {

void chargerFrancais(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

void installerFenetres()
{
    ShellBureau::installer();
    FabriquesRecords::installer();
}

} // namespace Demarrage
