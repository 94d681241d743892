#pragma once
// The view and save window of the test in memory.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TViewForm : public QDialog {
    Q_OBJECT
public:
    TViewForm(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
