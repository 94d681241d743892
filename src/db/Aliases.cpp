/*
 * Finds the location registered for an alias in the working folder's Aliases.ini. DecodeAliasLines
 * turns the raw bytes into text lines. ResolveAlias reads the file, skips blank, comment and
 * malformed lines, and returns the entry of the first line whose name matches.
 */
#include "Aliases.h"

#include "SqlDialect.h"
#include "TextFile.h"

#include <QDir>
#include <QStringDecoder>

namespace zeltran {

QStringList DecodeAliasLines(const QByteArray& bytes) {
    QStringList lines;
    // A trailing LF leaves an empty last line, which ResolveAlias skips as blank.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Each line as UTF-8; a line that is not (an older editor's
        // Latin-1) as Latin-1.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(line);
        // The decoder is made per line, so a Latin-1 line changes only itself, and a file may mix
        // both encodings.
        if (utf8.hasError())
            text = QString::fromLatin1(line);
        if (lines.isEmpty() && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        lines << text;
    }
    return lines;
}

std::optional<AliasEntry> ResolveAlias(const QString& workDir, const QString& alias) {
    const QString wanted = alias.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const QDir dir(workDir.isEmpty() ? QDir::currentPath() : workDir);
    const auto bytes = ReadWholeFile(dir.filePath(QString::fromLatin1(AliasesFileName)));
    if (!bytes)
        return std::nullopt;
    for (const QString& raw : DecodeAliasLines(*bytes)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' and lines starting with it, since they name nothing.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        if (name.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const QString location = line.mid(eq + 1).trimmed();
        // The first matching line decides: an empty location there gives nullopt without looking
        // at later lines.
        if (location.isEmpty())
            return std::nullopt;
        // A server location is not a path: it stays as written.
        if (SqlDialect::isServerLocation(location))
            return AliasEntry{name, location, location};
        return AliasEntry{name, location, QDir::cleanPath(dir.absoluteFilePath(location))};
    }
    return std::nullopt;
}

} // namespace zeltran
