#include "TChoosFrm.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TChoosFrm::TChoosFrm(Session& session, Forms& forms, QWidget* parent)
    : TWheel(session, forms, parent) {
    setObjectName(QStringLiteral("ChoosFrm"));
}

} // namespace zeltran
