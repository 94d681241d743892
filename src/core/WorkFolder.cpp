/*
 * Locates the shipped data folder and the default working folder, and copies into a working folder
 * whatever shipped files it lacks. A folder counts as set up when it holds a Session.ini file.
 * ShippedDataDir uses that test to pick its source, and PrepareWorkFolder uses it to decide
 * whether the folder is new before copying the shipped tree file by file.
 */
#include "WorkFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zeltran {

namespace {

bool holdsSession(const QString& dir) {
    return !dir.isEmpty() && QFileInfo(QDir(dir).filePath(QStringLiteral("Session.ini"))).isFile();
}

} // namespace

QString ShippedDataDir(const QString& programDir) {
    // cleanPath folds the "..", so a program in /opt/x/bin looks in /opt/x/share/zeltran.
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/zeltran"));
    if (holdsSession(installed))
        return installed;
#ifdef ZELTRAN_SOURCE_DATA_DIR
    if (holdsSession(QStringLiteral(ZELTRAN_SOURCE_DATA_DIR)))
        return QStringLiteral(ZELTRAN_SOURCE_DATA_DIR);
#endif
    return {};
}

QString DefaultWorkFolder() {
    // GenericDataLocation is $XDG_DATA_HOME, or ~/.local/share without it.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("zeltran"));
}

Status PrepareWorkFolder(const QString& dir, const QString& shippedDir, WorkFolderSetup* setup) {
    WorkFolderSetup result;
    // This is measured before mkpath, so an existing folder without Session.ini also counts as
    // created.
    result.created = !holdsSession(dir);
    if (!QDir().mkpath(dir))
        return Status::failure(QStringLiteral("Cannot create the working folder ") + dir);
    // Without shipped files, only a folder that already holds a session can be used as it is.
    if (shippedDir.isEmpty()) {
        if (result.created)
            return Status::failure(
                QStringLiteral(
                    "The program's own files are missing: cannot prepare the working folder ") +
                dir);
        if (setup)
            *setup = result;
        return {};
    }
    const QDir from(shippedDir);
    const QDir to(dir);
    // Hidden adds dot-files. Folders are not listed themselves; they are created below as their
    // files need them.
    QDirIterator it(shippedDir, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        const QString target = to.filePath(relative);
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return Status::failure(QStringLiteral("Cannot create the folder ") +
                                   QFileInfo(target).absolutePath());
        // A failure here leaves the earlier copies in place and setup unwritten.
        if (!QFile::copy(source, target))
            return Status::failure(QStringLiteral("Cannot copy ") + source +
                                   QStringLiteral(" to ") + target);
        // Installed files are read-only for the user; the copies are theirs.
        QFile::setPermissions(target,
                              QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        result.added << relative;
    }
    // Sorted because the iteration order depends on the file system.
    result.added.sort();
    if (setup)
        *setup = result;
    return {};
}

} // namespace zeltran
