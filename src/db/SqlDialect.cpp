#include "SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zeltran {

namespace {

// The embedded default: one SQLite file per alias.
class SqliteDialect final : public SqlDialect {
public:
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    QString typeName(schema::ColumnType type, int width) const override {
        using T = schema::ColumnType;
        switch (type) {
        case T::Text:
            return QStringLiteral("VARCHAR(%1)").arg(width);
        case T::Memo:
            return QStringLiteral("TEXT");
        case T::Date:
            return QStringLiteral("DATE");
        case T::Real:
            return QStringLiteral("DOUBLE PRECISION");
        case T::Integer:
            return QStringLiteral("INTEGER");
        case T::SmallInt:
            return QStringLiteral("SMALLINT");
        case T::RowKey:
            return QStringLiteral("INTEGER");
        }
        return QStringLiteral("TEXT");
    }

    // An INTEGER PRIMARY KEY is the row id: each new row gets the largest
    // id plus one, so ids follow the order of appending.
    QString rowKeyDefinition(const QString& name) const override {
        return name + QStringLiteral(" INTEGER PRIMARY KEY");
    }

    bool prepareLocation(QSqlDatabase& db, const QString& path, bool* created,
                         QString* error) const override {
        *created = false;
        const QFileInfo info(path);
        if (!info.exists()) {
            if (!info.dir().exists()) {
                *error = QStringLiteral("no folder %1").arg(info.absolutePath());
                return false;
            }
            // Created empty with owner-only rights before SQLite opens it;
            // SQLite gives its journal files the same rights.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                *error = f.errorString();
                return false;
            }
            f.close();
            *created = true;
        } else if (info.isFile() && info.size() == 0) {
            // An empty file is a data base that was never given its tables.
            *created = true;
        } else if (!info.isFile()) {
            *error = QStringLiteral("%1 is not a file").arg(path);
            return false;
        }
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        return true;
    }

    void discardCreated(const QString& path) const override {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QFile::remove(path + QStringLiteral("-journal"));
    }

    QStringList sessionStatements() const override {
        // A write-ahead log: one flush a commit, and readers (another
        // instance) never wait for a writer. Every commit is flushed.
        return {QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=FULL")};
    }

    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
};

} // namespace

std::unique_ptr<SqlDialect> SqlDialect::forLocation(const QString& location) {
    Q_UNUSED(location);
    return std::make_unique<SqliteDialect>();
}

} // namespace zeltran
