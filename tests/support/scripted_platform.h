#pragma once
// Scripted stand-ins for the platform seams: message boxes are recorded and closed at once,
// file dialogs answer from a script, pauses are recorded instead of slept, device changes are
// delivered when the test says so.
#include <deque>
#include <string>
#include <vector>

#include "base/platform.h"

namespace quor::test {

struct ShownBox {
    BoxIcon icon;
    QString text;
};

class ScriptedBoxes : public MessageBoxes {
  public:
    void show(BoxIcon icon, const QString& text) override;
    // Boxes with a choice are recorded in `shown` too and take the next of `choices` (none
    // left: closed without a choice, -1).
    int ask(BoxIcon icon, const QString& text, const QStringList& buttons) override;
    std::deque<int> choices;
    std::vector<QStringList> offeredButtons;
    std::vector<ShownBox> shown;
    // Runs while a box is "open" (e.g. to check the title has not changed yet).
    std::function<void(const ShownBox&)> whileOpen;
};

class ScriptedDialogs : public FileDialogs {
  public:
    struct Answer {
        bool confirm = true;
        QString path;
        int type = 0;  // for runSaveOffering: 0 = one of the filter's types, n = moreTypes[n - 1]
    };
    bool runSave(QString& fileName, const QString& filter) override;
    bool runSaveOffering(QString& fileName, const QString& filter, const QStringList& moreTypes,
                         int& chosenType) override;
    bool runOpen(QString& fileName, const QString& filter) override;
    std::deque<Answer> answers;  // consumed in order; none left = cancel
    struct Request {
        bool save;
        QString proposedName;
        QString filter;
        QStringList moreTypes;
    };
    std::vector<Request> requests;
};

class RecordedPause : public Pause {
  public:
    void milliseconds(int ms) override { pauses.push_back(ms); }
    std::vector<int> pauses;
};

// Answers the choice between several kits from a script and records each question.
class ScriptedKitChooser : public KitChooser {
  public:
    std::size_t choose(const std::vector<std::string>& serials) override {
        asked.push_back(serials);
        return answer;
    }
    std::string requiredSerial() const override { return required; }
    std::size_t answer = 0;
    std::string required;
    std::vector<std::vector<std::string>> asked;
};

class ManualDeviceChanges : public DeviceChangeSource {
  public:
    std::uintptr_t start(std::function<void(int event)> deliver) override {
        deliver_ = std::move(deliver);
        return 1;
    }
    bool started() const { return static_cast<bool>(deliver_); }
    void deliver(int event) {
        if (deliver_) deliver_(event);
    }

  private:
    std::function<void(int)> deliver_;
};

}  // namespace quor::test
