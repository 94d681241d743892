#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <string>

namespace zeltran::test {

// Writes bytes to a file below dir and returns its full path.
inline QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return path;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The shipped default working folder.
inline QString dataDir() {
    return QStringLiteral(ZELTRAN_DATA_DIR);
}

// Copies the shipped working folder into dir (files and the Help folder).
inline bool copyDataDir(const QString& dir) {
    QDir src(dataDir());
    const auto entries = src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) {
            QDir(dir).mkpath(fi.fileName());
            QDir sub(fi.absoluteFilePath());
            for (const QFileInfo& f : sub.entryInfoList(QDir::Files))
                if (!QFile::copy(f.absoluteFilePath(),
                                 QDir(dir).filePath(fi.fileName() + "/" + f.fileName())))
                    return false;
        } else if (!QFile::copy(fi.absoluteFilePath(), QDir(dir).filePath(fi.fileName()))) {
            return false;
        }
    }
    return true;
}

// For its lifetime, the C library formats and reads numbers as a German
// desktop does, with a decimal comma (de_DE.UTF-8, which scripts/setup
// generates): what the process would see had nothing put LC_NUMERIC back.
class CommaLocale {
public:
    CommaLocale() : m_old(std::setlocale(LC_NUMERIC, nullptr)) {
        m_ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    // False when the locale is not installed (scripts/setup generates it).
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

} // namespace zeltran::test
