#pragma once
// The alias registry: Aliases.ini in the working folder, one NAME=LOCATION a
// line. A location is an SQLite file, relative to the working folder or
// absolute, or a server data base "postgresql://..." (SqlDialect). Blank lines and lines starting
// with ';' or '#' are skipped; names are matched without regard to case, as the examiner types
// them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zeltran {

inline constexpr const char* AliasesFileName = "Aliases.ini";

struct AliasEntry {
    QString Name;     // as listed
    QString Location; // as listed
    QString Path;     // a file location made absolute against the working folder;
                      // a server location as listed
};

// The lines of Aliases.ini: UTF-8, and Latin-1 for a line whose bytes are
// not UTF-8; line ends CR LF or LF; a byte-order mark is dropped.
QStringList DecodeAliasLines(const QByteArray& bytes);

// The entry of alias in workDir/Aliases.ini; nullopt when the file is missing
// or does not list it (an empty alias is never listed).
std::optional<AliasEntry> ResolveAlias(const QString& workDir, const QString& alias);

} // namespace zeltran
