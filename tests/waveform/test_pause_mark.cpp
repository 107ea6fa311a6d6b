// "暂停显示" keeps its text; the paused state shows as the button held down and a mark on the
// waveform chart, both following every toggle.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QPushButton>

#include "tests/support/app_fixture.h"
#include "waveform/pause_mark.h"
#include "waveform/tform3.h"

namespace quor {
namespace {

TEST(PauseMark, ShowsThePausedDisplayWithoutChangingTheButtonText) {
    test::AppFixture fx;
    TForm3& w = fx.form3();
    QPushButton* pause = w.Button(2);
    auto* mark = w.findChild<PauseMark*>();
    ASSERT_NE(mark, nullptr);
    const QString text = pause->text();
    EXPECT_TRUE(pause->isCheckable());
    EXPECT_FALSE(pause->isChecked());
    EXPECT_FALSE(mark->markShown());

    pause->click();
    EXPECT_EQ(w.displayPaused, 1);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_TRUE(mark->markShown());
    EXPECT_EQ(mark->mark()->text(), PauseMark::markText());
    EXPECT_EQ(mark->mark()->parentPlot(), w.Chart1);
    EXPECT_EQ(pause->text(), text);

    pause->click();
    EXPECT_EQ(w.displayPaused, 0);
    EXPECT_FALSE(pause->isChecked());
    EXPECT_FALSE(mark->markShown());
    EXPECT_EQ(pause->text(), text);
}

TEST(PauseMark, FollowsAPauseToggledWithoutTheButton) {
    test::AppFixture fx;
    TForm3& w = fx.form3();
    auto* mark = w.findChild<PauseMark*>();
    ASSERT_NE(mark, nullptr);
    w.Button2Click();
    mark->follow();
    EXPECT_TRUE(w.Button(2)->isChecked());
    EXPECT_TRUE(mark->markShown());
}

}  // namespace
}  // namespace quor
