#pragma once
// Where the working folder is when none is named: the user's own data folder,
// filled from the files the program ships with on the first start.

#include "Status.h"

#include <QString>
#include <QStringList>

namespace zeltran {

// The folder of the shipped working-folder files: <prefix>/share/zeltran
// beside the program's <prefix>/bin, so that an installed tree works from any
// prefix; a program run from its build folder falls back to the source tree's
// data/. Empty when neither holds a Session.ini.
QString ShippedDataDir(const QString& programDir);

// $XDG_DATA_HOME/zeltran, i.e. ~/.local/share/zeltran by default.
QString DefaultWorkFolder();

struct WorkFolderSetup {
    bool created = false; // the folder had no Session.ini and was filled now
    QStringList added;    // shipped files copied in (relative paths)
};

// Makes sure DIR holds every shipped file: a missing folder is created, and
// shipped files it lacks are copied in. A file that is there is never
// overwritten, so an examiner's settings and data bases stay as they are.
Status PrepareWorkFolder(const QString& dir, const QString& shippedDir,
                         WorkFolderSetup* setup = nullptr);

} // namespace zeltran
