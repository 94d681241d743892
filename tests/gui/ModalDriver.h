#pragma once
// Drives modal dialogs from inside their own event loops. Each action runs
// once a dialog of the wanted type is the active modal widget. Guards fail
// the test and close the dialog when none appears or one stays open, so no
// exec() can hang a test run. Every timer dies with the driver, so nothing
// reaches into the next test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zeltran::test {

class ModalDriver {
public:
    ModalDriver() : m_context(std::make_unique<QObject>()) {}

    // Runs action on the next modal dialog of type T.
    template <class T> void onNext(std::function<void(T*)> action, int timeoutMs = 5000) {
        auto* poll = new QTimer(m_context.get());
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, clock, action, timeoutMs] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll->stop();
                action(dialog);
                closeLater(dialog, timeoutMs, "modal dialog left open by the test");
            } else if (clock->elapsed() > timeoutMs) {
                poll->stop();
                ADD_FAILURE() << "no modal dialog of the expected type appeared";
                closeActive();
            }
        });
        poll->start();
    }

    // Fails and closes whatever modal dialog is still open after timeoutMs.
    void guard(int timeoutMs = 10000) {
        QTimer::singleShot(timeoutMs, m_context.get(), [] {
            if (QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal dialog did not close";
                closeActive();
            }
        });
    }

private:
    void closeLater(QWidget* dialog, int timeoutMs, const char* why) {
        QPointer<QWidget> guarded = dialog;
        QTimer::singleShot(timeoutMs, m_context.get(), [guarded, why] {
            if (guarded && guarded->isVisible()) {
                ADD_FAILURE() << why;
                close(guarded);
            }
        });
    }
    static void close(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
    static void closeActive() {
        if (QWidget* w = QApplication::activeModalWidget())
            close(w);
    }

    std::unique_ptr<QObject> m_context;
};

} // namespace zeltran::test
