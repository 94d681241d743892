#pragma once
// The Personal window: the personal details of the subject under the cursor
// of the names list, edited in place. It follows the list as the examiner
// moves in it; what is typed goes into the personal table when a field is
// left, when the list moves to another subject and when the window closes.
// Typing into the window for a subject without a personal row creates it.
// A fixed-size dialog that stays on top, opened (not modally) by the names
// list's "Personal" button.

#include "DataBase.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zeltran {

class Session;
class TNamesListBox;
struct Forms;

class TDBaseForm : public QDialog {
    Q_OBJECT
public:
    TDBaseForm(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TDBaseForm() override;

    // The names list to follow; by default the front panel's.
    void setNamesList(TNamesListBox* list);
    // The subject shown (0: none).
    int32_t persIndex() const { return m_persIndex; }
    // Writes what was typed and not yet written.
    void flush();

    QLineEdit* edBirthDate = nullptr; // BIRTH_DATE, dd/mm/yyyy
    QPlainTextEdit* mmAddress = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edRefPhysic = nullptr;
    QPlainTextEdit* mmDiagnosis = nullptr;
    QPlainTextEdit* mmComments = nullptr;
    QPlainTextEdit* mmPrevTests = nullptr;
    QPushButton* btFinish = nullptr;

public slots:
    // Shows the personal row of another subject (writing the one shown).
    void linkToSubject(int32_t persIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormShow();
    void btFinishClick();
    void FieldEdited();
    void DataBaseClosing();

private:
    void load();
    bool birthDateText(QDate* date) const;
    void markBirthDate();

    Session& m_session;
    Forms& m_forms;
    TNamesListBox* m_namesList = nullptr;
    QMetaObject::Connection m_link;
    int32_t m_persIndex = 0;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_flushing = false;
};

} // namespace zeltran
