/*
 * Describes the four tables as constant column arrays and builds every statement that names their
 * columns from those arrays, so a column is added or reordered in one place. Each Table holds a
 * span over its array, and the helpers below walk it in declaration order. Columns of type RowKey
 * are left out of ColumnList and Placeholders, so an INSERT never binds the key and the engine
 * fills it. Only CreateStatements needs a SqlDialect: it asks it for each type name and for the
 * whole key definition.
 */
#include "Schema.h"

#include "SqlDialect.h"

namespace zeltran::schema {

namespace {
using T = ColumnType;

// Fields in order: name, type, width, PrimaryKey, NotNull; the two name columns are NotNull and so
// are created with an empty-string default.
const Column NamesColumns[] = {
    {"LAST_NAME", T::Text, LastNameWidth, false, true},
    {"FIRST_NAME", T::Text, FirstNameWidth, false, true},
    {"PERS_INDEX", T::Integer, 0, true},
};

const Column PersonalColumns[] = {
    {"PERS_INDEX", T::Integer, 0, true},
    {"BIRTH_DATE", T::Date},
    {"ADDRESS", T::Memo},
    {"PHONE_NUM", T::Text, PhoneWidth},
    {"REF_PHYSIC", T::Text, RefPhysicWidth},
    {"DIAGNOSIS", T::Memo},
    {"COMMENTS", T::Memo},
    {"PREV_TESTS", T::Memo},
};

const Column TestsColumns[] = {
    {"TEST_NUM", T::Integer, 0, true},
    {"PERS_INDEX", T::Integer},
    {"EYE", T::Text, LetterWidth},
    {"DILATED", T::Text, LetterWidth},
    {"OPT_CORREC", T::Real},
    {"DATE", T::Date},
    {"TIME", T::Text, TimeWidth},
    {"GTESTDURAT", T::Text, DurationTextWidth},
    {"SIZE_ADJUS", T::Real},
    {"CONTRAST", T::Real},
    {"DURATION", T::Real},
    {"STIMULTYPE", T::Text, LetterWidth},
    {"FOREGR", T::SmallInt},
    {"BACKGR", T::SmallInt},
    {"DISTANCE", T::Real},
    {"FIELD_SIZE", T::Real},
    {"WHEEL_SIZE", T::Real},
    {"PARAFOVEAL", T::Text, LetterWidth},
    {"CONST_SIZE", T::Text, LetterWidth},
};

// TrialKey must stay the one RowKey column: InsertStatement(Trials) then lists and binds only the
// eight columns before it.
const Column TrialsColumns[] = {
    {"TEST_NUM", T::Integer},
    {"PHASE", T::Integer},
    {"ECCENTRIC", T::Real},
    {"DIRECTION", T::Real},
    {"LET_SIZE", T::Real},
    {"SCORE", T::Integer},
    {"SHOWNIMAGE", T::Text, TrialTextWidth},
    {"ANSWER", T::Text, TrialTextWidth},
    {TrialKey, T::RowKey},
};

// A RowKey column takes its whole definition from the dialect, with nothing appended; any other
// column is, for example, LAST_NAME with width 20 and NotNull becoming "LAST_NAME VARCHAR(20)
// DEFAULT '' NOT NULL" under the SQLite dialect.
QString columnDefinition(const Column& c, const SqlDialect& dialect) {
    if (c.Type == T::RowKey)
        return dialect.rowKeyDefinition(QString::fromLatin1(c.Name));
    QString def =
        QString::fromLatin1(c.Name) + QLatin1Char(' ') + dialect.typeName(c.Type, c.Width);
    if (c.PrimaryKey)
        def += QStringLiteral(" PRIMARY KEY");
    if (c.NotNull)
        def += QStringLiteral(" DEFAULT '' NOT NULL");
    return def;
}

QString createTable(const Table& t, const SqlDialect& dialect) {
    QStringList defs;
    for (const Column& c : t.Columns)
        defs << columnDefinition(c, dialect);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Quoted(t), defs.join(QStringLiteral(", ")));
}
} // namespace

const Table Names{"NAMES", NamesColumns};
const Table Personal{"personal", PersonalColumns};
const Table Tests{"TESTS", TestsColumns};
const Table Trials{"TRIALS", TrialsColumns};

QString Quoted(const Table& table) {
    return QLatin1Char('"') + QString::fromLatin1(table.Name) + QLatin1Char('"');
}

// Skips RowKey columns exactly as Placeholders does, so the column count and the "?" count always
// agree.
QString ColumnList(const Table& table) {
    QStringList names;
    for (const Column& c : table.Columns)
        if (c.Type != T::RowKey)
            names << QString::fromLatin1(c.Name);
    return names.join(QStringLiteral(", "));
}

QString Placeholders(const Table& table) {
    QStringList marks;
    for (const Column& c : table.Columns)
        if (c.Type != T::RowKey)
            marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// For Trials this gives INSERT INTO "TRIALS" (TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE,
// SCORE, SHOWNIMAGE, ANSWER) VALUES with eight "?" marks.
QString InsertStatement(const Table& table) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(Quoted(table), ColumnList(table), Placeholders(table));
}

// The tables are created before the indexes, because each CREATE INDEX names a table that must
// already exist.
QStringList CreateStatements(const SqlDialect& dialect) {
    return {
        createTable(Names, dialect),
        createTable(Personal, dialect),
        createTable(Tests, dialect),
        createTable(Trials, dialect),
        // Names are listed and searched by last name, then first name.
        QStringLiteral("CREATE INDEX %1 ON %2 (LAST_NAME, FIRST_NAME)")
            .arg(QString::fromLatin1(LastFirstIndex), Quoted(Names)),
        // A test's trials are read, deleted and checked by its number.
        QStringLiteral("CREATE INDEX TRIALS_TEST_NUM ON %1 (TEST_NUM)").arg(Quoted(Trials)),
        // A subject's tests are deleted and checked by its number.
        QStringLiteral("CREATE INDEX TESTS_PERS_INDEX ON %1 (PERS_INDEX)").arg(Quoted(Tests)),
    };
}

} // namespace zeltran::schema
