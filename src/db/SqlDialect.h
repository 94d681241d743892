#pragma once
// Everything that depends on the SQL engine lives behind this class: type
// names, the append-order key, reaching a location, per-connection settings,
// how a writing transaction takes its lock, and creating the tables. The rest
// of the store speaks plain SQL with bound parameters that both engines read
// the same way.
//
// Two engines:
//  - the embedded SQLite, one file per alias (the default);
//  - a PostgreSQL server, for a location "postgresql://[user@]host[:port]/db
//    [?key=value&...]", shared by the workstations of a clinic. The host may
//    be a socket folder ("%2Fvar%2Frun%2Fpostgresql" or ?host=/path). The
//    query's keys are libpq's own (sslmode, connect_timeout, options, ...).
//    A password never stands in a location: libpq's ~/.pgpass, PGPASSFILE
//    and its variables provide it.

#include "Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace zeltran {

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // True for a location that names a server data base.
    static bool isServerLocation(const QString& location);
    // The engine for a location listed in Aliases.ini.
    static std::unique_ptr<SqlDialect> forLocation(const QString& location);

    // The Qt SQL driver ("QSQLITE", "QPSQL").
    virtual QString driverName() const = 0;
    // True for an engine shared by several workstations over a connection
    // that can be lost (and is then opened again).
    virtual bool isServer() const = 0;
    // The engine's spelling of a column type.
    QString typeName(schema::ColumnType type, int width) const;
    // A whole-number key column that the engine fills in append order.
    virtual QString rowKeyDefinition(const QString& name) const = 0;

    // Points db at the location before it is opened. false with *error when
    // the location is malformed or cannot be reached at all. *exists says
    // whether there is a data base there to open (an SQLite file that is
    // missing or empty has none).
    virtual bool prepareLocation(QSqlDatabase& db, const QString& path, bool* exists,
                                 QString* error) const = 0;
    // Lets the next open make a new data base at the location (a new SQLite
    // file: SQLite itself creates it, as nothing but SQLite may ever open a
    // data base file); the server's data base is made by its administrator,
    // so nothing happens there. *made says whether the open will make one.
    // Nothing made is ever removed again, also when creating the tables
    // fails: another process may have opened the new file meanwhile (an
    // empty file counts as no data base).
    virtual bool makeLocation(QSqlDatabase& db, const QString& path, bool* made,
                              QString* error) const = 0;
    // Runs right after every successful open, before anything is read or
    // written: a new file is made readable by its owner only, and settings
    // the engine takes only through its own interface are made.
    virtual void afterOpen(QSqlDatabase& db, const QString& path, bool made) const = 0;
    // Statements run once after every successful open; failures are ignored
    // (a read-only data base still opens).
    virtual QStringList sessionStatements() const = 0;
    // Starts a transaction that will write and takes the one writer's lock
    // at once, so that numbers read inside it stay free until the commit
    // and writers from other workstations wait their turn.
    virtual QStringList beginWrite() const = 0;
    virtual QString commit() const { return QStringLiteral("COMMIT"); }
    virtual QString rollback() const { return QStringLiteral("ROLLBACK"); }
    // A table name as Qt's record() and table models take it.
    QString tableName(const schema::Table& table) const { return schema::Quoted(table); }
};

} // namespace zeltran
