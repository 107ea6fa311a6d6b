// The titles as the X server has them (_NET_WM_NAME, which the window list and the title bar
// show), for the three windows and a message box: exactly the program's own, with nothing
// appended. Runs on the xcb platform under a virtual X server (xvfb-run).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "app/application.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"
#include "ui/real_platform.h"
#include "waveform/tform3.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quor {
namespace {

xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t result = XCB_ATOM_NONE;
    if (reply != nullptr) result = reply->atom;
    free(reply);
    return result;
}

QString serverTitle(QWindow* window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, static_cast<xcb_window_t>(window->winId()),
                         atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
        nullptr);
    QString title;
    if (reply != nullptr) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    }
    free(reply);
    return title;
}

TEST(WindowTitlesX11, TheServerHasExactlyTheProgramsTitles) {
    ASSERT_NE(connection(), nullptr) << "needs the xcb platform";
    test::AppFixture fx;
    QWidget* windows[] = {&fx.form1(), &fx.form2(), &fx.form3()};
    for (QWidget* window : windows) window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(serverTitle(fx.form1().windowHandle()), connectedTitle());
    for (QWidget* window : windows)
        EXPECT_EQ(serverTitle(window->windowHandle()), window->windowTitle());

    // A message box of the real platform seam: read its title while it is open, then close it.
    QString boxTitle;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxTitle = serverTitle(box->windowHandle());
            box->close();
        }
    });
    RealMessageBoxes boxes;
    boxes.show(BoxIcon::information, QStringLiteral("Open QUOR-KIT Device successful!!"));
    EXPECT_EQ(boxTitle, QStringLiteral("Quor Touch Tool"));
}

}  // namespace
}  // namespace quor

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The program's own application object, so its set-up is what is tested.
    const auto app = quor::makeGuiApplication(argc, argv);
    return RUN_ALL_TESTS();
}
