// Windows on a 1366 x 768 screen (see the test's environment), under a window manager that
// frames a window only after it is shown, with a 30-pixel title bar: when the program places a
// fresh window, Qt knows nothing of that title bar yet. Every window's frame, title bar included,
// must open inside the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "registers/tform2.h"
#include "tests/mainwindow/main_window_support.h"
#include "ui/window_placement.h"

namespace quor {
namespace {

const QMargins titleBarFrame(4, 30, 4, 4);

class LaptopScreenPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        test::AppFixtureOptions noKit;
        noKit.kitPlugged = false;
        fx = std::make_unique<test::AppFixture>(noKit);
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(1366, 768)) << "runs on the 1366 x 768 test screen";
        auto* placement = fx->form1().findChild<WindowPlacement*>();
        ASSERT_NE(placement, nullptr);
        placement->setFrameOf([](const QWidget&) { return titleBarFrame; });
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    }

    // The frame the window manager draws round the window where it stands now.
    static QRect drawnFrame(const QWidget& window) {
        return window.geometry().marginsAdded(titleBarFrame);
    }

    std::unique_ptr<test::AppFixture> fx;
    QRect screen;
};

TEST_F(LaptopScreenPlacement, TheRegisterWindowOpensWithItsTitleBarOnTheScreen) {
    TForm1& main = fx->form1();
    main.move(0, 0);
    main.show();
    EXPECT_TRUE(screen.contains(drawnFrame(main))) << drawnFrame(main).top();
    main.Button(1)->click();  // the register window, beside the main window
    TForm2& registers = fx->form2();
    ASSERT_TRUE(registers.isVisible());
    EXPECT_TRUE(screen.contains(drawnFrame(registers)))
        << drawnFrame(registers).left() << ", " << drawnFrame(registers).top();
    EXPECT_EQ(registers.size(), QSize(347, 704));
}

TEST_F(LaptopScreenPlacement, ToolWindowsOpenOnTheScreenToo) {
    TForm1& main = fx->form1();
    main.show();
    auto* margins = main.findChild<QWidget*>(QStringLiteral("TouchMarginsWindow"));
    auto* open = main.findChild<QPushButton*>(QStringLiteral("MarginsButton"));
    ASSERT_NE(margins, nullptr);
    ASSERT_NE(open, nullptr);
    margins->move(1200, 600);  // where it was left on a larger screen, say
    open->click();
    ASSERT_TRUE(margins->isVisible());
    EXPECT_TRUE(screen.contains(drawnFrame(*margins)))
        << drawnFrame(*margins).left() << ", " << drawnFrame(*margins).top();
}

}  // namespace
}  // namespace quor
