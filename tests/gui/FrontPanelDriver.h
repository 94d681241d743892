#pragma once
// Driving the front panel as the examiner does: waiting for the windows of
// the start, typing into the subject grid.
#include "TAboutBox.h"
#include "TMainForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zeltran::test {

struct FrontPanelDriver {
    template <class F> static bool waitFor(F ready) {
        for (int i = 0; i < 500 && !ready(); ++i)
            QTest::qWait(10);
        return ready();
    }
    static bool aboutBoxShown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TAboutBox*>(w) && w->isVisible())
                return true;
        return false;
    }
    static void closeAboutBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TAboutBox*>(w); box && box->isVisible())
                box->OKButton->click();
    }
    // Shows the front panel, waits for its showing to finish (the about box
    // closed) and for the keyboard to be in it.
    static TMainForm* showPanel(TMainForm* f) {
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        EXPECT_TRUE(waitFor([] { return aboutBoxShown(); }));
        closeAboutBox();
        f->activateWindow();
        EXPECT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
        return f;
    }
    // Types into a cell of the subject grid.
    static void type(TMainForm* f, int row, const QString& text) {
        if (!f->inplaceEditor() || f->StringGrid1->currentRow() != row) {
            f->StringGrid1->setFocus();
            f->StringGrid1->setCurrentCell(row, 1);
        }
        for (QChar c : text) {
            QWidget* target =
                f->inplaceEditor() ? static_cast<QWidget*>(f->inplaceEditor()) : f->StringGrid1;
            QTest::keyClick(target, c.toLatin1());
        }
    }
    static void press(TMainForm* f, Qt::Key key) {
        QWidget* target =
            f->inplaceEditor() ? static_cast<QWidget*>(f->inplaceEditor()) : f->StringGrid1;
        QTest::keyClick(target, key);
    }
};

} // namespace zeltran::test
