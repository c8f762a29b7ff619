#pragma once

// A disk with no room left: a small file system in memory mounted on a folder, then filled to its last page, for
// the tests of what the program says when the disk is full. Mounting needs the system administrator's rights:
// where the test has them not, disponible() is false and the case is skipped. The file system goes with the
// fixture.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class DisquePlein
{
public:
    // Mounts a file system of that size on the folder, made when missing.
    explicit DisquePlein(const QString& dossier, int kilooctets = 256) : m_dossier(QFile::encodeName(dossier))
    {
        QDir().mkpath(dossier);
        const QByteArray options = "size=" + QByteArray::number(kilooctets) + "k,mode=0700";
        m_monte = ::geteuid() == 0 &&
                  ::mount("tmpfs", m_dossier.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~DisquePlein()
    {
        if (m_monte)
            ::umount2(m_dossier.constData(), MNT_DETACH);
    }
    DisquePlein(const DisquePlein&) = delete;
    DisquePlein& operator=(const DisquePlein&) = delete;

    [[nodiscard]] bool disponible() const { return m_monte; }

    // Takes what room is left with one file; true once the system refuses a byte more for want of room.
    [[nodiscard]] bool remplir() const
    {
        const int fd = ::open((m_dossier + "/remplissage").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray bloc(4096, '\0');
        ssize_t n = 0;
        do
            n = ::write(fd, bloc.constData(), static_cast<size_t>(bloc.size()));
        while (n > 0);
        const bool plein = n < 0 && errno == ENOSPC;
        ::close(fd);
        return plein;
    }

private:
    QByteArray m_dossier;
    bool m_monte = false;
};
