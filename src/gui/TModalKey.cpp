#include "TModalKey.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TModalKey::TModalKey(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("ModalKey"));
}

} // namespace zeltran
