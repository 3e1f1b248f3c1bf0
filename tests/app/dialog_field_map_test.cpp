// The "Field Map" check box under Presentation Mode: it sets the case's
// choice, the view shows the map at once, and a loaded case shows its own.
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "app_fixture.h"

namespace {

// Checks that the field map choice travels between the check box, the case's m_fieldMap and the
// picture in the view. The fixture reads the view in two ways: OnScreen copies the pixels that are
// on the screen already, while Repainted makes the widget paint itself afresh. If the two agree
// after a click, the screen was up to date without a further event.
class FieldMapDialogTest : public DialogTest {
protected:
    QCheckBox* Box() const { return qobject_cast<QCheckBox*>(dlg->Control(kIdFieldMap)); }
    // The view's client area as last painted on the screen.
    QImage OnScreen() const
    {
        QWidget* w = dlg->m_view.Widget();
        // contentsRect is in the view's own coordinates, but grabWindow gets the dialog's window,
        // so the rectangle is moved into the dialog's coordinates first.
        const QRect c = w->contentsRect().translated(w->mapTo(dlg.get(), QPoint(0, 0)));
        return QGuiApplication::primaryScreen()
            ->grabWindow(dlg->winId(), c.x(), c.y(), c.width(), c.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Repainted() const
    {
        // QWidget::grab renders the widget anew, so this picture is current even if the screen is
        // stale. Both pictures are converted to the same format to be comparable.
        QWidget* w = dlg->m_view.Widget();
        return w->grab(w->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(FieldMapDialogTest, CheckBoxSitsUnderPresentationModeAboveFieldAccuracy)
{
    Open();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text(), QStringLiteral("  Field Map"));
    EXPECT_FALSE(Box()->isChecked());
    const QRect box = Box()->geometry();
    const QRect presentation = dlg->Control(kIdPresentation)->geometry();
    EXPECT_EQ(box.left(), presentation.left());
    EXPECT_GT(box.top(), presentation.bottom());
    EXPECT_LT(box.bottom(), dlg->Control(kIdFieldAccuracy)->geometry().top());
}

TEST_F(FieldMapDialogTest, CheckBoxSetsTheChoiceAndRepaintsAtOnce)
{
    Open();
    CalculateSmallCase();
    const QImage plain = OnScreen();

    Click(kIdFieldMap);
    EXPECT_EQ(dlg->m_param.m_fieldMap, 1);
    const QImage mapped = OnScreen();
    EXPECT_NE(mapped, plain) << "the map is on the screen without another event";
    EXPECT_EQ(mapped, Repainted());

    Click(kIdFieldMap);
    EXPECT_EQ(dlg->m_param.m_fieldMap, 0);
    EXPECT_EQ(OnScreen(), plain);
}

TEST_F(FieldMapDialogTest, ExchangeCarriesTheChoiceBothWays)
{
    Open();
    dlg->m_param.m_fieldMap = 1;
    // UpdateData(false) fills the controls from the case, and UpdateData(true) reads them back
    // into it.
    ASSERT_TRUE(dlg->UpdateData(false));
    EXPECT_TRUE(Box()->isChecked());
    Box()->setChecked(false);
    ASSERT_TRUE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->m_param.m_fieldMap, 0);
}
