/*
 * Runs the windowed program on the real HID backend and udev device monitor, showing any exception
 * that escapes start-up or the event loop in an error box.
 */
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/startup/application.h"
#include "kit/hid/hidapi_backend.h"
#include "kit/link/device_monitor.h"
#include "mainwindow/tform1.h"
#include "ui/real_platform.h"

namespace quor {

int runApplication(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    // This name is also the title of the error boxes below.
    QApplication::setApplicationDisplayName(QStringLiteral("Quor Touch Tool"));
    try {
        hid::HidapiBackend hidBackend;
        UdevDeviceMonitor deviceMonitor;
        RealMessageBoxes boxes;
        RealFileDialogs dialogs;
        RealPause pause;
        Platform platform{&hidBackend, &boxes, &dialogs, &pause, &deviceMonitor};
        Application app(platform);
        app.form1().show();
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromUtf8(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString());
    }
    // The exit code is 0 whether the run ended normally or after an error box.
    return 0;
}

}  // namespace quor
