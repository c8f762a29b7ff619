/*
 * Runs a child process to its end inside a local event loop, so the caller blocks while queued
 * events and window repaints keep being processed.
 */
#include "FmxUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace FmxUtils {

bool LancerEtAttendre(const QString& programme, const QStringList& arguments, int* codeSortie, const QString& dossier)
{
    QProcess processus;
    processus.setProgram(programme);
    processus.setArguments(arguments);
    if (!dossier.isEmpty())
        processus.setWorkingDirectory(dossier);
    // The child shares this process's output and input instead of having them captured.
    processus.setProcessChannelMode(QProcess::ForwardedChannels);
    processus.setInputChannelMode(QProcess::ForwardedInputChannel);

    QEventLoop boucle;
    QObject::connect(&processus, &QProcess::finished, &boucle, &QEventLoop::quit);
    // Only start failures and crashes end the wait; read or write errors leave the child running.
    QObject::connect(&processus, &QProcess::errorOccurred, &boucle, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || e == QProcess::Crashed)
            boucle.quit();
    });
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &boucle, &QEventLoop::quit);

    processus.start();
    if (!processus.waitForStarted(-1))
        return false;
    // A child that already ended during waitForStarted has already emitted finished, so entering
    // the loop then would wait for a signal that has gone.
    if (processus.state() != QProcess::NotRunning)
        boucle.exec();
    if (processus.state() != QProcess::NotRunning) {
        // The program is ending: the child is not left behind.
        processus.kill();
        processus.waitForFinished(-1);
    }
    if (codeSortie)
        *codeSortie = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    return true;
}

} // namespace FmxUtils
