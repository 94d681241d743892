#pragma once
// The examiner's blind word prompt.

#include "TModalKey.h"

namespace zeltran {

class TModalWord : public TModalKey {
    Q_OBJECT
public:
    TModalWord(Session& session, Forms& forms, QWidget* parent = nullptr);
};

} // namespace zeltran
