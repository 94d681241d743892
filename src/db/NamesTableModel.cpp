/*
 * Shows and edits NAMES in last name, first name, number order, holding edits in the model until
 * post() writes them. New rows get their number through primeInsert and
 * DataBase::NamesTableAfterInsert. post() first runs NamesTableAfterPost: it numbers named rows
 * that have none, reverts rows whose last name was emptied, and collects written ones for
 * deletion. It then renumbers taken numbers and submits inside a write transaction, and finally
 * deletes the collected subjects. m_busy keeps namesChanged, which DataBase emits for its own
 * changes, from starting a refresh during these steps.
 */
#include "NamesTableModel.h"

#include "DataBase.h"
#include "MessageBox.h"
#include "Schema.h"
#include "Session.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zeltran {

namespace {
const char* const Labels[] = {"Last Name", "First Name", "Patient ID"};

// Clears a flag when the scope ends, also on early returns.
struct BusyScope {
    bool& flag;
    bool old;
    explicit BusyScope(bool& f) : flag(f), old(f) { flag = true; }
    ~BusyScope() { flag = old; }
};
} // namespace

NamesTableModel::NamesTableModel(DataBase& db, Session& session, QObject* parent)
    : QSqlTableModel(parent, db.connection()), m_db(db), m_session(session) {
    // Edits stay in the model until submitAll, which post() calls.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(schema::Quoted(schema::Names));
    connect(this, &QSqlTableModel::primeInsert, this,
            [this](int, QSqlRecord& record) { m_db.NamesTableAfterInsert(record); });
    // refresh() posts pending edits before reselecting.
    connect(&db, &DataBase::namesChanged, this, [this] {
        if (!m_busy)
            refresh();
    });
}

QString NamesTableModel::orderByClause() const {
    // The order of the LAST_FIRST index; the number makes it total.
    return QStringLiteral("ORDER BY LAST_NAME, FIRST_NAME, PERS_INDEX");
}

QVariant NamesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return QString::fromLatin1(Labels[section]);
    return QSqlTableModel::headerData(section, orientation, role);
}

QVariant NamesTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && index.column() == PersIndexColumn)
        return int(Qt::AlignCenter);
    return QSqlTableModel::data(index, role);
}

Qt::ItemFlags NamesTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    // The number becomes editable only while m_numbering is set, which happens inside post() and
    // NamesTableAfterPost.
    if (index.column() == PersIndexColumn && !m_numbering)
        f &= ~Qt::ItemIsEditable; // given by the program only
    return f;
}

bool NamesTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::EditRole) {
        if (index.column() == LastNameColumn)
            return QSqlTableModel::setData(index, FitName(value.toString(), schema::LastNameWidth),
                                           role);
        if (index.column() == FirstNameColumn)
            return QSqlTableModel::setData(index, FitName(value.toString(), schema::FirstNameWidth),
                                           role);
        // Edits to the number are refused outside numbering, as flags() already hides them.
        if (index.column() == PersIndexColumn && !m_numbering)
            return false;
    }
    return QSqlTableModel::setData(index, value, role);
}

bool NamesTableModel::insertName(int row) {
    // A row outside 0..rowCount appends at the end.
    if (row < 0 || row > rowCount())
        row = rowCount();
    return insertRow(row);
}

bool NamesTableModel::isPendingInsert(int row) const {
    // The table model marks rows it has not written yet with "*".
    return QSqlTableModel::headerData(row, Qt::Vertical, Qt::DisplayRole).toString() ==
           QStringLiteral("*");
}

bool NamesTableModel::isRowDirty(int row) const {
    for (int c = 0; c < columnCount(); ++c)
        if (isDirty(index(row, c)))
            return true;
    return isPendingInsert(row);
}

int32_t NamesTableModel::persIndexAt(int row) const {
    return record(row).value(PersIndexColumn).toInt();
}

QString NamesTableModel::lastNameAt(int row) const {
    return record(row).value(LastNameColumn).toString();
}

// Walks from the last row to the first, because revertRow removes a pending inserted row and would
// shift the rows after it.
QList<int32_t> NamesTableModel::NamesTableAfterPost() {
    QList<int32_t> erased;
    for (int r = rowCount() - 1; r >= 0; --r) {
        if (!isRowDirty(r))
            continue;
        const QSqlRecord rec = record(r);
        const bool inserted = isPendingInsert(r);
        if (!rec.value(LastNameColumn).toString().trimmed().isEmpty()) {
            if (inserted && rec.isNull(PersIndexColumn)) {
                // A name typed into a row that got no number: it takes one
                // now, so that every kept subject can be chosen.
                BusyScope numbering(m_numbering);
                setData(index(r, PersIndexColumn), m_db.takePersIndex());
            }
            continue;
        }
        // Read before revertRow, which removes a pending insert or restores a written row's stored
        // values.
        const int32_t p = persIndexAt(r);
        revertRow(r);
        if (inserted)
            continue; // never written: nothing to delete
        // A written row whose last name was erased is restored, and the subject is deleted only
        // when the examiner confirms.
        if (MessageBox::ask(QStringLiteral("Delete record?"), MessageBox::Buttons::OkCancel,
                            MessageBox::Kind::Question) == MessageBox::Answer::Ok)
            erased << p;
    }
    return erased;
}

