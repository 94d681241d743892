#pragma once
// The single-instance marker: the file Instance-Loaded in the working folder,
// held with an exclusive lock for the life of the process. A file left by a
// process that died is not locked by anybody, so it never blocks a start.

#include <QString>

namespace zeltran {

class InstanceLock {
public:
    explicit InstanceLock(QString folder);
    ~InstanceLock(); // releases the marker
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this is the only running instance (the marker is now ours).
    bool CheckUniqueInstance();
    // Unlocks and deletes the marker; failures are ignored.
    void ReleaseInstanceMarker();

    bool held() const { return m_fd >= 0; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace zeltran
