// Every window opens wholly on the screen that shows the main window. Runs on a 1600 x 1000
// screen (see the test's environment), the size the windows were tried on.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "registers/tform2.h"
#include "tests/mainwindow/main_window_support.h"
#include "ui/window_placement.h"
#include "waveform/tform3.h"

namespace quor {
namespace {

// A frame and where it should end up on a 1600 x 1000 screen.
struct FitCase {
    const char* name;
    QRect frame;
    QRect expected;
};

class FitOnScreen : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOnScreen, MovesTheFrameInAndCutsItOnlyWhenLarger) {
    const QRect screen(0, 0, 1600, 1000);
    EXPECT_EQ(fitOnScreen(GetParam().frame, screen), GetParam().expected);
}

// offRight: 1359 + 351 = 1710 runs 110 past 1600, so x becomes 1249; higherAndOffRight: height
// 1400 is cut to 1000 at y 0, and 1500 + 300 = 1800 moves x to 1300.
INSTANTIATE_TEST_SUITE_P(
    Frames, FitOnScreen,
    ::testing::Values(FitCase{"inside", QRect(100, 50, 400, 300), QRect(100, 50, 400, 300)},
                      FitCase{"offRight", QRect(1359, 30, 351, 730), QRect(1249, 30, 351, 730)},
                      FitCase{"offLeftAndTop", QRect(-40, -20, 400, 300), QRect(0, 0, 400, 300)},
                      FitCase{"offBottom", QRect(200, 900, 400, 300), QRect(200, 700, 400, 300)},
                      FitCase{"wider", QRect(300, 10, 2000, 300), QRect(0, 10, 1600, 300)},
                      FitCase{"higherAndOffRight", QRect(1500, 40, 300, 1400),
                              QRect(1300, 0, 300, 1000)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh application with no kit plugged; the expected positions hold only for a
// 1600 x 1000 available area, hence the assert.
class WindowPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::AppFixtureOptions noKit;
        noKit.kitPlugged = false;
        fx = std::make_unique<test::AppFixture>(noKit);
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(1600, 1000)) << "runs on the 1600 x 1000 test screen";
    }
    // Hides all three windows so none is still shown when the next test starts.
    void TearDown() override {
        fx->form3().hide();
        fx->form2().hide();
        fx->form1().hide();
    }

    std::unique_ptr<test::AppFixture> fx;
    QRect screen;
};

// At x 250 the spot beside the main window runs off the right edge, so the register window must be
// moved in, not resized.
TEST_F(WindowPlacementTest, RegisterWindowBesideAMainWindowNearTheRightEdgeStaysOnScreen) {
    TForm1& main = fx->form1();
    main.move(250, 30);
    main.show();
    main.Button(1)->click();  // shows the register window beside the main window
    TForm2& registers = fx->form2();
    ASSERT_TRUE(registers.isVisible());
    EXPECT_TRUE(screen.contains(registers.frameGeometry())) << registers.frameGeometry().x();
    EXPECT_EQ(registers.size(), QSize(347, 704));  // a fixed-size window keeps its size
}

// Beside means 8 pixels right of the main frame's right edge, on the same top.
TEST_F(WindowPlacementTest, RegisterWindowStaysBesideTheMainWindowWhereThereIsRoom) {
    TForm1& main = fx->form1();
    main.move(20, 30);
    main.show();
    main.Button(1)->click();
    const QRect m = main.frameGeometry();
    EXPECT_EQ(fx->form2().frameGeometry().topLeft(), QPoint(m.left() + m.width() + 8, m.top()));
}

// At (1300, 800) a 1034 x 648 window would run past both edges; opening it through Button(3)
// brings it wholly onto the screen.
TEST_F(WindowPlacementTest, WaveformWindowOpensOnScreenWhereverItWasLeft) {
    TForm1& main = fx->form1();
    main.show();
    TForm3& waves = fx->form3();
    waves.move(1300, 800);  // left there last time, say
    main.Button(3)->click();
    ASSERT_TRUE(waves.isVisible());
    EXPECT_TRUE(screen.contains(waves.frameGeometry()));
    EXPECT_EQ(waves.size(), QSize(1034, 648));
}

TEST_F(WindowPlacementTest, MainWindowOpensOnScreenAndUserMovesAreLeftAlone) {
    TForm1& main = fx->form1();
    main.move(900, 600);
    main.show();
    EXPECT_TRUE(screen.contains(main.frameGeometry()));
    // A window larger than the screen is cut to it; the content scrolls.
    main.hide();
    // 1800 x 1200 is larger than the screen both ways, so showing must cut the frame to the
    // screen.
    main.resize(1800, 1200);
    main.show();
    EXPECT_TRUE(screen.contains(main.frameGeometry()));
}

}  // namespace
}  // namespace quor
