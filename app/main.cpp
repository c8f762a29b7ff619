/*
 * Creates the application, sets its name and icon, runs Demarrage's set-up steps, then returns
 * Module1::Main's exit code.
 */
#include "Demarrage.h"
#include "Images.h"
#include "Module1Main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setWindowIcon(Images::iconeProgramme());
    Demarrage::chargerFrancais(app);
    Demarrage::installerFenetres();
    return Module1::Main();
}
