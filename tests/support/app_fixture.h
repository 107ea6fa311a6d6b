#pragma once
// The whole three-window application, headless, on a virtual kit with scripted boxes, dialogs,
// pauses and device changes. Building it runs the real start-up, the first connection included.
//
//   quor::test::AppFixture fx;                       // kit present at index 0, chip code 1
//   fx.form1().Edit(18)->setText("0CH");             // widgets by form number
//   fx.frames();                                     // every frame the kit received
//   fx.applyReport({...});                           // decode one report now, as the reader would
//   fx.kit.step(); fx.settle();                      // or let the real reader carry it
//                                                    // (settle() returns once the link is idle)
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/virtual_device_changes.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor::test {

struct AppFixtureOptions {
    bool kitPlugged = true;
    int kitIndex = 0;
    int interfaceCount = 4;
    std::uint8_t chipCode = 1;
    bool listFails = false;
    // Deliver device changes from plug()/unplug() of the virtual kit (else the test calls
    // fx.deviceChanges.deliver itself).
    bool plugEventsFromKit = false;
    // The kit's declared input report length and the id of its numbered reports (0: none).
    std::uint16_t inputReportLength = 65;
    std::uint8_t reportId = 0;
    // The kit's serial number, and the choice between kits the application is given (none: the
    // first kit is opened, whatever its serial number).
    std::string serialNumber;
    KitChooser* kitChooser = nullptr;
    // The touch panel in front of the chip; none: the kit's default panel.
    std::optional<virtualkit::BoardDescription> board;
};

virtualkit::VirtualKit::Options manualKitOptions(const AppFixtureOptions& options);

class AppFixture {
public:
    explicit AppFixture(AppFixtureOptions options = {});
    ~AppFixture();

    virtualkit::VirtualKit kit;
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    RecordedPause pause;
    ManualDeviceChanges deviceChanges;
    std::unique_ptr<VirtualKitDeviceChanges> kitDeviceChanges;
    Platform platform;
    std::unique_ptr<Application> app;

    TForm1& form1() { return app->form1(); }
    TForm2& form2() { return app->form2(); }
    TForm3& form3() { return app->form3(); }
    SessionState& state() { return app->state(); }
    KitLink& link() { return app->link(); }

    // Frames written to the kit (65 bytes each), oldest first.
    std::vector<std::vector<std::uint8_t>> frames() const;
    void clearFrames() { kit.clearFrames(); }

    // Copies a report into the report buffer (report length as declared) and decodes it now, as
    // one the reader handed over at the given time.
    void applyReport(
        const std::vector<std::uint8_t>& bytes,
        std::chrono::steady_clock::time_point arrival = std::chrono::steady_clock::now());
    // A well-framed 65-byte report of a type, with bytes set and a correct checksum.
    static std::vector<std::uint8_t> makeReport(std::uint8_t type,
                                                std::initializer_list<std::pair<int, std::uint8_t>> bytes);

    // Processes events until done() holds (true) or the timeout passes (false).
    bool settleUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Processes events until the link is idle: every report the kit has queued was read by the
    // reader, handed over and decoded, and the frames decoding sent were answered and those
    // answers decoded too. Deterministic, whatever the threads' timing; false only when the kit
    // keeps producing (streaming) until the timeout. The constructor settles once, so a test
    // starts with the start-up readback applied.
    bool settle(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // The settle condition, checked once (posted hand-overs run).
    bool linkIdle();
};

}  // namespace quor::test
