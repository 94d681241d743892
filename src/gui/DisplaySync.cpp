#include "DisplaySync.h"

#include <QGuiApplication>

#ifdef ZELTRAN_HAVE_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace zeltran {

bool CompleteDisplayFlush() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
#ifdef ZELTRAN_HAVE_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        // The reply comes after the server has processed every earlier request.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
#endif
    // QGuiApplication::sync() also delivers queued window-system events.
    QGuiApplication::sync();
    return true;
}

} // namespace zeltran
