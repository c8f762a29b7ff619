#include "Images.h"

// A resource of a static library is only linked in when something initialises it; the macro must be
// used outside any namespace.
static void initialiserRessources()
{
    static const bool fait = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)fait;
}

namespace {

QIcon icone(std::initializer_list<const char*> fichiers)
{
    initialiserRessources();
    QIcon i;
    for (const char* f : fichiers)
        i.addFile(QStringLiteral(":/images/") + QLatin1String(f));
    return i;
}

} // namespace

namespace Images {

QIcon ImageList2(int numero)
{
    if (numero < 1 || numero > 9)
        return {};
    initialiserRessources();
    return QIcon(QStringLiteral(":/images/ImageList2/%1.png").arg(numero));
}

QIcon iconeProgramme()
{
    return icone({"vantor16.png", "vantor32.png", "vantor64.png"});
}

QIcon iconeTexte()
{
    return icone({"info16.png", "info32.png"});
}

QPixmap logo()
{
    initialiserRessources();
    return QPixmap(QStringLiteral(":/images/logo.png"));
}

} // namespace Images
