#pragma once
// The four tables: names, order and widths of their columns, and the SQL that
// creates them. Types are abstract here; SqlDialect spells them for an engine.

#include <QString>
#include <QStringList>

#include <span>

namespace zeltran {

class SqlDialect;

namespace schema {

enum class ColumnType {
    Text,     // character column of Width characters
    Memo,     // text of any length, may hold line breaks
    Date,     // a calendar date
    Real,     // a floating value
    Integer,  // a whole number
    SmallInt, // a 16-bit whole number
    RowKey,   // integer key given by the store in append order
};

struct Column {
    const char* Name;
    ColumnType Type;
    int Width = 0;           // Text only
    bool PrimaryKey = false; // a whole-number key given by the program
    bool NotNull = false;    // Text columns that never hold NULL (empty instead)
};

struct Table {
    const char* Name;
    std::span<const Column> Columns;
};

// Column widths the program cuts texts to before writing.
inline constexpr int LastNameWidth = 20;
inline constexpr int FirstNameWidth = 10;
inline constexpr int PhoneWidth = 14;
inline constexpr int RefPhysicWidth = 20;
inline constexpr int TimeWidth = 8;
inline constexpr int DurationTextWidth = 5;
inline constexpr int LetterWidth = 1;
inline constexpr int TrialTextWidth = 5; // SHOWNIMAGE and ANSWER

extern const Table Names;    // NAMES
extern const Table Personal; // personal
extern const Table Tests;    // TESTS
extern const Table Trials;   // TRIALS (its key column TRIAL_ID comes last)

inline constexpr const char* TrialKey = "TRIAL_ID";
inline constexpr const char* LastFirstIndex = "LAST_FIRST";

// The table name as it appears in statements: "NAMES".
QString Quoted(const Table& table);
// The comma-separated column names in table order, without the row key.
QString ColumnList(const Table& table);
// "?, ?, ..." for those columns.
QString Placeholders(const Table& table);
// INSERT INTO "T" (columns) VALUES (?, ...), the values bound in column order.
QString InsertStatement(const Table& table);

// CREATE TABLE and CREATE INDEX statements of the whole data base.
QStringList CreateStatements(const SqlDialect& dialect);

} // namespace schema
} // namespace zeltran
