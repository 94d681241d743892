#pragma once
// Everything that depends on the SQL engine lives behind this class: type
// names, the append-order key, opening a location, per-connection settings
// and how a writing transaction starts. The rest of the store speaks plain
// SQL with bound parameters. Today the engine is the embedded SQLite; a
// server engine is another subclass chosen by forLocation().

#include "Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace zeltran {

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The engine for a location listed in Aliases.ini.
    static std::unique_ptr<SqlDialect> forLocation(const QString& location);

    // The Qt SQL driver ("QSQLITE").
    virtual QString driverName() const = 0;
    // The engine's spelling of a column type.
    virtual QString typeName(schema::ColumnType type, int width) const = 0;
    // A whole-number key column that the engine fills in append order.
    virtual QString rowKeyDefinition(const QString& name) const = 0;

    // Points db at the location before it is opened. When the location does
    // not exist yet and the engine can create it, it is created readable by
    // its owner only and *created is set. false with *error when it cannot be
    // reached at all.
    virtual bool prepareLocation(QSqlDatabase& db, const QString& path, bool* created,
                                 QString* error) const = 0;
    // Removes what prepareLocation created, when creating the tables failed.
    virtual void discardCreated(const QString& path) const = 0;
    // Statements run once after every successful open; failures are ignored
    // (a read-only data base still opens).
    virtual QStringList sessionStatements() const = 0;
    // Starts a transaction that will write, taking the write lock at once so
    // that numbers read inside it stay free until the commit.
    virtual QString beginWrite() const = 0;
    virtual QString commit() const { return QStringLiteral("COMMIT"); }
    virtual QString rollback() const { return QStringLiteral("ROLLBACK"); }
};

} // namespace zeltran
