#pragma once

#include <QString>

// The desktop side of the open/print service: "open" goes to the desktop's handler, "print" renders the
// HTML page to PDF for the print queue, or opens the page when no queue takes it. Each says whether the file
// was taken, so that a file nobody took is reported rather than lost in silence.
namespace ShellBureau {

// Makes Shell hand files to the desktop; called once at start.
void installer();

// Renders an HTML page written in Windows-1252 to a PDF file. False when the page cannot be read or the
// PDF cannot be written.
[[nodiscard]] bool rendrePdf(const QString& page, const QString& pdf);

} // namespace ShellBureau
