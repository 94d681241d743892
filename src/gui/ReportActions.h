#pragma once
// The windows' part of the clinic's and the researcher's outputs: "Save
// Report as PDF..." of the view window and the results map, and "Export
// CSV..." of the retrieve window. Each asks for a file, writes it whole
// (or leaves nothing) and shows the program's message when it cannot.

#include "TestReport.h"

#include <QList>

#include <cstdint>

class QWidget;

namespace zeltran {

class DataBase;
class Session;
struct Forms;

// The report's details as the windows show them: the front panel's subject
// grid and the parameters window's grid, with the test's viewing distance
// and wheel.
ReportContent ReportContentFromWindows(const Session& s, const Forms& forms);

// Asks for a PDF file and writes the report of the test in memory on the
// locale's paper. False when cancelled or not written.
bool SaveReportAsPdf(QWidget* parent, Session& s, const Forms& forms);

// Asks for a CSV file and writes the trials of the tests into it. False
// when cancelled, when there is no test, or when not written.
bool ExportTrialsCsv(QWidget* parent, DataBase* db, const QList<int32_t>& tests);

} // namespace zeltran
