#pragma once
// The examiner's key prompt.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TModalKey : public QDialog {
    Q_OBJECT
public:
    TModalKey(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
