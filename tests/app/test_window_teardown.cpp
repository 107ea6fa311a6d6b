// Windows destroyed while one of their boxes has the focus and holds typed text not yet
// committed. Leaving such a box commits it, but hiding a window that is being destroyed takes
// the focus away too: no behaviour may run then, on a window whose own part is already gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

// One window on a session of the test's own, which outlives the window. No kit is plugged in,
// so a behaviour shows itself in the session alone.
struct Session {
    Session() {
        virtualkit::VirtualKit::Options options;
        options.plugged = false;
        options.streaming = false;
        kit = std::make_unique<virtualkit::VirtualKit>(options);
        platform = Platform{kit.get(), &boxes, &dialogs, &pause, nullptr, nullptr};
        link = std::make_unique<KitLink>(state, platform);
    }
    ~Session() { link.reset(); }

    SessionState state;
    std::unique_ptr<virtualkit::VirtualKit> kit;
    test::ScriptedBoxes boxes;
    test::ScriptedDialogs dialogs;
    test::RecordedPause pause;
    Platform platform;
    std::unique_ptr<KitLink> link;
};

struct TeardownCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Session&)> makeWindow;
    // The box that gets the focus and the typing.
    std::function<QLineEdit*(QWidget&)> box;
    // What committing the box would change in the session.
    std::function<int(const SessionState&)> committed;
    std::function<int(const SessionState&)> pending;
};

void PrintTo(const TeardownCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowTeardown : public ::testing::TestWithParam<TeardownCase> {};

TEST_P(WindowTeardown, ADestroyedWindowRunsNoBehaviourOfItsFocusedBox) {
    const TeardownCase& c = GetParam();
    Session session;
    std::unique_ptr<QWidget> window = c.makeWindow(session);
    window->show();
    QApplication::setActiveWindow(window.get());
    QLineEdit* box = c.box(*window);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    box->clear();
    QTest::keyClicks(box, QStringLiteral("12"));
    ASSERT_EQ(c.pending(session.state), 1);
    const int before = c.committed(session.state);

    window.reset();

    EXPECT_EQ(c.pending(session.state), 1) << "the box's exit behaviour ran";
    EXPECT_EQ(c.committed(session.state), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTeardown,
    ::testing::Values(
        TeardownCase{"register_window_row_3",
                     [](Session& s) { return std::make_unique<TForm2>(s.state, s.platform); },
                     [](QWidget& w) -> QLineEdit* { return static_cast<TForm2&>(w).Edit(3); },
                     [](const SessionState& s) { return int{s.registerImage[21]}; },
                     [](const SessionState& s) { return int{s.registerEditPending[2]}; }},
        TeardownCase{
            "main_window_threshold_of_key_0",
            [](Session& s) { return std::make_unique<TForm1>(s.state, s.platform, *s.link); },
            [](QWidget& w) -> QLineEdit* { return static_cast<TForm1&>(w).Edit(18); },
            [](const SessionState& s) { return int{s.registerImage[0]}; },
            [](const SessionState& s) { return int{s.thresholdEditPending[0]}; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
