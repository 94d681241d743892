/*
 * Loads a help file into text plus a line count. RTF is reduced to plain text by a small scanner,
 * and other bytes are decoded and tested for HTML. The count comes from the document's blocks for
 * HTML or from newlines otherwise.
 */
#include "HelpText.h"

#include "TextFile.h"

#include <QDir>
#include <QStringDecoder>
#include <QTextDocument>

#include <cctype>

#include <vector>

namespace zeltran {

namespace {

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Latin-1 maps every byte, so decoding never fails as a whole. A leading byte-order mark is
    // dropped whichever decoding was used.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

int countLines(const QString& text) {
    if (text.isEmpty())
        return 0;
    // "a\nb" counts 2 lines and "a\nb\n" also counts 2: a last line without a newline still
    // counts.
    int lines = int(text.count(QLatin1Char('\n')));
    if (!text.endsWith(QLatin1Char('\n')))
        ++lines;
    return lines;
}

bool isRtf(const QByteArray& bytes) {
    return bytes.trimmed().startsWith("{\\rtf");
}

} // namespace

QString HelpFilePath(const QString& folder, const QString& fileName) {
    QString name = fileName;
    // Backslashes become slashes, so names written with either separator resolve the same. An
    // absolute name, or an empty folder, returns the name as it is.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(folder).filePath(name);
}

Status LoadHelpText(const QString& path, HelpText& out) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return Status::failure(
            QStringLiteral("Cannot open the help file %1").arg(QDir::toNativeSeparators(path)));
    HelpText h;
    if (isRtf(*bytes)) {
        h.text = RtfToPlainText(*bytes);
    } else {
        h.text = decode(*bytes);
        h.text.remove(QLatin1Char('\r'));
        h.html = Qt::mightBeRichText(h.text);
    }
    if (h.html) {
        QTextDocument doc;
        doc.setHtml(h.text);
        // HTML is counted by the blocks of the parsed document, not by raw newlines, which the
        // markup does not follow.
        h.lineCount = doc.isEmpty() ? 0 : doc.blockCount();
    } else {
        h.lineCount = countLines(h.text);
    }
    out = std::move(h);
    return {};
}

QString RtfToPlainText(const QByteArray& rtf) {
    struct Group {
        bool skip = false;
        int ucSkip = 1; // characters standing in for each \u character
    };
    std::vector<Group> groups{Group{}};
    QString out;
    int pendingSkip = 0; // replacement characters still to drop after \u
    const auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.back().skip)
            out.append(c);
    };
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            groups.push_back(groups.back());
            ++i;
        } else if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            put(QChar::fromLatin1(c));
            ++i;
        } else if (i + 1 >= n) {
            ++i;
        } else {
            const char d = rtf[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                put(QChar::fromLatin1(d));
                i += 2;
            } else if (d == '\'') {
                bool ok = false;
                // \'hh gives one byte from two hex digits. The index advances by 4 even when the
                // digits fail to parse, so a malformed escape is consumed whole.
                const int v = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok)
                    put(QChar::fromLatin1(char(v)));
                i += 4;
            } else if (d == '*') {
                groups.back().skip = true;
                i += 2;
            } else if (d == '\r' || d == '\n') {
                put(QLatin1Char('\n')); // an escaped line break is a paragraph
                i += 2;
            } else if (!std::isalpha(static_cast<unsigned char>(d))) {
                if (d == '~')
                    put(QLatin1Char(' '));
                i += 2;
            } else {
                qsizetype j = i + 1;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                // The optional numeric parameter may be negative. One following space is its
                // delimiter and is consumed with it.
                if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                    ++k;
                    while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k])))
                        ++k;
                }
                bool hasParam = false;
                const int param = rtf.mid(j, k - j).toInt(&hasParam);
                if (k < n && rtf[k] == ' ')
                    ++k;
                i = k;
                pendingSkip = 0;
                if (word == "par" || word == "line" || word == "sect" || word == "page") {
                    put(QLatin1Char('\n'));
                } else if (word == "tab") {
                    put(QLatin1Char('\t'));
                } else if (word == "uc" && hasParam) {
                    groups.back().ucSkip = param;
                } else if (word == "u" && hasParam) {
                    put(QChar(char16_t(param < 0 ? param + 65536 : param)));
                    pendingSkip = groups.back().ucSkip;
                } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" ||
                           word == "info" || word == "pict" || word == "header" ||
                           word == "footer" || word == "object" || word == "listtable" ||
                           word == "listoverridetable" || word == "rsidtbl" ||
                           word == "generator" || word == "themedata" || word == "latentstyles" ||
                           word == "datastore") {
                    // These destinations hold no body text, so the current group is marked
                    // skipped. Everything up to its closing brace is lost, nested groups included,
                    // since they inherit the flag.
                    groups.back().skip = true;
                }
            }
        }
    }
    // Trailing paragraph marks end the text; they are no lines of their own.
    while (out.endsWith(QLatin1String("\n\n")))
        out.chop(1);
    return out;
}

} // namespace zeltran
