#pragma once

// A journal of a set of files as a program folder restored from a backup, or edited by hand, may hold: one line
// naming a file as a new file of the set, known by that file's own size and bytes, so that nothing but the
// program's own rules keeps the file.

#include "OperationsDisque.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace JournalForge {

// The journal's bytes; the target is written as given (another spelling of the file's path included).
inline QByteArray nommant(const QByteArray& commeEcrit, const QByteArray& fichier)
{
    const auto identite = OperationsDisque::identite(fichier);
    if (!identite)
        return {};
    const QByteArray dossier = commeEcrit.left(commeEcrit.lastIndexOf('/') + 1);
    const QByteArray nom = commeEcrit.mid(commeEcrit.lastIndexOf('/') + 1);
    return "Vantor lot 3\nF 0 " + commeEcrit.toPercentEncoding() + ' ' +
           (dossier + '.' + nom + "~abcdefgh.anc").toPercentEncoding() + ' ' +
           (dossier + '.' + nom + "~ijklmnop").toPercentEncoding() + " - " + identite->texte() + '\n';
}

inline QByteArray nommant(const QString& commeEcrit, const QString& fichier)
{
    return nommant(QFile::encodeName(commeEcrit), QFile::encodeName(fichier));
}

} // namespace JournalForge
