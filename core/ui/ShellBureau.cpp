#include "ShellBureau.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

namespace {

void ouvrir(const QString& chemin)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}

// The page goes to the queue as a PDF beside it; without a queue the user prints it from the viewer.
void imprimer(const QString& chemin)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (!lp.isEmpty()) {
        const QFileInfo info(chemin);
        const QString pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        if (ShellBureau::rendrePdf(chemin, pdf) &&
            QProcess::startDetached(lp, {pdf}, Environnement::dossierProgramme()))
            return;
    }
    ouvrir(chemin);
}

} // namespace

namespace ShellBureau {

void installer()
{
    Shell::definirBureau([](const QString& verbe, const QString& chemin) {
        if (verbe == Shell::kImprimer)
            imprimer(chemin);
        else
            ouvrir(chemin);
    });
}

bool rendrePdf(const QString& page, const QString& pdf)
{
    QFile f(page);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextDocument doc;
    doc.setHtml(Ansi::decoder(f.readAll()));
    {
        QPdfWriter sortie(pdf);
        sortie.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&sortie);
    }
    return QFileInfo(pdf).size() > 0;
}

} // namespace ShellBureau
