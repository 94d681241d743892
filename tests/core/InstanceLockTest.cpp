// The single-instance marker.
#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zeltran;

// The second lock is refused while the first holds the marker and succeeds once the first releases
// it; no marker file remains after both locks are destroyed.
TEST(InstanceLock, OneHolderAtATimeAndNothingLeftBehind) {
    QTemporaryDir dir;
    {
        InstanceLock first(dir.path());
        ASSERT_TRUE(first.CheckUniqueInstance());
        EXPECT_TRUE(QFile::exists(first.path()));
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.CheckUniqueInstance());
        EXPECT_TRUE(QFile::exists(first.path())) << "a refused start leaves the marker alone";
        first.ReleaseInstanceMarker();
        EXPECT_FALSE(QFile::exists(first.path()));
        EXPECT_TRUE(second.CheckUniqueInstance()) << "free again once released";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("Instance-Loaded")));
}

// A marker file with no live holder behind it must not refuse a start, so the file's mere presence
// is not what counts.
TEST(InstanceLock, StaleMarkerNeverBlocks) {
    QTemporaryDir dir;
    QFile stale(dir.filePath("Instance-Loaded"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by a crash");
    stale.close();
    InstanceLock lock(dir.path());
    EXPECT_TRUE(lock.CheckUniqueInstance());
}
