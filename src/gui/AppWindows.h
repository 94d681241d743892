#pragma once
// Creates the long-lived windows in their start-up order and destroys them
// in reverse order at exit.

#include "Forms.h"

#include <memory>

namespace zeltran {

class Session;

class AppWindows {
public:
    explicit AppWindows(Session& session);
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    Forms forms;

private:
    struct Owned;
    std::unique_ptr<Owned> m_owned;
};

// Shows the program's messages in real message boxes, and the real print dialog.
void InstallMessageBoxPresenter();

} // namespace zeltran
