#include "app/headless_session.h"

#include <QApplication>

namespace quor {

HeadlessSession::HeadlessSession() : HeadlessSession(HeadlessKit{}) {}

HeadlessSession::HeadlessSession(const HeadlessKit& kit)
    : platform_{kit.hid != nullptr ? kit.hid : &noKit_,
                &boxes_,
                &dialogs_,
                &pause_,
                kit.deviceChanges,
                &chooser_,
                kit.reportClock} {
    chooser_.serial = kit.serial;
    // Every box's text lands in messages_; boxes with the error icon also land in errors_, so each
    // text from takeErrors also appears in takeMessages.
    boxes_.heard = [this](BoxIcon icon, const QString& text) {
        if (icon == BoxIcon::error) errors_ << text;
        messages_ << text;
    };
    app_ = std::make_unique<Application>(platform_);
}

HeadlessSession::~HeadlessSession() {
    app_.reset();
}

void HeadlessSession::answerOpen(const QString& path) {
    dialogs_.answerNextOpen(path);
}

void HeadlessSession::answerSave(const QString& path, int chosenType) {
    dialogs_.answerNextSave(path, chosenType);
}

QStringList HeadlessSession::takeErrors() {
    QStringList errors;
    // Swapping hands over what was collected and leaves the member list empty for the next call.
    errors.swap(errors_);
    return errors;
}

QStringList HeadlessSession::takeMessages() {
    QStringList messages;
    messages.swap(messages_);
    return messages;
}

namespace {

QtMessageHandler previousHandler = nullptr;

void keepQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only critical and fatal messages are passed on to the handler that was installed before;
    // debug, info and warning output is dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg) previousHandler(type, context, message);
}

}  // namespace

HeadlessGuiApplication::HeadlessGuiApplication()
    : argv_{const_cast<char*>("quor-touch-tool"), const_cast<char*>("-platform"),
            const_cast<char*>("offscreen"), nullptr} {
    // When the process already has an application, as tests do, nothing is created and the
    // destructor does nothing.
    if (QCoreApplication::instance() != nullptr) return;
    previousHandler = qInstallMessageHandler(keepQuiet);
    // QApplication keeps a reference to argc and argv, so both are members that live as long as
    // own_.
    own_ = std::make_unique<QApplication>(argc_, argv_);
}

HeadlessGuiApplication::~HeadlessGuiApplication() {
    if (!own_) return;
    own_.reset();
    // The quiet handler stays installed until the QApplication is gone, so messages printed during
    // its shutdown are filtered too.
    qInstallMessageHandler(previousHandler);
}

}  // namespace quor
