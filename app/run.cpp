#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/language.h"
#include "app/remembered_kit_choice.h"
#include "app/virtual_device_changes.h"
#include "kit/hid/hidapi_backend.h"
#include "kit/link/device_monitor.h"
#include "mainwindow/tform1.h"
#include "ui/kit_chooser_dialog.h"
#include "ui/real_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

struct Options {
    bool virtualKit = false;
    std::uint8_t chipCode = 1;
    double reportsPerSecond = 100.0;
};

std::uint8_t chipCodeForModel(const QString& model) {
    static const char* const names[] = {"QuorK3A", "QuorK3B", "QuorR5A", "QuorR5B", "QuorK4A", "QuorK4B"};
    for (int i = 0; i < 6; ++i)
        if (model.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return static_cast<std::uint8_t>(i + 1);
    if (model.compare(QLatin1String("QuorK2A"), Qt::CaseInsensitive) == 0) return 6;
    return 0;
}

Options parseOptions(const QStringList& args) {
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--virtual-kit")) {
            options.virtualKit = true;
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                const std::uint8_t code = chipCodeForModel(args[i + 1]);
                if (code == 0) throw std::runtime_error("unknown chip model " + args[i + 1].toStdString());
                options.chipCode = code;
                ++i;
            }
        } else if (args[i] == QLatin1String("--rate") && i + 1 < args.size()) {
            options.reportsPerSecond = args[++i].toDouble();
        }
    }
    return options;
}

void showError(const QString& message) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}

// An exception escaping a window behaviour ends the run the same way as one escaping start-up:
// an error box with its message, then exit code 0.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            showError(QString::fromUtf8(error.what()));
        } catch (...) {
            showError(QString());
        }
        QApplication::exit(0);
        return false;
    }
};

}  // namespace

int runApplication(int argc, char** argv) {
    GuardedApplication qtApp(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quor Touch Tool"));
    installLanguage(qtApp, requestedLanguage(QApplication::arguments()));  // before any window
    try {
        const Options options = parseOptions(QApplication::arguments());
        RealMessageBoxes boxes;
        RealFileDialogs dialogs;
        RealPause pause;
        std::unique_ptr<hid::HidBackend> hidBackend;
        std::unique_ptr<DeviceChangeSource> deviceChanges;
        if (options.virtualKit) {
            virtualkit::VirtualKit::Options kitOptions;
            kitOptions.chipCode = options.chipCode;
            kitOptions.reportsPerSecond = options.reportsPerSecond;
            auto kit = std::make_unique<virtualkit::VirtualKit>(kitOptions);
            deviceChanges = std::make_unique<VirtualKitDeviceChanges>(*kit);
            hidBackend = std::move(kit);
        } else {
            hidBackend = std::make_unique<hid::HidapiBackend>();
            deviceChanges = std::make_unique<UdevDeviceMonitor>();
        }
        KitChooserDialog chooserDialog;
        QSettings settings(QStringLiteral("Quor"), QStringLiteral("Quor Touch Tool"));
        RememberedKitChoice kitChoice(chooserDialog, settings);
        Platform platform{hidBackend.get(), &boxes, &dialogs, &pause, deviceChanges.get(), &kitChoice};
        Application app(platform);
        app.form1().show();
        QApplication::exec();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
    return 0;
}

}  // namespace quor
