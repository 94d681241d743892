#pragma once
// Runs an action on the next modal window from inside its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zeltran::test {

// Runs fn on the next modal window other than except; when none comes up in
// time the test fails and every modal window is closed, so that an exec()
// never hangs. fn is expected to close the window.
inline void whenModal(const std::function<void(QWidget*)>& fn, QWidget* except = nullptr,
                      int timeoutMs = 10000) {
    auto* poll = new QTimer;
    auto* guard = new QTimer;
    guard->setSingleShot(true);
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != except) {
            poll->stop();
            guard->stop();
            poll->deleteLater();
            guard->deleteLater();
            fn(w);
        }
    });
    QObject::connect(guard, &QTimer::timeout, [=] {
        ADD_FAILURE() << "no modal window came up";
        poll->stop();
        poll->deleteLater();
        guard->deleteLater();
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    poll->start(20);
    guard->start(timeoutMs);
}

} // namespace zeltran::test

using zeltran::test::whenModal;
