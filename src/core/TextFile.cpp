/*
 * Provides the file and text helpers the ini readers use: reading a whole file, and splitting its
 * Latin-1 bytes into lines with CR LF or LF endings. Lines are split into tokens separated by
 * blanks or tabs. Numbers are parsed strictly and report failure instead of a default. A file is
 * replaced only once its complete new contents are written.
 */
#include "TextFile.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace zeltran {

std::optional<QByteArray> ReadWholeFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // A read error after opening counts as failure, so a partly read file is never parsed.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QStringList SplitLines(const QByteArray& bytes) {
    QStringList lines;
    // Empty input yields no lines rather than one empty line.
    if (bytes.isEmpty())
        return lines;
    const QString text = QString::fromLatin1(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
        // A final newline ends the loop without an empty last line: "a\r\nb\n" gives "a" and "b",
        // while "a\n\nb" keeps the blank middle line.
        start = end + 1;
    }
    return lines;
}

QStringList Tokens(const QString& line) {
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        // Runs of spaces and tabs count as one separator; leading and trailing blanks yield no
        // token.
        while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        const qsizetype start = i;
        while (i < n && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t'))
            ++i;
        if (i > start)
            out.append(line.mid(start, i - start));
    }
    return out;
}

std::optional<double> ParseReal(const QString& token) {
    // Digits, one point, an optional sign and exponent: nothing else, so that
    // "inf", "nan", hex and commas are refused.
    static const QString allowed = QStringLiteral("0123456789+-.eE");
    if (token.isEmpty())
        return std::nullopt;
    for (QChar c : token)
        if (!allowed.contains(c))
            return std::nullopt;
    bool ok = false;
    const double v = token.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> ParseInteger(const QString& token) {
    bool ok = false;
    // Base 10 only, and values beyond the range of long long are refused.
    const long long v = token.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QList<double>> LeadingReals(const QString& line, int count) {
    const QStringList toks = Tokens(line);
    // Only the first count tokens must be numbers; later ones, such as the trailing comment of a
    // Session.ini line, are ignored.
    if (toks.size() < count)
        return std::nullopt;
    QList<double> out;
    for (int i = 0; i < count; ++i) {
        const auto v = ParseReal(toks[i]);
        if (!v)
            return std::nullopt;
        out.append(*v);
    }
    return out;
}

std::optional<QList<long long>> LeadingIntegers(const QString& line, int count) {
    const QStringList toks = Tokens(line);
    if (toks.size() < count)
        return std::nullopt;
    QList<long long> out;
    for (int i = 0; i < count; ++i) {
        const auto v = ParseInteger(toks[i]);
        if (!v)
            return std::nullopt;
        out.append(*v);
    }
    return out;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, leaving the old file untouched; only commit puts the new one in its
    // place.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace zeltran
