#pragma once
// Small helpers shared by the tests of every layer.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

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
inline QString dataDir() { return QStringLiteral(ZELTRAN_DATA_DIR); }

// Copies the shipped working folder into dir (files and the Help folder).
inline bool copyDataDir(const QString& dir) {
    QDir src(dataDir());
    const auto entries = src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) {
            QDir(dir).mkpath(fi.fileName());
            QDir sub(fi.absoluteFilePath());
            for (const QFileInfo& f : sub.entryInfoList(QDir::Files))
                if (!QFile::copy(f.absoluteFilePath(), QDir(dir).filePath(fi.fileName() + "/" + f.fileName())))
                    return false;
        } else if (!QFile::copy(fi.absoluteFilePath(), QDir(dir).filePath(fi.fileName()))) {
            return false;
        }
    }
    return true;
}

} // namespace zeltran::test
