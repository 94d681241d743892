#pragma once
// Moving a data base: every subject, personal row, test and trial copied
// with the same numbers into an empty data base (another file, or a clinic's
// server), in one transaction, checked before it is committed.

#include "Status.h"

#include <QString>

#include <functional>

namespace zeltran {

class DataBase;

// Counts of the four tables.
struct TableCounts {
    qint64 Names = 0;
    qint64 Personal = 0;
    qint64 Tests = 0;
    qint64 Trials = 0;
    friend bool operator==(const TableCounts&, const TableCounts&) = default;
};

// Copies from into to, both open. to must hold no rows. Trials keep their
// order of appending. Before the commit the copy's counts per table and its
// consistency report must equal the source's; otherwise nothing is kept.
// progress, when given, is called now and then with a line such as
// "TRIALS 120000/4000000".
Status CopyDataBase(DataBase& from, DataBase& to,
                    const std::function<void(const QString&)>& progress = {});

} // namespace zeltran
