#pragma once
// Stored trials as CSV for analysis in R, pandas or a spreadsheet: one row a
// trial, tests by number, trials in the order they were recorded. RFC 4180
// (a header row, fields quoted where needed, CRLF line ends), UTF-8, a point
// for decimals whatever the desktop's language, ISO 8601 dates and times.
//
// Rows are written test by test as they are read, so that the trials of a
// whole data base never sit in memory at once.

#include "Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QIODevice;

namespace zeltran {

class DataBase;

// The header row's names, in column order.
extern const QStringList TrialsCsvColumns;

// A field as RFC 4180 wants it: quoted (inner quotes doubled) when it holds a
// comma, a quote, a line break or surrounding blanks; otherwise as it is.
QString CsvField(const QString& text);

// Numbers as the shortest text that reads back to the same value, with a
// point: a float keeps the precision it was recorded with.
QString CsvNumber(float value);
QString CsvNumber(double value);

struct TrialsCsvOptions {
    // All stored tests whose subject exists; otherwise the tests listed.
    bool All = false;
    QList<int32_t> Tests;
    // The subject column carries this label instead of the patient ID and
    // both name columns stay empty.
    bool HideName = false;
    QString Label;
    // Called after each test written with the number written so far and the
    // number to write (0 while unknown).
    std::function<void(qint64 done, qint64 total)> Progress;
};

// Checks the listed tests (each must exist, with its subject, and hold
// trials) before a byte is written, then writes the header and the rows.
// Fails with the message to show: a missing test, a test without trials, a
// data base that cannot be read, or the output refusing bytes.
Status WriteTrialsCsv(DataBase& db, const TrialsCsvOptions& options, QIODevice& out);

// Writes the CSV to path through a temporary file renamed into place: a
// failure leaves no file, and an older file of that name untouched.
Status SaveTrialsCsv(DataBase& db, const TrialsCsvOptions& options, const QString& path);

// The message for a test number that has no stored test.
QString NoSuchTestText(int32_t testNum);
// The message for a stored test that holds no trials.
QString NoTrialsText(int32_t testNum);

} // namespace zeltran