bool NamesTableModel::post() {
    if (!isDirty())
        return true;
    BusyScope busy(m_busy);
    const QList<int32_t> erased = NamesTableAfterPost();
    // Checked again because NamesTableAfterPost may have reverted every change.
    if (isDirty()) {
        bool ok = m_db.ensureConnected();
        if (ok) {
            // New rows are written under the writers' lock: a number that
            // another workstation took since the row was inserted here is
            // replaced by the next free one.
            DataBase::WriteTransaction tx(m_db);
            ok = tx.ok();
            if (ok) {
                // Read under the transaction. For example, if this workstation gave 41 but another
                // has stored 41 and 42, the maximum is 42 and the row takes the next free number.
                const int32_t taken = m_db.MaxPersIndex();
                BusyScope numbering(m_numbering);
                for (int r = 0; r < rowCount(); ++r)
                    if (isPendingInsert(r) && persIndexAt(r) <= taken)
                        setData(index(r, PersIndexColumn), m_db.takePersIndex());
            }
            // When a step fails, the transaction is not committed and its destructor rolls it
            // back.
            ok = ok && submitAll() && tx.commit();
        }
        if (!ok) {
            MessageBox::show(QStringLiteral("Cannot write to NamesTable"), MessageBox::Kind::Error);
            return false;
        }
    }
    bool ok = true;
    for (int32_t p : erased)
        ok = m_db.DeleteSubject(p).ok() && ok;
    if (!erased.isEmpty())
        select();
    return ok;
}

bool NamesTableModel::deleteName(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // A row never written is simply dropped.
    if (isPendingInsert(row)) {
        revertRow(row);
        return true;
    }
    const int32_t p = persIndexAt(row);
    // Pending edits are written first, so the select below does not discard them.
    if (isDirty() && !post())
        return false;
    bool ok = false;
    {
        BusyScope busy(m_busy);
        ok = m_db.DeleteSubject(p).ok();
    }
    select();
    return ok;
}

// Fetches every row, so rowCount counts the whole table and row positions stay fixed.
bool NamesTableModel::select() {
    if (!QSqlTableModel::select())
        return false;
    while (canFetchMore())
        fetchMore();
    return true;
}

bool NamesTableModel::refresh() {
    if (isDirty() && !post())
        return false;
    return select();
}

// QSqlTableModel calls this for each removed row on submit, so those deletions also remove the
// subject's tests, trials and personal row.
bool NamesTableModel::deleteRowFromTable(int row) {
    // Whatever deletes a name, its dependants go with it.
    const int32_t p = persIndexAt(row);
    BusyScope busy(m_busy);
    return m_db.DeleteSubject(p).ok();
}

bool NamesTableModel::fetchTo(int row) {
    while (rowCount() <= row && canFetchMore())
        fetchMore();
    return row < rowCount();
}

// The row is the count of names sorting before lastName: with 5 such names it is row 5. It returns
// rowCount when the name sorts after every row.
int NamesTableModel::rowAtOrAfter(const QString& lastName) {
    if (isDirty())
        post();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LAST_NAME < ?")
                  .arg(schema::Quoted(schema::Names)));
    q.bindValue(0, lastName);
    int row = 0;
    if (q.exec() && q.next())
        row = q.value(0).toInt();
    if (!fetchTo(row))
        return rowCount();
    return row;
}

int NamesTableModel::rowOfSubject(int32_t persIndex) {
    const auto found = m_db.FindSubject(persIndex);
    if (!found) {
        // Perhaps a row not written yet.
        for (int r = 0; r < rowCount(); ++r)
            if (isPendingInsert(r) && persIndexAt(r) == persIndex)
                return r;
        return -1;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Counts the rows before the subject in the full three-column order, which gives its row
    // index.
    q.prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LAST_NAME < ? OR (LAST_NAME = ? AND "
                       "FIRST_NAME < ?) OR (LAST_NAME = ? AND FIRST_NAME = ? AND PERS_INDEX < ?)")
            .arg(schema::Quoted(schema::Names)));
    const QVariantList binds{found->LastName, found->LastName,  found->FirstName,
                             found->LastName, found->FirstName, persIndex};
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    int row = -1;
    if (q.exec() && q.next())
        row = q.value(0).toInt();
    // Pending inserted rows shift the rows after them.
    for (int r = 0; r <= row && r < rowCount(); ++r)
        if (isPendingInsert(r))
            ++row;
    if (row >= 0 && fetchTo(row) && persIndexAt(row) == persIndex)
        return row;
    // Not where the count says (an engine that sorts otherwise): look.
    for (int r = 0;; ++r) {
        if (!fetchTo(r))
            return -1;
        if (persIndexAt(r) == persIndex)
            return r;
    }
}

} // namespace zeltran
