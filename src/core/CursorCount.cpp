/*
 * Keeps a show/hide counter for the mouse pointer, which is blank while the count is negative.
 * apply() swaps the application's override cursor only when that state changes and a
 * QGuiApplication exists.
 */
#include "CursorCount.h"

#include <QCursor>
#include <QGuiApplication>

namespace zeltran {

namespace {
int g_count = 0;
bool g_blanked = false;

void apply() {
    const bool hide = g_count < 0;
    if (hide == g_blanked || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (hide)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_blanked = hide;
}
} // namespace

int ShowCursorStep(bool show) {
    g_count += show ? 1 : -1;
    apply();
    return g_count;
}

int CursorDisplayCount() {
    return g_count;
}

void SetCursorCount(int n) {
    // Bounded, so that a wild target cannot spin.
    if (n < -1000 || n > 1000)
        return;
    // The first step down always runs, which yields the current count; further steps then move it
    // to n. Example: from count 2 with n=0 this gives 1, then 0.
    int count = ShowCursorStep(false);
    while (count < n)
        count = ShowCursorStep(true);
    while (count > n)
        count = ShowCursorStep(false);
}

} // namespace zeltran
