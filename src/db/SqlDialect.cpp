#include "SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

namespace zeltran {

namespace {

// The embedded default: one SQLite file per alias.
class SqliteDialect final : public SqlDialect {
    static void setUri(QSqlDatabase& db, const QString& path, const QString& mode) {
        QUrl url = QUrl::fromLocalFile(path);
        url.setQuery(QStringLiteral("mode=") + mode);
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"));
    }

public:
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    bool isServer() const override { return false; }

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

    bool prepareLocation(QSqlDatabase& db, const QString& path, bool* exists,
                         QString* error) const override {
        const QFileInfo info(path);
        *exists = info.exists() && info.isFile() && info.size() > 0;
        if (info.exists() && !info.isFile()) {
            *error = QStringLiteral("%1 is not a file").arg(path);
            return false;
        }
        if (!info.exists() && !info.dir().exists()) {
            *error = QStringLiteral("no folder %1").arg(info.absolutePath());
            return false;
        }
        // mode=rw: SQLite never makes a file that vanished after the look
        // above (an unmounted share); only makeLocation lets it.
        setUri(db, path, QStringLiteral("rw"));
        return true;
    }

    bool makeLocation(QSqlDatabase& db, const QString& path, bool* made, QString*) const override {
        // An empty file that never got its tables is used as it is.
        *made = !QFileInfo::exists(path);
        setUri(db, path, QStringLiteral("rwc"));
        return true;
    }

    void afterOpen(QSqlDatabase& db, const QString& path, bool made) const override {
        // Owner-only rights before anything is written; SQLite gives its
        // -wal and -shm files the rights of the data base file.
        if (made)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The write-ahead log and its index stay when a connection closes
        // as the last one. A process that wrongly believes it is the last
        // (its neighbour lost its locks: any close() of a descriptor of the
        // file in that process drops them all) then cannot delete the files
        // that the neighbour still writes into, so no commit goes into a
        // deleted file and none is checkpointed over another's later.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3* h = *static_cast<sqlite3* const*>(handle.constData())) {
                int persist = 1;
                sqlite3_file_control(h, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
            }
        }
    }

    QStringList sessionStatements() const override {
        // A write-ahead log: one flush a commit, and readers (another
        // instance) never wait for a writer. Every commit is flushed.
        return {QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=FULL")};
    }

    // The write lock of the whole file, taken at the start.
    QStringList beginWrite() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
};

// A PostgreSQL server shared by the workstations of a clinic.
class PostgresDialect final : public SqlDialect {
public:
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    bool isServer() const override { return true; }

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
            return QStringLiteral("BIGINT");
        }
        return QStringLiteral("TEXT");
    }

    // Keys from a sequence; rows are appended under the writers' lock, so
    // keys follow the order of appending across workstations too.
    QString rowKeyDefinition(const QString& name) const override {
        return name + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }

    bool prepareLocation(QSqlDatabase& db, const QString& location, bool* exists,
                         QString* error) const override {
        *exists = true; // whether it holds the tables is seen once opened
        ServerLocation where;
        if (!parse(location, &where, error))
            return false;
        db.setHostName(where.host);
        if (where.port > 0)
            db.setPort(where.port);
        db.setUserName(where.user);
        db.setDatabaseName(where.dbname);
        // Qt joins the options with blanks for libpq: each value is quoted.
        QStringList options;
        bool timeoutGiven = false;
        for (const auto& [key, value] : where.options) {
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            QString v = value;
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
            options << QStringLiteral("%1='%2'").arg(key, v);
        }
        // A server that does not answer must not hang the program.
        if (!timeoutGiven)
            options << QStringLiteral("connect_timeout=10");
        options << QStringLiteral("application_name=zeltran");
        db.setConnectOptions(options.join(QLatin1Char(';')));
        return true;
    }

    bool makeLocation(QSqlDatabase&, const QString&, bool* made, QString*) const override {
        *made = false;
        return true;
    }
    void afterOpen(QSqlDatabase&, const QString&, bool) const override {}

