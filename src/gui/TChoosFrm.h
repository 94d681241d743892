#pragma once
// The results map over the wheel.

#include "TWheel.h"

namespace zeltran {

class TChoosFrm : public TWheel {
    Q_OBJECT
public:
    TChoosFrm(Session& session, Forms& forms, QWidget* parent = nullptr);
};

} // namespace zeltran
