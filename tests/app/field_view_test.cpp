// The field view and its window: the window points at the view, so it must
// not outlive it, whichever of the view and the window's parent goes first.
#include <QWidget>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/field_view.h"

namespace {
const QRect kViewRect(0, 0, 320, 240);

TEST(FieldView, ItsWindowIsDeletedWithIt)
{
    EnsureQApplication();
    QWidget parent;
    {
        CFieldView view;
        QWidget* window = view.Create(&parent, kViewRect);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(parent.findChild<QWidget*>(QStringLiteral("Output")), window);
        EXPECT_NE(view.View().m_host, nullptr);
    }
    // Left behind, the window would write into the deleted view when the
    // parent deletes it.
    EXPECT_EQ(parent.findChild<QWidget*>(QStringLiteral("Output")), nullptr);
}

TEST(FieldView, AParentDeletedFirstTakesTheWindowAndTheViewForgetsIt)
{
    EnsureQApplication();
    CFieldView view;
    auto* parent = new QWidget;
    view.Create(parent, kViewRect);
    delete parent;
    EXPECT_EQ(view.Widget(), nullptr);
    EXPECT_EQ(view.View().m_host, nullptr);
}
} // namespace
