#pragma once
// The whole program without a person: the real start-up, windows included but never shown, with
// no kit, message boxes collected instead of shown, file dialogs answered from what the caller
// set, and pauses skipped. The subcommands drive the windows' own controls through it, so what
// they write is what the windows write for the same state.
#include <QString>
#include <QStringList>
#include <memory>

#include "app/application.h"
#include "base/platform.h"
#include "ui/headless_platform.h"

class QApplication;

namespace quor {

class HeadlessSession {
  public:
    // Needs a QApplication (see HeadlessGuiApplication).
    HeadlessSession();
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

  private:
    NoKitBackend noKit_;
    SilentMessageBoxes boxes_;
    PresetFileDialogs dialogs_;
    SkippedPause pause_;
    QStringList errors_;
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
