#pragma once
// The NAMES table as the names list shows and edits it: rows in LAST_FIRST
// order (last name, then first name), the subject number read-only, and the
// three rules that run for every row:
//  - after insert: the new row takes LastName and the next number
//    (DataBase::NamesTableAfterInsert);
//  - after post: a row left without a last name is not kept. A new row just
//    disappears; for an existing subject the examiner is asked "Delete
//    record?" first, since the subject's tests would go with it, and a Cancel
//    brings the old name back;
//  - before delete: the subject's tests, trials and personal row go with it,
//    in one transaction (DataBase::DeleteSubject).
// Edits are kept pending until post(), which the names list calls when the
// examiner leaves the row, and which choosing or closing also calls.

#include <QSqlTableModel>

#include <cstdint>

namespace zeltran {

class DataBase;
class Session;

class NamesTableModel : public QSqlTableModel {
    Q_OBJECT
public:
    enum Column { LastNameColumn = 0, FirstNameColumn = 1, PersIndexColumn = 2 };

    NamesTableModel(DataBase& db, Session& session, QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Names are cut to their column and begin with an upper-case letter.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Views submit on every row change; rows are posted by post() instead.
    bool submit() override { return true; }

    // Inserts a blank row before row (at the end when row is out of range);
    // the after-insert rule fills it.
    bool insertName(int row);
    // Posts every pending row under the after-post rule. false when a write
    // failed (message shown; the edits stay pending).
    bool post();
    // Deletes the subject of row with its dependants (no question asked here).
    bool deleteName(int row);
    // Posts pending rows, then reads the table again.
    bool refresh();
    // Reads every name at once. A list read screenful by screenful keeps its
    // statement open, and with it the data base as it was at that moment: on
    // an SQLite file this connection's next write then fails ("database is
    // locked") as soon as another program has written. Names are small; even
    // a large clinic's list is read in a few milliseconds.
    bool select() override;

    bool isPendingInsert(int row) const;
    bool isRowDirty(int row) const;
    int32_t persIndexAt(int row) const;
    QString lastNameAt(int row) const;

    // The row of the first name at or after lastName in LAST_FIRST order
    // (rowCount() when there is none); the rows up to it are fetched.
    int rowAtOrAfter(const QString& lastName);
    // The row of a subject, fetched; -1 when it is not in the table.
    int rowOfSubject(int32_t persIndex);
    // Fetches rows until row is loaded; false when the table is shorter.
    bool fetchTo(int row);

protected:
    QString orderByClause() const override;
    bool deleteRowFromTable(int row) override;

private:
    // The after-post rule, applied to the pending rows as they are posted:
    // rows without a last name are dropped; returns the existing subjects
    // the examiner agreed to delete.
    QList<int32_t> NamesTableAfterPost();

    DataBase& m_db;
    Session& m_session;
    bool m_busy = false;      // inside post(): changes of NAMES are ours
    bool m_numbering = false; // the program gives a number
};

} // namespace zeltran
