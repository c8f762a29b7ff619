#pragma once

#include <QString>
#include <QStringList>

namespace FmxUtils {

// Starts the program with its arguments (never through a shell) in the folder given (the current one
// when empty), and waits for its end while the windows keep being served. False when the program could
// not be started. codeSortie, when given, receives its exit code, or -1 when it crashed.
[[nodiscard]] bool LancerEtAttendre(const QString& programme, const QStringList& arguments, int* codeSortie = nullptr,
                                    const QString& dossier = {});

} // namespace FmxUtils
