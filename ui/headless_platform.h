#pragma once
// The platform seams with nobody at the screen: boxes are read by no one, file dialogs confirm a
// path set beforehand (or are cancelled), pauses are not slept, no device changes come and no kit
// is there. Headless runs of the program and the benchmarks put these where a user would answer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/platform.h"

namespace quor {

// Closed as soon as shown. Whoever wants to keep or print what a box said sets heard.
class SilentMessageBoxes : public MessageBoxes {
  public:
    void show(BoxIcon icon, const QString& text) override;
    std::function<void(BoxIcon icon, const QString& text)> heard;
};

// Each dialog takes the answer set for the next dialog of its kind, if any, else the standing
// path; with neither it is cancelled.
class PresetFileDialogs : public FileDialogs {
  public:
    bool runSave(QString& fileName, const QString& filter) override;
    bool runSaveOffering(QString& fileName, const QString& filter, const QStringList& moreTypes,
                         int& chosenType) override;
    bool runOpen(QString& fileName, const QString& filter) override;

    // Every dialog, open or save, confirms path (with the filter's own file type) until the
    // path is set again; an empty path cancels them.
    void answerAlways(const QString& path) { standing_ = path; }
    // The next open dialog confirms path; the next save dialog confirms path with file type
    // chosenType (see FileDialogs::runSaveOffering). Each answer is used once.
    void answerNextOpen(const QString& path) { nextOpen_ = Answer{path, 0}; }
    void answerNextSave(const QString& path, int chosenType = 0) {
        nextSave_ = Answer{path, chosenType};
    }

  private:
    struct Answer {
        QString path;
        int type = 0;
    };
    bool take(std::optional<Answer>& next, QString& fileName, int& chosenType);

    QString standing_;
    std::optional<Answer> nextSave_;
    std::optional<Answer> nextOpen_;
};

class SkippedPause : public Pause {
  public:
    void milliseconds(int) override {}
};

// Started, but never delivers an event.
class NoDeviceChanges : public DeviceChangeSource {
  public:
    std::uintptr_t start(std::function<void(int)>) override { return 1; }
};

// A HID layer that lists no device and opens none.
class NoKitBackend : public hid::HidBackend {
  public:
    bool enumerate(std::vector<std::string>& devicePaths) override;
    hid::DevicePtr open(const std::string&, bool) override { return nullptr; }
};

}  // namespace quor
