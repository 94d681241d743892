#pragma once
// The Personal window: a subject's personal details.

#include <QDialog>

namespace zeltran {

class Session;
struct Forms;

class TDBaseForm : public QDialog {
    Q_OBJECT
public:
    TDBaseForm(Session& session, Forms& forms, QWidget* parent = nullptr);

protected:
    Session& m_session;
    Forms& m_forms;
};

} // namespace zeltran
