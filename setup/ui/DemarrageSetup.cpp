/*
 * Starts the updater. Demarrer takes the single-instance lock and builds the folder dialog. Main
 * sets the application name, the French locale and Qt's own translations, then runs the event loop
 * until the dialog signals the end. The returned Programme holds both the lock and the dialog, so
 * the lock lasts exactly as long as that value.
 */
#include "DemarrageSetup.h"

#include "DialoguesSetup.h"
#include "Environnement.h"
#include "Tfprinc.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>

namespace DemarrageSetup {

Programme Demarrer(const QString& dossierPropre, const QString& cheminVerrou)
{
    Programme p;
    p.verrou = Maj::VerrouInstance(cheminVerrou);
    // With no lock another copy is running: the message is shown and a Programme with no dialog is
    // returned.
    if (!p.verrou) {
        DialoguesSetup::information(nullptr, QStringLiteral("Une instance de ce programme est déjà lancé !"));
        return p;
    }
    p.fprinc = std::make_unique<Tfprinc>(dossierPropre);
    return p;
}

int Main()
{
    QApplication::setApplicationName(Maj::titre());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* traduction = new QTranslator(qApp);
    if (traduction->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(traduction);
    // The folder dialog is hidden while the wait window shows: the program ends on its own commands only.
    QApplication::setQuitOnLastWindowClosed(false);

    // p lives until exec returns, which keeps the lock held for the whole run; with no dialog the
    // program ends at once with 0.
    const Programme p = Demarrer(Environnement::dossierProgramme());
    if (!p.fprinc)
        return 0;
    // Since closing windows does not quit, this connection is the only route from the dialog's end
    // to exit code 0.
    QObject::connect(p.fprinc.get(), &Tfprinc::termine, qApp, [] { QCoreApplication::exit(0); });
    p.fprinc->show();
    return QApplication::exec();
}

} // namespace DemarrageSetup
