#include "Demarrage.h"
#include "Environnement.h"
#include "FrmSecurite.h"
#include "Reglages.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    Demarrage::chargerFrancais(app);

    // The login comes first: at the first run it creates the settings file.
    if (FrmSecurite::identifier().niveau < 1)
        return 0;

    Module1::CompleterIni(Environnement::fichierIni());

    QMainWindow frame;
    frame.setObjectName(QStringLiteral("FrmPrincipale"));
    frame.setWindowTitle(QStringLiteral("VANTOR"));
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.showMaximized();
    return QApplication::exec();
}
