#pragma once
// What every data base command of zeltran-cli shares: its diagnostics, its
// option parser and the working folder's session with its data base open.

#include "DataBase.h"
#include "Session.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace zeltran::cli {

// "zeltran-cli: TEXT" on standard error.
void printError(const QString& text);
// A usage error: the message and where to find help; returns exit code 2.
int usageError(const QString& message);

// The options of one command: "--name value" pairs, flags, and positional
// arguments; repeated options keep every value.
struct Options {
    QMap<QString, QStringList> values;
    QStringList flags;
    QStringList positional;

    bool has(const char* name) const { return values.contains(QLatin1String(name)); }
    QString value(const char* name) const {
        const QStringList v = values.value(QLatin1String(name));
        return v.isEmpty() ? QString() : v.last();
    }
    QStringList all(const char* name) const { return values.value(QLatin1String(name)); }
    bool flag(const char* name) const { return flags.contains(QLatin1String(name)); }
};

// Parses args (args[0] is the command) against the options with a value and
// the flags a command takes; an error text when something is unknown, lacks
// its value, or more than maxPositional plain arguments are given.
std::optional<QString> parseOptions(const QStringList& args, const QStringList& withValue,
                                    const QStringList& flags, int maxPositional, Options& out);

// A whole number from 1 to 2^31 - 1.
std::optional<int32_t> positiveNumber(const QString& text);

// The test numbers of the --test options, ascending and each once; with
// commaLists a value may list several, separated by commas. nullopt when one
// is no positiveNumber.
std::optional<QList<int32_t>> testNumbers(const QStringList& values, bool commaLists);

// Whether the working folder was set up from the shipped files just now
// (then its default data base is made without being asked for).
void setNewWorkFolder(bool isNew);

// The session of the working folder (--workdir) with its data base open.
// A missing data base file is never made here (create-db makes it), except
// in a working folder set up right now. Failures are printed with their
// reason.
class Store {
public:
    bool open(const Options& o);
    Session s;
    std::unique_ptr<DataBase> db;
};

} // namespace zeltran::cli
