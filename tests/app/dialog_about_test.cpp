// The About box, on F1 and from the dialog's context menu.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "app/about_dlg.h"
#include "app_fixture.h"

namespace {
// Closes the About box as soon as it is shown and reports what it held.
struct AboutWatcher {
    QString title;
    QString text;
    void Arm()
    {
        QTimer::singleShot(0, [this] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            if (!about)
                return;
            title = about->windowTitle();
            text = about->TextLine()->text();
            about->accept();
        });
    }
};

TEST_F(DialogTest, F1ShowsTheAboutBox)
{
    Open();
    AboutWatcher watcher;
    watcher.Arm();
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    EXPECT_EQ(watcher.title, QStringLiteral("About Tallowmere"));
    EXPECT_EQ(watcher.text, QStringLiteral("Tallowmere    Version 1.2"));
}

TEST_F(DialogTest, ContextMenuOffersTheAboutEntry)
{
    Open();
    AboutWatcher watcher;
    QString entry;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        entry = menu->actions().front()->text();
        watcher.Arm();
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint at(900, 300); // beside the view, between the controls
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dlg->mapToGlobal(at));
    QApplication::sendEvent(dlg.get(), &event);
    QApplication::processEvents();
    EXPECT_EQ(entry, QStringLiteral("&About Brackenholt..."));
    EXPECT_EQ(watcher.title, QStringLiteral("About Tallowmere"));
}
} // namespace
