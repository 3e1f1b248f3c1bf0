// The field-accuracy selector beside the display selectors: its items, the
// exchange with the case in both directions, and that a run, which reads
// the choice, holds it fixed.
#include <QLabel>

#include "app_fixture.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace {
class AccuracyTest : public DialogTest {
protected:
    QComboBox* Accuracy() const { return qobject_cast<QComboBox*>(dlg->Control(kIdFieldAccuracy)); }

    // A valid case file without a field, with the given choice.
    QString CaseFile(const char* name, int32_t fieldAccuracy)
    {
        CAParam param = small_case::Inputs();
        param.m_fieldAccuracy = fieldAccuracy;
        FormatLayerTexts(param);
        param = small_case::Validated(param);
        CAData none;
        const QString path = dir.filePath(QString::fromLatin1(name));
        SaveCaseFile(path.toStdString(), param, none);
        return path;
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(AccuracyTest, SelectorIsAFixedListBesideTheDisplaySelectors)
{
    Open();
    QComboBox* s = Accuracy();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isEditable());
    ASSERT_EQ(s->count(), 2);
    EXPECT_EQ(s->itemText(0), QStringLiteral(" standard"));
    EXPECT_EQ(s->itemText(1), QStringLiteral(" to the edge"));
    EXPECT_EQ(s->currentIndex(), 0);
    // Its label on its left, and the column of the other selectors.
    const QWidget* viewPlane = dlg->Control(kIdViewPlane);
    EXPECT_EQ(s->geometry().left(), viewPlane->geometry().left());
    EXPECT_EQ(s->geometry().width(), viewPlane->geometry().width());
    EXPECT_LT(s->geometry().bottom(), viewPlane->geometry().top());
    bool labelled = false;
    for (const QLabel* l : dlg->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Field Accuracy")) {
            labelled = true;
            EXPECT_LT(l->geometry().right(), s->geometry().left());
            EXPECT_LT(l->geometry().top(), s->geometry().bottom());
            EXPECT_GT(l->geometry().bottom(), s->geometry().top());
        }
    EXPECT_TRUE(labelled);
}

TEST_F(AccuracyTest, ChoiceIsTakenIntoTheCaseByTheExchange)
{
    Open();
    Choose(kIdFieldAccuracy, 1);
    Click(kIdRedraw);
    EXPECT_EQ(dlg->m_param.m_fieldAccuracy, 1);
    Choose(kIdFieldAccuracy, 0);
    ASSERT_TRUE(dlg->UpdateData(true));
    EXPECT_EQ(dlg->m_param.m_fieldAccuracy, 0);
}

TEST_F(AccuracyTest, LoadedCaseShowsItsChoice)
{
    Open();
    const QString edge = CaseFile("edge.tmcase", 1);
    const QString standard = CaseFile("standard.tmcase", 0);
    files.openPath = edge;
    Click(kIdOpen);
    // A file without a field says only that.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No valid data available."});
    EXPECT_EQ(dlg->m_param.m_fieldAccuracy, 1);
    EXPECT_EQ(Accuracy()->currentIndex(), 1);
    files.openPath = standard;
    Click(kIdOpen);
    EXPECT_EQ(dlg->m_param.m_fieldAccuracy, 0);
    EXPECT_EQ(Accuracy()->currentIndex(), 0);
}

TEST_F(AccuracyTest, RunTakesTheChoiceAndHoldsItFixed)
{
    Open();
    EnterSmallCase();
    Choose(kIdFieldAccuracy, 1);
    WatchRunEnd();
    Click(kIdCalculate);
    // The run reads the case: the choice cannot change until it has ended.
    EXPECT_EQ(dlg->m_param.m_fieldAccuracy, 1);
    EXPECT_FALSE(Accuracy()->isEnabled());
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(Accuracy()->isEnabled());
    EXPECT_EQ(Accuracy()->currentIndex(), 1);
    EXPECT_TRUE(dlg->m_data.m_valid);
}
