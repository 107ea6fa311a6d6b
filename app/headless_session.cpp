#include "app/headless_session.h"

#include <QApplication>

namespace quor {

class HeadlessSession::NoKit : public hid::HidBackend {
  public:
    bool enumerate(std::vector<std::string>& devicePaths) override {
        devicePaths.clear();
        return true;
    }
    hid::DevicePtr open(const std::string&, bool) override { return nullptr; }
};

class HeadlessSession::CollectedBoxes : public MessageBoxes {
  public:
    void show(BoxIcon icon, const QString& text) override {
        if (icon == BoxIcon::error) errors << text;
    }
    QStringList errors;
};

class HeadlessSession::AnsweredDialogs : public FileDialogs {
  public:
    bool runSave(QString& fileName, const QString&) override {
        int ignored = 0;
        return take(save, fileName, ignored);
    }
    bool runSaveOffering(QString& fileName, const QString&, const QStringList&,
                         int& chosenType) override {
        return take(save, fileName, chosenType);
    }
    bool runOpen(QString& fileName, const QString&) override {
        int ignored = 0;
        return take(open, fileName, ignored);
    }

    struct Answer {
        bool pending = false;
        QString path;
        int type = 0;
    };
    Answer save;
    Answer open;

  private:
    static bool take(Answer& answer, QString& fileName, int& type) {
        if (!answer.pending) return false;
        answer.pending = false;
        fileName = answer.path;
        type = answer.type;
        return true;
    }
};

class HeadlessSession::SkippedPause : public Pause {
  public:
    void milliseconds(int) override {}
};

HeadlessSession::HeadlessSession()
    : noKit_(std::make_unique<NoKit>()),
      boxes_(std::make_unique<CollectedBoxes>()),
      dialogs_(std::make_unique<AnsweredDialogs>()),
      pause_(std::make_unique<SkippedPause>()),
      platform_{noKit_.get(), boxes_.get(), dialogs_.get(), pause_.get(), nullptr},
      app_(std::make_unique<Application>(platform_)) {}

HeadlessSession::~HeadlessSession() {
    app_.reset();
}

void HeadlessSession::answerOpen(const QString& path) {
    dialogs_->open = {true, path, 0};
}

void HeadlessSession::answerSave(const QString& path, int chosenType) {
    dialogs_->save = {true, path, chosenType};
}

QStringList HeadlessSession::takeErrors() {
    QStringList errors;
    errors.swap(boxes_->errors);
    return errors;
}

namespace {

QtMessageHandler previousHandler = nullptr;

void keepQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) previousHandler(type, context, message);
}

}  // namespace

HeadlessGuiApplication::HeadlessGuiApplication()
    : argv_{const_cast<char*>("quor-touch-tool"), const_cast<char*>("-platform"),
            const_cast<char*>("offscreen"), nullptr} {
    if (QCoreApplication::instance() != nullptr) return;
    previousHandler = qInstallMessageHandler(keepQuiet);
    own_ = std::make_unique<QApplication>(argc_, argv_);
}

HeadlessGuiApplication::~HeadlessGuiApplication() {
    if (!own_) return;
    own_.reset();
    qInstallMessageHandler(previousHandler);
}

}  // namespace quor
