#include "Demarrage.h"

#include "Clavier.h"
#include "FabriquesRecords.h"
#include "FabriquesResumes.h"
#include "ShellBureau.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt gave some texts of its file dialog a new context after its French catalogue was made ("Folder", "%1
// File"...): the catalogue holds them under the dialog's own context, where they are looked up.
class ContextesRenommes : public QTranslator
{
public:
    ContextesRenommes(const QTranslator& qt, QObject* parent) : QTranslator(parent), m_qt(qt) {}

    [[nodiscard]] bool isEmpty() const override { return false; }

    QString translate(const char* contexte, const char* source, const char* desambiguation, int n) const override
    {
        if (qstrcmp(contexte, "QAbstractFileIconProvider") == 0)
            return m_qt.translate("QFileDialog", source, desambiguation, n);
        return {};
    }

private:
    const QTranslator& m_qt;
};

} // namespace

namespace Demarrage {

void chargerFrancais(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // "qt" gathers the catalogues of every Qt module: the standard dialogs and buttons.
    auto* qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::French), QStringLiteral("qt"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(new ContextesRenommes(*qt, &app));
}

void installerFenetres()
{
    Clavier::installer();
    ShellBureau::installer();
    FabriquesRecords::installer();
    FabriquesResumes::installer();
}

} // namespace Demarrage
