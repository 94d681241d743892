#include "TViewForm.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TViewForm::TViewForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("ViewForm"));
}

} // namespace zeltran
