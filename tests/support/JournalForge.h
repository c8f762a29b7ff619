#pragma once

// A journal of a set of files as a program folder restored from a backup, or edited by hand, may hold: one line
// naming a file as a new file of the set, known by that file's own inode, size and time, so that nothing but the
// program's own rules keeps the file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace JournalForge {

// The journal's bytes; the target is written as given (another spelling of the file's path included).
inline QByteArray nommant(const QString& commeEcrit, const QString& fichier)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(fichier).constData(), &st) != 0)
        return {};
    const QByteArray cible = QFile::encodeName(commeEcrit);
    const QByteArray dossier = cible.left(cible.lastIndexOf('/') + 1);
    const QByteArray nom = cible.mid(cible.lastIndexOf('/') + 1);
    return "Vantor lot 2\nF 0 " + cible.toPercentEncoding() + ' ' +
           (dossier + '.' + nom + "~abcdefgh.anc").toPercentEncoding() + ' ' +
           (dossier + '.' + nom + "~ijklmnop").toPercentEncoding() + " - " + QByteArray::number(quint64(st.st_ino)) +
           ':' + QByteArray::number(qint64(st.st_size)) + ':' +
           QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + '\n';
}

} // namespace JournalForge
