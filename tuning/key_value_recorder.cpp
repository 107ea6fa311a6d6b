/*
 * Puts a record button on the main window and holds an optional writer whose presence is the
 * recording state. toggle asks for a file and calls start, which opens the output through the
 * replaceable openOutput and takes the start time from steadySeconds. Each onKeyValuesReport then
 * writes one row timed from that start. stop finishes the file, and any write failure drops the
 * writer and shows how many rows were kept; both paths restore the button.
 */
#include "tuning/key_value_recorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QPushButton>
#include <filesystem>

#include "ui/box_colour.h"
#include "ui/local_path.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("KeyValueRecorder", text);
}

const QColor recordingRed(220, 0, 0);

// Seconds since the steady clock's epoch, the same scale as the default steadySeconds, so
// subtracting the two gives elapsed time.
double secondsOf(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

KeyValueRecorder::KeyValueRecorder(QWidget& mainWindow, SessionState& state, Platform& platform)
    : QObject(&mainWindow), state_(state), platform_(platform) {
    // These are the defaults; tests can replace them before calling start.
    steadySeconds = [] { return secondsOf(std::chrono::steady_clock::now()); };
    openOutput = [](const QString& path, std::string& error) {
        return openRecordingFile(localPath(path), error);
    };
    // Where the hidden calibration button would sit, above "查看实时值".
    button_ =
        new QPushButton(translated(QT_TRANSLATE_NOOP("KeyValueRecorder", "录制键值")), &mainWindow);
    button_->setObjectName(QStringLiteral("RecordKeysButton"));
    button_->setGeometry(965, 2, 99, 18);
    button_->setAutoFillBackground(true);
    connect(button_, &QPushButton::clicked, this, [this] { toggle(); });
}

KeyValueRecorder::~KeyValueRecorder() {
    // The destructor finishes an open file but shows no error if the finish fails.
    if (writer_) writer_->finish();
}

void KeyValueRecorder::toggle() {
    if (recording()) {
        stop();
        return;
    }
    // The default name is set only the first time; after that the dialog is offered whatever
    // dialogFileName_ holds.
    if (dialogFileName_.isEmpty()) dialogFileName_ = QStringLiteral("KeyValues.csv");
    if (!platform_.dialogs->runSave(dialogFileName_, QStringLiteral("*.csv||*.*"))) return;
    start(dialogFileName_);
}

bool KeyValueRecorder::start(const QString& path) {
    // Starting while already recording finishes the current file first.
    if (recording()) stop();
    std::string error;
    std::unique_ptr<RecordingOutput> output = openOutput(path, error);
    if (!output) {
        platform_.boxes->show(
            BoxIcon::error,
            translated(QT_TRANSLATE_NOOP("KeyValueRecorder", "无法写入文件:\n%1\n%2"))
                .arg(path, QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    writer_ = std::make_unique<KeyValueRecordingWriter>(std::move(output), state_.keyCount);
    path_ = path;
    startSeconds_ = steadySeconds();
    // The writer is checked as soon as it exists; a failure here takes the same path as a later
    // write error.
    if (writer_->failed()) {
        stopAfterError();
        return false;
    }
    showRecording(true);
    return true;
}

void KeyValueRecorder::stop() {
    if (!writer_) return;
    // finish runs before the writer is dropped, so a late write error is still seen, and
    // stopAfterError can read it from the writer.
    writer_->finish();
    if (writer_->failed()) {
        stopAfterError();
        return;
    }
    writer_.reset();
    showRecording(false);
}

void KeyValueRecorder::onKeyValuesReport(std::uint16_t touchMask,
                                         std::chrono::steady_clock::time_point arrival) {
    if (!writer_) return;
    // A report read before the recording started and shown after counts as its first moment.
    const double seconds = std::max(0.0, secondsOf(arrival) - startSeconds_);
    if (!writer_->writeRow(seconds, state_.keyValue, touchMask)) stopAfterError();
}

void KeyValueRecorder::stopAfterError() {
    // The error text and row count come from the writer, so they are read before it is reset.
    const QString error = QString::fromLocal8Bit(writer_->error().c_str());
    const auto rows = static_cast<qulonglong>(writer_->rowCount());
    writer_.reset();
    showRecording(false);
    platform_.boxes->show(
        BoxIcon::error,
        translated(QT_TRANSLATE_NOOP("KeyValueRecorder",
                                     "录制已停止: 写入失败\n%1\n%2\n已写入的 %3 行保留在文件中"))
            .arg(path_, error)
            .arg(rows));
}

void KeyValueRecorder::showRecording(bool on) {
    button_->setText(on ? translated(QT_TRANSLATE_NOOP("KeyValueRecorder", "● 停止录制"))
                        : translated(QT_TRANSLATE_NOOP("KeyValueRecorder", "录制键值")));
    QPalette palette = button_->palette();
    palette.setColor(QPalette::Button, on ? recordingRed : buttonFace());
    palette.setColor(QPalette::ButtonText, on ? QColor(Qt::white) : QColor(Qt::black));
    button_->setPalette(palette);
}

}  // namespace quor
