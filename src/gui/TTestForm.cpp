#include "TTestForm.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TTestForm::TTestForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("TestForm"));
}

} // namespace zeltran
