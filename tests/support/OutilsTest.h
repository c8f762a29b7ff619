#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

// Small file helpers shared by the tests.
namespace OutilsTest {

// The whole file, or empty bytes when it cannot be read.
inline QByteArray lireOctets(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with the bytes; false when it cannot be written.
[[nodiscard]] inline bool ecrireOctets(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// The file under a new inode number, with its bytes and its times, as a disk mounted again gives it (FAT, a share
// without the server's inode numbers); false when it cannot be.
[[nodiscard]] inline bool copierAilleurs(const QString& chemin)
{
    struct stat st = {};
    const QByteArray c = QFile::encodeName(chemin);
    const QByteArray copie = c + ".copie";
    if (::lstat(c.constData(), &st) != 0 || !ecrireOctets(QFile::decodeName(copie), lireOctets(chemin)))
        return false;
    const struct timespec temps[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, copie.constData(), temps, 0) == 0 && ::rename(copie.constData(), c.constData()) == 0;
}

// A symbolic link made for a test and taken away with it, by its bytes: a name that is no text is one the temporary
// folder cannot take away itself.
class Lien
{
public:
    Lien(const QByteArray& vers, QByteArray nom)
        : m_nom(std::move(nom)), m_fait(::symlink(vers.constData(), m_nom.constData()) == 0)
    {
    }
    ~Lien()
    {
        if (m_fait)
            ::unlink(m_nom.constData());
    }
    Lien(const Lien&) = delete;
    Lien& operator=(const Lien&) = delete;
    [[nodiscard]] bool fait() const { return m_fait; }

private:
    QByteArray m_nom;
    bool m_fait;
};

} // namespace OutilsTest
