// The working folder used without --workdir: made from the shipped files on
// the first start, completed later, never overwritten.
#include "TestUtil.h"
#include "WorkFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zeltran;
using zeltran::test::readFile;
using zeltran::test::writeFile;

namespace {

// SetUp builds an installed data tree under prefix/share/zeltran inside a temporary folder. The
// work folder path is only named here; it is not created, so the first call to PrepareWorkFolder
// sees a new folder.
class UserWorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        shipped = tmp.filePath(QStringLiteral("prefix/share/zeltran"));
        writeFile(shipped, QStringLiteral("Session.ini"), "shipped session\r\n");
        writeFile(shipped, QStringLiteral("Aliases.ini"), "Vision=Vision.sqlite\r\n");
        writeFile(shipped, QStringLiteral("Help/General.hlp"), "help\r\n");
        // Session.ini is made read-only so the test can check that the copy gains write
        // permission.
        QFile::setPermissions(shipped + QStringLiteral("/Session.ini"),
                              QFile::ReadOwner | QFile::ReadOther);
        work = tmp.filePath(QStringLiteral("home/.local/share/zeltran"));
    }
    QTemporaryDir tmp;
    QString shipped;
    QString work;
};

TEST_F(UserWorkFolder, FirstStartMakesTheFolderFromTheShippedFiles) {
    WorkFolderSetup setup;
    ASSERT_TRUE(PrepareWorkFolder(work, shipped, &setup));
    EXPECT_TRUE(setup.created);
    // The added list holds paths relative to the folder, subfolders included, in sorted order.
    EXPECT_EQ(setup.added, (QStringList{"Aliases.ini", "Help/General.hlp", "Session.ini"}));
    EXPECT_EQ(readFile(work + "/Help/General.hlp"), "help\r\n");
    // A read-only installed file becomes the examiner's own, writable copy.
    EXPECT_TRUE(QFile::permissions(work + "/Session.ini") & QFile::WriteOwner);
}

// The examiner's edited Session.ini and the new data file must survive. Only the deleted shipped
// help file is copied again.
TEST_F(UserWorkFolder, LaterStartsAddMissingFilesAndKeepTheExaminers) {
    ASSERT_TRUE(PrepareWorkFolder(work, shipped));
    writeFile(work, QStringLiteral("Session.ini"), "calibrated\r\n");
    writeFile(work, QStringLiteral("Vision.sqlite"), "data");
    QFile::remove(work + "/Help/General.hlp");

    WorkFolderSetup setup;
    ASSERT_TRUE(PrepareWorkFolder(work, shipped, &setup));
    EXPECT_FALSE(setup.created);
    EXPECT_EQ(setup.added, QStringList{"Help/General.hlp"});
    EXPECT_EQ(readFile(work + "/Session.ini"), "calibrated\r\n");
    EXPECT_EQ(readFile(work + "/Vision.sqlite"), "data");
}

// An empty shipped path fails while the work folder does not exist. Once the folder exists, the
// same call succeeds.
TEST_F(UserWorkFolder, MissingShippedFilesAreAnErrorOnlyForANewFolder) {
    EXPECT_FALSE(PrepareWorkFolder(work, QString()));
    ASSERT_TRUE(PrepareWorkFolder(work, shipped));
    EXPECT_TRUE(PrepareWorkFolder(work, QString()));
}

TEST_F(UserWorkFolder, ShippedFilesAreFoundBesideTheProgramsBin) {
    // From a program folder prefix/bin, the shipped files are looked for in the sibling
    // prefix/share/zeltran.
    EXPECT_EQ(ShippedDataDir(tmp.filePath(QStringLiteral("prefix/bin"))), QDir::cleanPath(shipped));
}

TEST(UserWorkFolderPlace, FollowsXdgDataHome) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/examiner/data");
    EXPECT_EQ(DefaultWorkFolder(), QStringLiteral("/srv/examiner/data/zeltran"));
    // The variable is restored for the tests that follow. isNull tells an unset variable apart
    // from an empty one.
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

} // namespace
