// The about box: its texts, and OK (also by Enter) closing it.
#include "TAboutBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zeltran;

TEST(AboutBox, ShowsProductVersionAndThisPlatform) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Zeltran"));
    EXPECT_TRUE(box.Version->text().startsWith(QStringLiteral("Version ")));
    // The text must go past the prefix, so a bare "Version " with no number after it fails.
    EXPECT_GT(box.Version->text().size(), QStringLiteral("Version ").size());
    EXPECT_EQ(box.Comments->text(), QStringLiteral("Linux desktops (X11, Wayland)"));
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
}

TEST(AboutBox, OkAndEnterCloseIt) {
    QWidget owner;
    owner.show();
    // The same run happens twice: the first pass clicks OK and the second presses Enter, on a
    // fresh box each time.
    for (const bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "OK");
        QPointer<TAboutBox> shown;
        bool guardFired = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            // The box is looked for among modal widgets, so it must be shown modally. Once `shown`
            // is set, later ticks return early, so the click or key is sent only once per pass.
            if (!box || !box->isVisible() || shown)
                return;
            shown = box;
            EXPECT_EQ(box->parentWidget(), &owner);
            if (byEnter)
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            else
                QTest::mouseClick(box->OKButton, Qt::LeftButton);
        });
        poll.start();
        // The guard dies with this pass, so it never reaches into a later test.
        QTimer::singleShot(5000, &poll, [&] {
            guardFired = true;
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        // The poll and guard timers fire from inside this call, because it returns only after the
        // box has closed.
        ShowAboutBox(&owner);
        EXPECT_FALSE(guardFired);
        // Pending events are flushed first, so a deletion queued when the box closed can run
        // before the QPointer is checked.
        QApplication::processEvents();
        EXPECT_TRUE(shown.isNull()) << "the box frees itself when closed";
    }
}
