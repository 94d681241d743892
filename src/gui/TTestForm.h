#pragma once
// The test-mode window: runs the phases of a test in turn.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TTestForm : public QDialog {
    Q_OBJECT
public:
    TTestForm(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
