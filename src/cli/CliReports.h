#pragma once
// zeltran-cli's outputs for research and for the clinic: csv (the trials of
// stored tests) and report (the one-page PDF report of a test).

#include <QString>
#include <QStringList>

namespace zeltran {

// True for "csv" and "report".
bool IsReportCommand(const QString& name);
// Runs one of them; args[0] is its name. Returns the exit code.
int RunReportCommand(const QStringList& args);
// Their part of the usage text.
QString ReportCommandsUsage();

} // namespace zeltran
