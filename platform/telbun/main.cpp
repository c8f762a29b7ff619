#include "Groupeur.h"

#include <QCoreApplication>

// Groups the input named by Quorl.ini of the program's own folder.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Telbun::executer(QCoreApplication::applicationDirPath());
}
