#include "InstanceLock.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltran {

InstanceLock::InstanceLock(QString folder)
    : m_path(QDir(folder).filePath(QStringLiteral("Instance-Loaded"))) {}

InstanceLock::~InstanceLock() { ReleaseInstanceMarker(); }

bool InstanceLock::CheckUniqueInstance() {
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false; // another instance holds it
        }
        // The holder may have deleted the file between our open and lock:
        // then we locked a file nobody can see, so try again on the new one.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            if (::ftruncate(fd, 0) != 0) {
                // An empty marker is a courtesy; the lock is what counts.
            }
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void InstanceLock::ReleaseInstanceMarker() {
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace zeltran
