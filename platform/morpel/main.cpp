#include "Chargeur.h"

#include <QCoreApplication>

// Loads the patients file given into the main database of Vantor.ini beside the program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Chargeur::executer(Chargeur::Sorte::Patients, QCoreApplication::arguments().mid(1));
}
