#include "TWheel.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TWheel::TWheel(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("Wheel"));
}

} // namespace zeltran
