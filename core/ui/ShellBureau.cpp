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

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

// How long the desktop's opener is given to say that it found no application.
constexpr int kVerdictOuvreur = 2000;
constexpr int kVerdictFile = 10000;

// What became of a program started detached.
enum class Issue { Refuse, Pris };

// The intermediate process's exit codes.
constexpr int kPris = 0;
constexpr int kRefuse = 1;

// Starts the program detached: a grandchild in a session of its own, handed to the system once the intermediate
// process ends, so that nothing of it stays with the program (no child to wait for at exit, none killed with it).
// The intermediate process waits at most the given time for the program's end and passes its verdict on: taken
// when the program is still running then (it shows the file) or ended with 0, refused otherwise.
Issue lancerDetache(const QString& programme, const QStringList& arguments, const QString& dossier,
                    int verdictMillisecondes)
{
    // Everything the children use is made before the fork: after it, only calls that are safe there.
    std::vector<QByteArray> textes;
    textes.push_back(QFile::encodeName(programme));
    for (const QString& a : arguments)
        textes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& t : textes)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray repertoire = QFile::encodeName(dossier);
    const int nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t intermediaire = ::fork();
    if (intermediaire < 0) {
        if (nul >= 0)
            ::close(nul);
        return Issue::Refuse;
    }
    if (intermediaire == 0) {
        ::setsid();
        const pid_t programmeLance = ::fork();
        if (programmeLance < 0)
            ::_exit(kRefuse);
        if (programmeLance == 0) {
            if (nul >= 0)
                ::dup2(nul, STDIN_FILENO);
            if (!repertoire.isEmpty() && ::chdir(repertoire.constData()) != 0)
                ::_exit(127);
            ::execve(argv[0], argv.data(), environ);
            ::_exit(127);
        }
        constexpr long kPas = 20'000'000;
        const timespec pas{0, kPas};
        for (long ecoule = 0; ecoule < verdictMillisecondes * 1'000'000L; ecoule += kPas) {
            int statut = 0;
            const pid_t r = ::waitpid(programmeLance, &statut, WNOHANG);
            if (r == programmeLance)
                ::_exit(WIFEXITED(statut) && WEXITSTATUS(statut) == 0 ? kPris : kRefuse);
            if (r < 0 && errno != EINTR)
                ::_exit(kRefuse);
            ::nanosleep(&pas, nullptr);
        }
        ::_exit(kPris);
    }
    if (nul >= 0)
        ::close(nul);
    int statut = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(intermediaire, &statut, 0);
    } while (r < 0 && errno == EINTR);
    return r == intermediaire && WIFEXITED(statut) && WEXITSTATUS(statut) == kPris ? Issue::Pris : Issue::Refuse;
}

// The desktop's opener, run so that its verdict is known: it fails at once, and only on its error output,
// when no application is associated with the file. One still running after a while has handed the file to an
// application (some keep running as long as the viewer they started).
bool ouvrir(const QString& chemin)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
    return lancerDetache(opener, {chemin}, Environnement::dossierProgramme(), kVerdictOuvreur) == Issue::Pris;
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
