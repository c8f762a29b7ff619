#include "ShellBureau.h"

#include "Ansi.h"
#include "Environnement.h"
#include "FichierRemplace.h"
#include "Shell.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace {

// How long the desktop's opener is given to say that it found no application. An opener still running then
// has handed the file to one (some keep running as long as the viewer they started).
constexpr int kVerdictOuvreur = 2000;
constexpr int kVerdictFile = 10000;

// The desktop's opener, run so that its verdict is known: it fails at once, and only on its error output,
// when no application is associated with the file.
bool ouvrir(const QString& chemin)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
    auto p = std::make_unique<QProcess>();
    p->setWorkingDirectory(Environnement::dossierProgramme());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(opener, {chemin});
    if (!p->waitForStarted())
        return false;
    if (!p->waitForFinished(kVerdictOuvreur)) {
        // Still showing the file: left to run, it is deleted when it ends.
        QProcess* enCours = p.release();
        QObject::connect(enCours, &QProcess::finished, enCours, &QObject::deleteLater);
        return true;
    }
    return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

// The page goes to the queue as a PDF beside it; without a queue that takes it, the page is opened so that the
// user prints it from the viewer.
bool imprimer(const QString& chemin)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (!lp.isEmpty()) {
        const QFileInfo info(chemin);
        const QString pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        if (ShellBureau::rendrePdf(chemin, pdf)) {
            QProcess p;
            p.setWorkingDirectory(Environnement::dossierProgramme());
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(lp, {pdf});
            // The queue's client returns once the job is queued, or at once when there is no queue; one that
            // hangs on an unreachable server is stopped and the page opened instead.
            if (p.waitForFinished(kVerdictFile) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return true;
        }
    }
    return ouvrir(chemin);
}

} // namespace

namespace ShellBureau {

void installer()
{
    Shell::definirBureau([](const QString& verbe, const QString& chemin) {
        return verbe == Shell::kImprimer ? imprimer(chemin) : ouvrir(chemin);
    });
}

bool rendrePdf(const QString& page, const QString& pdf)
{
    QFile f(page);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextDocument doc;
    doc.setHtml(Ansi::decoder(f.readAll()));
    QByteArray octets;
    {
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        QPdfWriter sortie(&tampon);
        sortie.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&sortie);
    }
    return !octets.isEmpty() && FichierRemplace::remplacer(pdf, octets);
}

} // namespace ShellBureau
