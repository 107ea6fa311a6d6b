#pragma once
// The whole program without a person: the real start-up, windows included but never shown, with
// no kit or the kit the caller gives, message boxes collected instead of shown, file dialogs
// answered from what the caller set, and pauses skipped. The subcommands drive the windows' own
// controls through it, so what they write is what the windows write for the same state.
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/application.h"
#include "base/platform.h"
#include "ui/headless_platform.h"

class QApplication;

namespace quor {

// The kit of a headless run and how it is chosen.
struct HeadlessKit {
    hid::HidBackend* hid = nullptr;               // nullptr: no kit at all
    DeviceChangeSource* deviceChanges = nullptr;  // nullptr: no device changes come
    // Only the kit with this serial number is opened; "": the first kit found. Nobody is asked.
    std::string serial;
    // The clock reports are stamped with (Platform::reportClock); empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> reportClock;
};

class HeadlessSession {
  public:
    // Needs a QApplication (see HeadlessGuiApplication). Without a kit.
    HeadlessSession();
    // On the given kit, which must outlive the session.
    explicit HeadlessSession(const HeadlessKit& kit);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    Application& app() { return *app_; }

    // The next open dialog confirms path; the next save dialog confirms path with file type
    // chosenType (see FileDialogs::runSaveOffering). Each answer is used once.
    void answerOpen(const QString& path);
    void answerSave(const QString& path, int chosenType = 0);

    // Error boxes shown since the last call, oldest first (start-up's missing-kit warning is
    // not an error).
    QStringList takeErrors();
    // Every box shown since the last call, whatever its icon, oldest first.
    QStringList takeMessages();

  private:
    class FirstOrRequiredKit : public KitChooser {
      public:
        std::size_t choose(const std::vector<std::string>&) override { return 0; }
        std::string requiredSerial() const override { return serial; }
        std::string serial;
    };

    NoKitBackend noKit_;
    FirstOrRequiredKit chooser_;
    SilentMessageBoxes boxes_;
    PresetFileDialogs dialogs_;
    SkippedPause pause_;
    QStringList errors_;
    QStringList messages_;
    Platform platform_;
    std::unique_ptr<Application> app_;
};

// A QApplication on the offscreen platform for a subcommand, made only when the process has
// none yet (tests already have one), so no display is needed. Qt's own warnings (font set-up,
// runtime folder) are kept off the subcommand's output meanwhile.
class HeadlessGuiApplication {
  public:
    HeadlessGuiApplication();
    ~HeadlessGuiApplication();
    HeadlessGuiApplication(const HeadlessGuiApplication&) = delete;
    HeadlessGuiApplication& operator=(const HeadlessGuiApplication&) = delete;

  private:
    int argc_ = 3;
    char* argv_[4];
    std::unique_ptr<QApplication> own_;
};

}  // namespace quor
