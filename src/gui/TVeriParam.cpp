#include "TVeriParam.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TVeriParam::TVeriParam(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("VeriParam"));
}

} // namespace zeltran
