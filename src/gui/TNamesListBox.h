#pragma once
// The names list ("List of names", the front panel's DBGridBox): the grid
// NamesDBGrid over the NAMES table in LAST_FIRST order, the hints, and the
// "Personal" button. It owns what is done to subjects from the front panel:
// ShowNamesList, LookUpSubject and SelectSubject, and the list's own keys
// (Ins inserts a name, Ctrl+Del deletes one after "Delete record?").
//
// The front panel places it, routes its keys to it, and reacts to its
// signals: subjectSelected() (refresh as after choosing a subject, close the
// Personal window), rowActivated() (a double click: choose, or store an
// import), personalRequested(), escapePressed(), refreshRequested().
//
// While an import waits for a choice among several names, the grid shows
// the look-up query (showQuery()) instead of the names; showNames() puts it
// back.

#include <QGroupBox>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QStandardItemModel;

namespace zeltran {

class DataBase;
class NamesTableModel;
class Session;
class TNamesGrid;

class TNamesListBox : public QGroupBox {
    Q_OBJECT
public:
    TNamesListBox(Session& session, DataBase* db, QWidget* parent = nullptr);
    ~TNamesListBox() override;

    TNamesGrid* NamesDBGrid = nullptr;
    QPushButton* btPers = nullptr;

    // Without a data base: nothing. Otherwise closes the look-up query,
    // puts the grid on the name nearest to LastName and shows the list.
    void ShowNamesList();
    // Looks up the typed LastName and/or PersIndex and acts on the result:
    // a single match is chosen, several open the list, an unknown ID gives
    // "Patient ID probably wrong", an unknown name may be inserted.
    void LookUpSubject();
    // Takes the subject from the look-up query when it holds rows, otherwise
    // from the current row of the list (posting it first); then
    // subjectSelected() is emitted.
    void SelectSubject();

    // Ins: a new row named after LastName (the caller sets it), current and
    // ready to be typed over.
    void insertName();
    // Ctrl+Del: asks "Delete record?" and deletes the current subject with
    // its tests, trials and personal row.
    void deleteCurrentName();
    // Posts what was typed into the list; false when it could not be written.
    bool post();

    // The grid shows the look-up query (Query1) instead of the names.
    void showQuery();
    void showNames();
    bool showsQuery() const { return m_showsQuery; }
    // Asked before the list leaves the subjects of a waiting import for any
    // other content (the names, a new row, a look-up): completes or discards
    // the import; false keeps the list as it is.
    std::function<bool()> leaveQuery;

    // The subject under the cursor of the names (0 when none).
    int32_t currentPersIndex() const;
    // Puts the cursor on a subject's row; false when it is not listed.
    bool locateSubject(int32_t persIndex);
    NamesTableModel* namesModel() const;

signals:
    void subjectSelected();
    void rowActivated();
    void personalRequested();
    void escapePressed();
    // Ctrl+Del: sent before the question, so that the front panel can clear
    // its subject fields.
    void aboutToDeleteName();
    // A look-up without a data base: the front panel only refreshes.
    void refreshRequested();
    // The cursor moved to another subject (the Personal window follows).
    void currentSubjectChanged(int32_t persIndex);

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void bindNames();
    void unbindNames();
    void CurrentRowChanged();
    void NamesDBGridDblClick();
    void NamesDBGridInsert();

private:
    // Whether the list may leave a waiting import's subjects (leaveQuery).
    bool mayLeaveQuery();
    void setCurrentRow(int row);
    // What Ctrl+Del on a row deletes, for the question.
    QString deletionText(int row) const;
    void fillQueryModel();
    void postAndStay();

    Session& m_session;
    DataBase* m_db;
    QStandardItemModel* m_queryModel = nullptr;
    bool m_showsQuery = false;
    bool m_postPending = false;
    int32_t m_lastSubject = -1;
};

} // namespace zeltran
