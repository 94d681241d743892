#pragma once
// Plain-text helpers shared by the settings, grid and exchange readers:
// lines split on LF or CR LF, blank-separated tokens, numbers with a point
// as the only decimal separator.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zeltran {

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path);

// Splits text into lines; a final line break does not start another line.
QStringList SplitLines(const QByteArray& bytes);

// Blank-separated tokens of a line (blanks are spaces and tabs).
QStringList Tokens(const QString& line);

// Strict number conversions: the whole token must be the number.
std::optional<double> ParseReal(const QString& token);  // finite only
std::optional<long long> ParseInteger(const QString& token);

// Reads count numbers from the start of a line; the rest of the line is
// ignored. nullopt when the line holds fewer or a token is malformed.
std::optional<QList<double>> LeadingReals(const QString& line, int count);
std::optional<QList<long long>> LeadingIntegers(const QString& line, int count);

// Writes bytes to path atomically: a new file renamed over the old one.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace zeltran
