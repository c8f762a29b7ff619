#pragma once

// What every fuzz target shares: the input as bytes or cut into parts, and the check of a property that must
// hold for every input (a failure aborts, so the fuzzer keeps the input as a crash).

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Cible {

inline QByteArray octets(const std::uint8_t* donnees, std::size_t taille)
{
    return QByteArray(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
}

// A part of the input read as UTF-8; an empty part is an empty text, never a null one.
inline QString texte(const QByteArray& o)
{
    return o.isEmpty() ? QStringLiteral("") : QString::fromUtf8(o);
}

// The input cut at its NUL bytes into at least n parts, the missing ones empty.
inline QList<QByteArray> parties(const QByteArray& o, qsizetype n)
{
    QList<QByteArray> p = o.split('\0');
    while (p.size() < n)
        p << QByteArray();
    return p;
}

// The application object, made at the first call, for the targets whose code needs one (the database driver).
inline void application()
{
    static int argc = 1;
    static char nom[] = "fuzz";
    static char* argv[] = {nom, nullptr};
    static QCoreApplication app(argc, argv);
}

[[noreturn]] inline void echec(const char* propriete, const char* fichier, int ligne)
{
    std::fprintf(stderr, "Propriété fausse : %s (%s:%d)\n", propriete, fichier, ligne);
    std::abort();
}

} // namespace Cible

#define EXIGER(condition)                                                                                              \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            Cible::echec(#condition, __FILE__, __LINE__);                                                              \
    } while (false)
