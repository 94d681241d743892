#include "TModalWord.h"

#include "Forms.h"
#include "Session.h"

namespace zeltran {

TModalWord::TModalWord(Session& session, Forms& forms, QWidget* parent)
    : TModalKey(session, forms, parent) {
    setObjectName(QStringLiteral("ModalWord"));
}

} // namespace zeltran
