/*
 * Shows the names grid next to hints and a Personal button, and switches the grid between two
 * models: the database's editable names table and a read-only copy of Query1's rows
 * (m_showsQuery). It binds to the table when the database opens and unbinds before it closes.
 * Across resets and posts it keeps the current row on the same subject, and it posts a typed row
 * once the cursor leaves it. Lookup and selection write the chosen name and person index into the
 * Session, then emit subjectSelected.
 */
#include "TNamesListBox.h"

#include "DataBase.h"
#include "MessageBox.h"
#include "NamesTableModel.h"
#include "Schema.h"
#include "Session.h"
#include "TNamesGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace zeltran {

namespace {
// Restores the normal cursor when the scope ends.
struct HourGlass {
    // Puts up the wait cursor for the lifetime of the object, so every return path restores the
    // cursor.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TNamesListBox::TNamesListBox(Session& session, DataBase* db, QWidget* parent)
    : QGroupBox(QStringLiteral("List of names"), parent), m_session(session), m_db(db) {
    setObjectName(QStringLiteral("DBGridBox"));
    auto* layout = new QHBoxLayout(this);
    NamesDBGrid = new TNamesGrid(this);
    layout->addWidget(NamesDBGrid, 1);

    auto* side = new QVBoxLayout;
    auto* hints =
        new QLabel(QStringLiteral("To select person,\npoint at a row\nand double click\n\n"
                                  "To delete,\npress Ctrl-Del"),
                   this);
    hints->setObjectName(QStringLiteral("lbHints"));
    auto* addHint = new QLabel(QStringLiteral("To add person,\npress Ins"), this);
    addHint->setObjectName(QStringLiteral("lbAddHint"));
    addHint->setStyleSheet(QStringLiteral("color: red"));
    btPers = new QPushButton(QStringLiteral("Personal"), this);
    btPers->setObjectName(QStringLiteral("btPers"));
    btPers->setVisible(m_session.PersonalAvailable);
    side->addWidget(hints);
    side->addSpacing(6);
    side->addWidget(addHint);
    side->addStretch(1);
    side->addWidget(btPers);
    layout->addLayout(side);

    m_queryModel = new QStandardItemModel(0, 3, this);
    m_queryModel->setHorizontalHeaderLabels(
        {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Person ID")});

    connect(NamesDBGrid, &TNamesGrid::insertPressed, this, &TNamesListBox::NamesDBGridInsert);
    connect(NamesDBGrid, &TNamesGrid::ctrlDeletePressed, this, &TNamesListBox::deleteCurrentName);
    connect(NamesDBGrid, &TNamesGrid::escapePressed, this, [this] {
        // Esc on a row being typed cancels the typing, as in any grid.
        NamesTableModel* m = namesModel();
        const int row = NamesDBGrid->currentIndex().row();
        // Only a changed row of the table view is reverted; otherwise Esc is passed on to the
        // holder of the list.
        if (!m_showsQuery && m && row >= 0 && m->isRowDirty(row)) {
            m->revertRow(row);
            return;
        }
        emit escapePressed();
    });
    connect(NamesDBGrid, &QAbstractItemView::doubleClicked, this,
            &TNamesListBox::NamesDBGridDblClick);
    connect(btPers, &QPushButton::clicked, this, &TNamesListBox::personalRequested);
    // Without a database the grid stays empty, and a lookup just asks for a refresh.
    if (m_db) {
        connect(m_db, &DataBase::opened, this, &TNamesListBox::bindNames);
        connect(m_db, &DataBase::aboutToClose, this, &TNamesListBox::unbindNames);
        // The database is already open, so no opened signal will come; bind at once.
        if (m_db->isOpen())
            bindNames();
    }
}

TNamesListBox::~TNamesListBox() = default;

NamesTableModel* TNamesListBox::namesModel() const {
    return m_db ? m_db->NamesTable() : nullptr;
}

void TNamesListBox::bindNames() {
    NamesTableModel* m = namesModel();
    btPers->setVisible(m_session.PersonalAvailable);
    if (!m)
        return;
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_lastSubject = currentPersIndex(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        // Reading the table again keeps the cursor on its subject.
        if (!m_showsQuery && m_lastSubject > 0 && !locateSubject(m_lastSubject))
            setCurrentRow(0);
    });
    showNames();
}

void TNamesListBox::unbindNames() {
    // In the query view the grid does not hold the table model, so it is left alone. setModel does
    // not delete the old selection model, so that is done here.
    if (!m_showsQuery) {
        QItemSelectionModel* old = NamesDBGrid->selectionModel();
        NamesDBGrid->setModel(nullptr);
        delete old;
    }
    // -1 matches no real subject, so CurrentRowChanged reports the next subject as new.
    m_lastSubject = -1;
}

void TNamesListBox::showNames() {
    NamesTableModel* m = namesModel();
    // Returns early when the table is already shown, which keeps the current row.
    if (NamesDBGrid->model() == m && m && !m_showsQuery)
        return;
    m_showsQuery = false;
    QItemSelectionModel* old = NamesDBGrid->selectionModel();
    NamesDBGrid->setModel(m);
    delete old;
    if (!m)
        return;
    NamesDBGrid->setColumnWidth(NamesTableModel::LastNameColumn, 170);
    NamesDBGrid->setColumnWidth(NamesTableModel::FirstNameColumn, 110);
    // Each setModel creates a new selection model, so the row signal has to be connected again.
    connect(NamesDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TNamesListBox::CurrentRowChanged);
    if (m->rowCount() > 0)
        setCurrentRow(0);
}

void TNamesListBox::fillQueryModel() {
    // The copy is rebuilt from Query1.Rows on every switch. Its items cannot be edited, and the ID
    // column is centred.
    m_queryModel->removeRows(0, m_queryModel->rowCount());
    if (!m_db)
        return;
    for (const NameRow& r : m_db->Query1.Rows) {
        auto* id = new QStandardItem(QString::number(r.PersIndex));
        id->setTextAlignment(Qt::AlignCenter);
        QList<QStandardItem*> items{new QStandardItem(r.LastName), new QStandardItem(r.FirstName),
                                    id};
        for (QStandardItem* item : items)
            item->setEditable(false);
        m_queryModel->appendRow(items);
    }
}

void TNamesListBox::showQuery() {
    // Pending typing in the table is posted before the grid moves away from it.
    if (NamesTableModel* m = namesModel(); m && !m_showsQuery && m->isDirty())
        m->post();
    fillQueryModel();
    m_showsQuery = true;
    QItemSelectionModel* old = NamesDBGrid->selectionModel();
    NamesDBGrid->setModel(m_queryModel);
    // If the grid already showed the query model, the selection model is the same one and must not
    // be deleted.
    if (old != NamesDBGrid->selectionModel())
        delete old;
    NamesDBGrid->setColumnWidth(0, 170);
    NamesDBGrid->setColumnWidth(1, 110);
    connect(NamesDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TNamesListBox::CurrentRowChanged);
    // Returns to the query row that was current before, which CurrentRowChanged keeps in
    // Query1.Current.
    if (m_db && m_db->Query1.holdsRows())
        setCurrentRow(m_db->Query1.Current);
}

void TNamesListBox::setCurrentRow(int row) {
    QAbstractItemModel* m = NamesDBGrid->model();
    // Rows out of range, including -1 from an empty model, are ignored.
    if (!m || row < 0 || row >= m->rowCount())
        return;
    const QModelIndex idx = m->index(row, 0);
    NamesDBGrid->setCurrentIndex(idx);
    NamesDBGrid->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

// Returns 0 in the query view, with no table, or when no row is current.
int32_t TNamesListBox::currentPersIndex() const {
    NamesTableModel* m = namesModel();
    const int row = NamesDBGrid->currentIndex().row();
    if (m_showsQuery || !m || row < 0 || row >= m->rowCount())
        return 0;
    return m->persIndexAt(row);
}

// Returns false when the subject is not in the table, so the caller can choose a fallback row.
bool TNamesListBox::locateSubject(int32_t persIndex) {
    NamesTableModel* m = namesModel();
    if (!m || m_showsQuery || persIndex <= 0)
        return false;
    const int row = m->rowOfSubject(persIndex);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void TNamesListBox::CurrentRowChanged() {
    const int row = NamesDBGrid->currentIndex().row();
    // In the query view only the row is tracked, for SelectSubject.
    if (m_showsQuery) {
        if (m_db && row >= 0)
            m_db->Query1.Current = row;
        return;
    }
    NamesTableModel* m = namesModel();
    if (!m)
        return;
    // Leaving a row that was typed into posts it; after this event, so that
    // reading the table again does not pull the row from under the click.
    if (m->isDirty() && !(row >= 0 && m->isRowDirty(row)) && !m_postPending) {
        m_postPending = true;
        QTimer::singleShot(0, this, &TNamesListBox::postAndStay);
    }
    // Emitted only when the subject actually changes.
    const int32_t p = currentPersIndex();
    if (p != m_lastSubject) {
        m_lastSubject = p;
        emit currentSubjectChanged(p);
    }
}

void TNamesListBox::postAndStay() {
    m_postPending = false;
    NamesTableModel* m = namesModel();
    // These conditions are checked again because the view or the table may have changed before the
    // queued call runs.
    if (!m || m_showsQuery || !m->isDirty())
        return;
    const int row = NamesDBGrid->currentIndex().row();
    const int32_t p = currentPersIndex();
    m->post();
    // If the subject is gone, the old row is used, clamped to the table. For example, row 5 of
    // what are now 5 rows becomes row 4.
    if (!locateSubject(p))
        setCurrentRow(std::min(row, m->rowCount() - 1));
}

bool TNamesListBox::post() {
    NamesTableModel* m = namesModel();
    // Returns true when there is nothing to post.
    if (!m || !m->isDirty())
        return true;
    NamesDBGrid->setFocus(); // an open editor hands its text over first
    const int32_t p = currentPersIndex();
    const bool ok = m->post();
    locateSubject(p);
    return ok;
}

void TNamesListBox::hideEvent(QHideEvent* event) {
    // Hiding the list posts pending typing.
    post();
    QGroupBox::hideEvent(event);
}

bool TNamesListBox::mayLeaveQuery() {
    // Refuses only in the query view, when a leaveQuery callback is set and returns false.
    return !m_showsQuery || !leaveQuery || leaveQuery();
}

void TNamesListBox::ShowNamesList() {
    if (m_session.DBAlias.isEmpty() || !m_db || !m_db->isOpen())
        return;
    if (!mayLeaveQuery())
        return;
    m_db->Query1.close();
    showNames();
    NamesTableModel* m = namesModel();
    if (!m)
        return;
    // Moves to the first row at or after the session's last name, fitted to the column width, and
    // clamps past the end to the last row.
    const int row = m->rowAtOrAfter(FitName(m_session.LastName, schema::LastNameWidth));
    setCurrentRow(std::min(row, m->rowCount() - 1));
    show();
}

void TNamesListBox::LookUpSubject() {
    Session& s = m_session;
    if (!m_db) {
        emit refreshRequested();
        return;
    }
    if (!mayLeaveQuery())
        return;
    LookUpResult result;
    {
        HourGlass wait;
        result = m_db->LookUpSubject();
    }
    switch (result) {
    case LookUpResult::Unavailable:
        emit refreshRequested();
        return;
    case LookUpResult::NoKey:
    case LookUpResult::Several:
        ShowNamesList();
        return;
    case LookUpResult::Error:
        MessageBox::show(UnableToReadText(m_db->lastError()), MessageBox::Kind::Error);
        return;
    case LookUpResult::IdNotFound:
        MessageBox::show(QStringLiteral("Patient ID probably wrong"), MessageBox::Kind::Warning);
        return;
    case LookUpResult::NameNotFound:
        // Asks only when WarnNewName is set. The cursor moves to the new subject only if the list
        // is visible and the insert returned a positive ID.
        if (s.WarnNewName &&
            MessageBox::ask(s.LastName +
                                QStringLiteral(" not in the data base. Insert this name now?"),
                            MessageBox::Buttons::YesCancel) == MessageBox::Answer::Yes) {
            const int32_t p = m_db->InsertSubject();
            if (p > 0 && isVisible())
                locateSubject(p);
        }
        return;
    case LookUpResult::One:
        s.NameChosen = true;
        SelectSubject();
        return;
    }
}

void TNamesListBox::SelectSubject() {
    Session& s = m_session;
    // Query results take precedence. If the query has no current row, the Session is left
    // unchanged, but subjectSelected is still emitted.
    if (m_db && m_db->Query1.holdsRows()) {
        if (const NameRow* chosen = m_db->Query1.current()) {
            s.LastName = chosen->LastName;
            s.PersIndex = chosen->PersIndex;
        }
        emit subjectSelected();
        return;
    }
    NamesTableModel* m = namesModel();
    int row = NamesDBGrid->currentIndex().row();
    // Rows with an empty last name are not chosen. A changed row is posted first and then found
    // again by its ID, since the post may move it. If it is not found, the Session keeps its old
    // subject.
    if (m && !m_showsQuery && row >= 0 && row < m->rowCount() && !m->lastNameAt(row).isEmpty()) {
        if (m->isRowDirty(row)) {
            const int32_t p = m->persIndexAt(row);
            NamesDBGrid->setFocus();
            m->post();
            row = m->rowOfSubject(p);
            if (row >= 0)
                setCurrentRow(row);
        }
        if (row >= 0) {
            s.LastName = m->lastNameAt(row);
            s.PersIndex = m->persIndexAt(row);
            s.TestNum = 0;
        }
    }
    emit subjectSelected();
}

void TNamesListBox::NamesDBGridDblClick() {
    // Choosing is left to the holder of the list.
    emit rowActivated();
}

void TNamesListBox::NamesDBGridInsert() {
    if (!mayLeaveQuery())
        return;
    // Puts this text into the session's last name before the insert.
    m_session.LastName = QStringLiteral("Insert name!");
    insertName();
}

void TNamesListBox::insertName() {
    NamesTableModel* m = namesModel();
    if (!m || m_session.DBAlias.isEmpty())
        return;
    if (!mayLeaveQuery())
        return;
    showNames();
    if (m->isDirty())
        post();
    int row = NamesDBGrid->currentIndex().row();
    if (row < 0)
        row = 0;
    // The new row goes in at the current row, or at row 0 when none is current.
    if (!m->insertName(row))
        return;
    setCurrentRow(row);
    NamesDBGrid->setFocus();
    emit currentSubjectChanged(m_lastSubject = currentPersIndex());
}

// Expects a valid row of the table; deleteCurrentName checks this first. A failed count gives -1,
// which reads "all tests"; 1 gives "1 test" and 3 gives "3 tests".
QString TNamesListBox::deletionText(int row) const {
    NamesTableModel* m = namesModel();
    const int32_t p = m->persIndexAt(row);
    const QString name =
        (m->record(row).value(NamesTableModel::FirstNameColumn).toString().trimmed() +
         QLatin1Char(' ') + m->lastNameAt(row).trimmed())
            .trimmed();
    int tests = -1;
    {
        QSqlQuery q(m_db->connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PERS_INDEX = ?")
                      .arg(schema::Quoted(schema::Tests)));
        q.bindValue(0, p);
        if (q.exec() && q.next())
            tests = q.value(0).toInt();
    }
    const QString what = tests < 0    ? QStringLiteral("all tests")
                         : tests == 1 ? QStringLiteral("1 test")
                                      : QStringLiteral("%1 tests").arg(tests);
    return QStringLiteral("%1 (patient ID %2) will be deleted with %3 and personal details.")
        .arg(name)
        .arg(p)
        .arg(what);
}

void TNamesListBox::deleteCurrentName() {
    // Emitted before any check, so it also fires when nothing ends up deleted.
    emit aboutToDeleteName();
    NamesTableModel* m = namesModel();
    const int row = NamesDBGrid->currentIndex().row();
    if (m_showsQuery || !m || row < 0 || row >= m->rowCount())
        return;
    if (MessageBox::ask(QStringLiteral("Delete record?\n\r") + deletionText(row),
                        MessageBox::Buttons::OkCancel,
                        MessageBox::Kind::Question) != MessageBox::Answer::Ok)
        return;
    {
        HourGlass wait;
        m->deleteName(row);
    }
    // Clamps past the end. For example, deleting row 3 of 4 leaves 3 rows and moves the cursor to
    // row 2.
    setCurrentRow(std::min(row, m->rowCount() - 1));
    emit currentSubjectChanged(m_lastSubject = currentPersIndex());
}

} // namespace zeltran
