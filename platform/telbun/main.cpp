#include "Groupeur.h"
#include "RegistreTravail.h"

#include <QCoreApplication>

// Groups the input named by Quorl.ini of the program's own folder.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The work files that a run stopped midway left (its register is in its own folder): none would take them away.
    // What cannot be removed stays; nobody is there to be told.
    (void)RegistreTravail::nettoyer(QCoreApplication::applicationDirPath(), {});
    return Telbun::executer(QCoreApplication::applicationDirPath());
}
