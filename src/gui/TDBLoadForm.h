#pragma once
// The retrieve window: stored tests found by a query.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TDBLoadForm : public QDialog {
    Q_OBJECT
public:
    TDBLoadForm(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
