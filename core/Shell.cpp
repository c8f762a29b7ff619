#include "Shell.h"

#include "Ansi.h"
#include "Environnement.h"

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

Shell::Executant& remplacant()
{
    static Shell::Executant e;
    return e;
}

void ouvrirSurBureau(const QString& chemin)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}

// The page goes to the queue as a PDF beside it; without a queue the user prints it from the viewer.
void imprimerSurBureau(const QString& chemin)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (!lp.isEmpty()) {
        const QFileInfo info(chemin);
        const QString pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        if (Shell::rendrePdf(chemin, pdf) && QProcess::startDetached(lp, {pdf}, Environnement::dossierProgramme()))
            return;
    }
    ouvrirSurBureau(chemin);
}

} // namespace

namespace Shell {

void executer(const QString& verbe, const QString& chemin)
{
    const QString absolu = QFileInfo(chemin).absoluteFilePath();
    const QString v = verbe == kImprimer ? kImprimer : kOuvrir;
    if (remplacant()) {
        remplacant()(v, absolu);
        return;
    }
    if (v == kImprimer)
        imprimerSurBureau(absolu);
    else
        ouvrirSurBureau(absolu);
}

void ouvrir(const QString& chemin)
{
    executer(kOuvrir, chemin);
}

void imprimer(const QString& chemin)
{
    executer(kImprimer, chemin);
}

void remplacer(Executant executant)
{
    remplacant() = std::move(executant);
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

} // namespace Shell
