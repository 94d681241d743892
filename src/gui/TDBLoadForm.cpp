#include "TDBLoadForm.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TDBLoadForm::TDBLoadForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("DBLoadForm"));
}

} // namespace zeltran
