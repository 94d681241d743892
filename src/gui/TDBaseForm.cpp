#include "TDBaseForm.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TDBaseForm::TDBaseForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("DBaseForm"));
}

} // namespace zeltran