    QStringList sessionStatements() const override { return {}; }

    // One writer at a time across every workstation: a lock held to the end
    // of the transaction, taken before any number is read. Readers do not
    // wait for it. Statements after it see every earlier writer's commit.
    QStringList beginWrite() const override {
        return {QStringLiteral("BEGIN"),
                QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriterLockKey)};
    }

    struct ServerLocation {
        QString host, user, dbname;
        int port = 0;
        QList<std::pair<QString, QString>> options;
    };

    static bool parse(const QString& location, ServerLocation* out, QString* error) {
        const QString passwordHint =
            QStringLiteral("a password does not belong in Aliases.ini: put it in ~/.pgpass "
                           "(or the file PGPASSFILE names)");
        QString rest = location.trimmed();
        const qsizetype schemeEnd = rest.indexOf(QStringLiteral("://"));
        rest = rest.mid(schemeEnd + 3);
        QString query;
        if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
            query = rest.mid(q + 1);
            rest = rest.left(q);
        }
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        QString authority = slash >= 0 ? rest.left(slash) : rest;
        out->dbname = slash >= 0 ? decode(rest.mid(slash + 1)) : QString();
        if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
            const QString userInfo = authority.left(at);
            if (userInfo.contains(QLatin1Char(':'))) {
                *error = passwordHint;
                return false;
            }
            out->user = decode(userInfo);
            authority = authority.mid(at + 1);
        }
        QString portText;
        if (authority.startsWith(QLatin1Char('['))) {
            const qsizetype close = authority.indexOf(QLatin1Char(']'));
            if (close < 0) {
                *error = QStringLiteral("the server's address lacks its ']'");
                return false;
            }
            out->host = authority.mid(1, close - 1);
            if (authority.mid(close + 1).startsWith(QLatin1Char(':')))
                portText = authority.mid(close + 2);
        } else {
            const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
            out->host = decode(colon >= 0 ? authority.left(colon) : authority);
            if (colon >= 0)
                portText = authority.mid(colon + 1);
        }
        if (!portText.isEmpty() && !setPort(portText, out, error))
            return false;
        for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = decode(eq >= 0 ? pair.left(eq) : pair).trimmed();
            const QString value = eq >= 0 ? decode(pair.mid(eq + 1)) : QString();
            if (key.isEmpty() || !isOptionName(key)) {
                *error = QStringLiteral("'%1' is not a connection option").arg(key);
                return false;
            }
            if (key == QLatin1String("password")) {
                *error = passwordHint;
                return false;
            }
            if (value.contains(QLatin1Char(';'))) {
                *error = QStringLiteral("the value of %1 may not hold ';'").arg(key);
                return false;
            }
            if (key == QLatin1String("host"))
                out->host = value;
            else if (key == QLatin1String("user"))
                out->user = value;
            else if (key == QLatin1String("dbname"))
                out->dbname = value;
            else if (key == QLatin1String("port")) {
                if (!setPort(value, out, error))
                    return false;
            } else
                out->options.append({key, value});
        }
        if (out->dbname.isEmpty()) {
            *error = QStringLiteral("the location names no data base (postgresql://host/NAME)");
            return false;
        }
        return true;
    }

private:
    // Any fixed number, the same on every workstation.
    static constexpr long long WriterLockKey = 0x5a656c7472616eLL; // "Zeltran"

    static QString decode(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }
    static bool setPort(const QString& text, ServerLocation* out, QString* error) {
        bool ok = false;
        const int port = text.toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            *error = QStringLiteral("'%1' is not a port number").arg(text);
            return false;
        }
        out->port = port;
        return true;
    }
    static bool isOptionName(const QString& key) {
        for (const QChar c : key)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
                return false;
        return true;
    }
};

} // namespace

bool SqlDialect::isServerLocation(const QString& location) {
    const QString l = location.trimmed();
    return l.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           l.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<SqlDialect> SqlDialect::forLocation(const QString& location) {
    if (isServerLocation(location))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

} // namespace zeltran
