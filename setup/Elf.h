#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the dynamic section of an ELF file says, read from its bytes without loading it: loading a
// library would run its code.
namespace Elf {

struct Dynamique
{
    // A shared object that is not a position-independent executable.
    bool bibliotheque = false;
    QString soname;
    // DT_NEEDED entries, in file order.
    QStringList besoins;
    // DT_RUNPATH, else DT_RPATH, split on ":".
    QStringList cheminsExecution;
};

// Empty when the bytes are not a well-formed ELF file with a dynamic section.
[[nodiscard]] std::optional<Dynamique> lire(const QByteArray& octets);
[[nodiscard]] std::optional<Dynamique> lireFichier(const QString& chemin);

[[nodiscard]] bool estBibliothequePartagee(const QString& chemin);

} // namespace Elf
