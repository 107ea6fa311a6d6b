#pragma once
// What the benchmarks put where a user would answer: no one reads boxes, dialogs confirm a set
// path (or cancel without one), pauses are not slept (they are not what is measured) and no
// device changes come.
#include <QString>
#include <cstdint>
#include <functional>

#include "base/platform.h"

namespace quor::bench {

class QuietBoxes : public MessageBoxes {
  public:
    void show(BoxIcon, const QString&) override {}
};

// Confirms `path` when one is set, cancels otherwise.
class PathDialogs : public FileDialogs {
  public:
    QString path;
    bool runSave(QString& fileName, const QString&) override { return answer(fileName); }
    bool runOpen(QString& fileName, const QString&) override { return answer(fileName); }

  private:
    bool answer(QString& fileName) {
        if (path.isEmpty()) return false;
        fileName = path;
        return true;
    }
};

class NoPause : public Pause {
  public:
    void milliseconds(int) override {}
};

class NoDeviceChanges : public DeviceChangeSource {
  public:
    std::uintptr_t start(std::function<void(int)>) override { return 1; }
};

}  // namespace quor::bench
