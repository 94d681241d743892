#pragma once
// The data base commands of zeltran-cli: list, export, import, table and
// consistency. They work without windows and ask no question: the
// examiner's answers are options, and every failure prints the program's
// message on standard error and ends with a non-zero exit code.

#include <QString>
#include <QStringList>

namespace zeltran {

// True for the names of the commands below.
bool IsStoreCommand(const QString& name);
// Runs one command; args[0] is its name. Returns the exit code.
int RunStoreCommand(const QStringList& args);
// The working folder was made from the shipped files by this run: its default
// data base is created without a question.
void SetNewWorkFolder(bool isNew);
// Their part of the usage text.
QString StoreCommandsUsage();

} // namespace zeltran
