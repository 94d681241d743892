#pragma once
// The test parameters window.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TVeriParam : public QDialog {
    Q_OBJECT
public:
    TVeriParam(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
