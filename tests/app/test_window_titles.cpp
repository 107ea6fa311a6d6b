// Window titles are exactly what the program sets, on the window the platform shows (the QWindow
// behind each widget) and not only on the widget: nothing is appended to them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"
#include "waveform/tform3.h"

namespace quor {
namespace {

TEST(WindowTitles, ThePlatformWindowsCarryTheProgramsTitlesUnchanged) {
    for (bool kitPlugged : {false, true}) {
        test::AppFixtureOptions options;
        options.kitPlugged = kitPlugged;
        test::AppFixture fx(options);
        const QString mainTitle = kitPlugged ? connectedTitle() : unconnectedTitle();
        EXPECT_EQ(mainTitle, QStringLiteral("Quor Touch Tool V2.0") + QString(23, ' ') +
                                 (kitPlugged ? QStringLiteral("QuorKit connected")
                                             : QStringLiteral("QuorKit unconnected")));
        QWidget* windows[] = {&fx.form1(), &fx.form2(), &fx.form3()};
        for (QWidget* window : windows) window->show();
        EXPECT_EQ(fx.form1().windowTitle(), mainTitle);
        for (QWidget* window : windows) {
            ASSERT_NE(window->windowHandle(), nullptr);
            EXPECT_FALSE(window->windowTitle().isEmpty());
            EXPECT_EQ(window->windowHandle()->title(), window->windowTitle());
        }
        // The platform appends the application display name to every title when one is set.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
}

}  // namespace
}  // namespace quor
