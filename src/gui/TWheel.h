#pragma once
// The full-screen test screen and the base of every wheel window.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TWheel : public QDialog {
    Q_OBJECT
public:
    TWheel(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
