/*
 * Ties the main window's buttons to four actions on the shared session state: the register window
 * toggle, the project file save, program file generation and file import. Saves build their lines
 * from the state's chip code, bus address and register image and echo them into the waveform log.
 * They then ask for a name and hand the joined text to writeFileAtomically. Imports, from a chosen
 * file or from lines generated in memory by importSetUp, keep only the lines the parser accepts.
 * They apply each step to the state and the windows in file order, then call sendRegisterImage.
 * Each action keeps its button disabled while it runs.
 */
#include "registers/file_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <filesystem>

#include "base/atomic_file.h"
#include "keychart/key_chart.h"
#include "kit/core/frames.h"
#include "kit/core/text_forms.h"
#include "recording/waveform_log.h"
#include "registers/core/compilable_program_file.h"
#include "registers/core/import_check.h"
#include "registers/core/import_file.h"
#include "registers/core/program_file.h"
#include "registers/core/project_file.h"
#include "registers/tform2.h"
#include "ui/find_child.h"
#include "ui/local_path.h"
#include "ui/status_line.h"

namespace quor {
namespace {

// Positions in a line count characters, so each character becomes one 8-bit code first.
QByteArray latin1Line(std::string_view line) {
    // "é" is two UTF-8 bytes but becomes one character and then one Latin-1 byte, so every
    // position after it moves back by one, as the fixed-column rules expect.
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toLatin1();
}

// The in-memory variant used by importLines; readInput does the same conversion inline so it can
// hand the converted text to the check.
std::optional<registers::ImportStep> parseLine(std::string_view line) {
    const QByteArray latin1 = latin1Line(line);
    return registers::parseImportLine(
        std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
}

// Keeps an action's button disabled while the action runs, whichever way it ends.
class DisabledWhileRunning {
  public:
    explicit DisabledWhileRunning(QPushButton* button) : button_(button) {
        button_->setEnabled(false);
    }
    // Runs on every exit, including the early returns after a cancelled dialog or a failed read.
    ~DisabledWhileRunning() { button_->setEnabled(true); }
    // Copying is refused so that a single guard re-enables its button.
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

  private:
    QPushButton* button_;
};

QString hexText(std::uint8_t value) {
    return QString::fromLatin1(hexByteText(value));
}

QString translated(const char* text) {
    return QCoreApplication::translate("TForm1", text);
}

// What an import loaded, for the status line; empty when it loaded nothing. A later line of a
// kind replaces an earlier one, as it does in the windows.
QString importedText(const std::vector<registers::ImportStep>& steps) {
    std::size_t thresholds = 0;
    std::size_t registerValues = 0;
    std::optional<int> chipCode;
    std::optional<std::uint8_t> busAddress;
    for (const registers::ImportStep& step : steps) {
        if (const auto* t = std::get_if<registers::ThresholdsStep>(&step)) {
            thresholds = t->values.size();
            // A project file's identifier names no model, so it leaves a model named by an earlier
            // line in place.
            if (t->chipCode) chipCode = t->chipCode;
        } else if (const auto* r = std::get_if<registers::RegisterDataStep>(&step)) {
            registerValues = r->values.size();
        } else if (const auto* b = std::get_if<registers::BusAddressStep>(&step)) {
            busAddress = b->busAddress;
        }
    }
    QStringList parts;
    if (thresholds > 0)
        parts << translated(QT_TRANSLATE_NOOP("TForm1", "%1 个门槛值")).arg(thresholds);
    if (registerValues > 0)
        parts << translated(QT_TRANSLATE_NOOP("TForm1", "%1 个寄存器值")).arg(registerValues);
    if (chipCode) {
        // A code the model table does not know adds nothing to the text.
        if (const registers::ChipModel* model = registers::findChipModel(*chipCode)) {
            parts << translated(QT_TRANSLATE_NOOP("TForm1", "型号 %1"))
                         .arg(QStringLiteral("Quor") +
                              QString::fromLatin1(model->name.data(),
                                                  static_cast<qsizetype>(model->name.size())));
        }
    }
    // Named as the address boxes name it: the 7-bit address, 0xAE being "57H".
    if (busAddress) {
        parts << translated(QT_TRANSLATE_NOOP("TForm1", "器件地址 %1"))
                     .arg(hexText(static_cast<std::uint8_t>(*busAddress >> 1)));
    }
    return parts.join(translated(QT_TRANSLATE_NOOP("TForm1", "，")));
}

// Register window rows 3..11 hold the slots after the two key-disable slots.
constexpr int firstRowAfterKeyDisable = 3;
// Key 0's threshold goes into Edit18 and key 15's into Edit33.
constexpr int mainThresholdBox = 18;  // Edit18 + key
// MCON low bits 10 tick CheckBox6.
constexpr int firstFrequencyBox = 4;  // CheckBox4..CheckBox7 by MCON bits 1..0
constexpr std::uint8_t kMultiKeyBit = 0x04;

}  // namespace

FileActions::FileActions(QWidget& mainWindow, TForm2& registerWindow, SessionState& state,
                         Platform& platform, KeyChart& keyChart, WaveformLog& log,
                         StatusLine& status, std::function<void()> applyR5Layout)
    : mainWindow_(mainWindow),
      registerWindow_(registerWindow),
      state_(state),
      platform_(platform),
      keyChart_(keyChart),
      log_(log),
      status_(status),
      applyR5Layout_(std::move(applyR5Layout)),
      toggleButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button1"))),
      saveButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button2"))),
      importButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button4"))),
      generateButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button5"))),
      sensitivityBox_(requireChild<QLineEdit>(mainWindow, QStringLiteral("Edit1"))),
      modelSelector_(requireChild<QComboBox>(mainWindow, QStringLiteral("ComboBox1"))) {
    connect(toggleButton_, &QPushButton::clicked, this, [this] { toggleRegisterWindow(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveProjectFile(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importProjectFile(); });
    connect(generateButton_, &QPushButton::clicked, this, [this] { generateProgramFile(); });
}

// The window's own close box hides it without clearing the flag, so after that the button
// needs two presses to bring it back.
void FileActions::toggleRegisterWindow() {
    // regWindowShown alone decides; the window's actual visibility is not consulted.
    if (state_.regWindowShown == 0) {
        registerWindow_.show();
        state_.regWindowShown = 1;
        const QRect main = mainWindow_.frameGeometry();
        // Placed 8 pixels to the right of the main window's frame, with the tops aligned.
        registerWindow_.move(main.left() + main.width() + 8, main.top());
    } else {
        registerWindow_.hide();
        state_.regWindowShown = 0;
    }
}

void FileActions::saveProjectFile() {
    DisabledWhileRunning running(saveButton_);
    // The log is refilled with the file's lines before the dialog, so it shows them even when the
    // save is cancelled.
    log_.clear();
    const std::vector<std::string> lines =
        registers::projectFileLines(state_.chipCode, state_.registerImage);
    for (const std::string& line : lines) log_.appendText(line);
    if (!runSaveDialog(registers::proposedProjectFileName(state_.chipCode),
                       QStringLiteral("*.txt||*.*"))) {
        return;
    }
    // Only the K3A and K3B have project lines; the file of any other model is empty.
    writeOutput(lines, lines.empty()
                           ? translated(QT_TRANSLATE_NOOP(
                                 "TForm1", "已写入项目文件 %1（此型号没有项目内容，文件为空）"))
                           : translated(QT_TRANSLATE_NOOP("TForm1", "已写入项目文件 %1")));
}

void FileActions::generateProgramFile() {
    DisabledWhileRunning running(generateButton_);
    log_.clear();
    const std::vector<std::string> lines =
        registers::programFileLines(state_.chipCode, state_.busAddress, state_.registerImage);
    for (const std::string& line : lines) log_.appendText(line);
    // The default stays the plain file; the compilable C99 variant is a second file type.
    int chosenType = 0;
    if (!runSaveDialog(registers::proposedProgramFileName(state_.chipCode),
                       QStringLiteral("*.c||*.*"), {tr("可编译的 C99 程序文件 (*.c)")},
                       &chosenType)) {
        return;
    }
    if (chosenType == 1) {
        writeOutput(registers::compilableProgramFileLines(state_.chipCode, state_.busAddress,
                                                          state_.registerImage),
                    translated(QT_TRANSLATE_NOOP("TForm1", "已写入可编译的 C99 程序文件 %1")));
    } else {
        writeOutput(lines, translated(QT_TRANSLATE_NOOP("TForm1", "已写入程序文件 %1")));
    }
}

void FileActions::importProjectFile() {
    DisabledWhileRunning running(importButton_);
    log_.clear();
    if (!platform_.dialogs->runOpen(openDialogFileName_, QString())) return;

    // Only what the import accepts is kept, so memory follows that and not the file's size.
    lastImportProblem_.reset();
    std::vector<registers::ImportStep> steps;
    std::vector<std::string> acceptedLines;
    // readInput has already reported a failed read; the state and windows stay as they were.
    if (!readInput(openDialogFileName_, steps, acceptedLines)) return;
    applyImport(acceptedLines, steps);
    // An empty text means no line was accepted, which gets its own message naming the file.
    const QString loaded = importedText(steps);
    status_.show(
        loaded.isEmpty()
            ? translated(QT_TRANSLATE_NOOP("TForm1", "%1 中没有可导入的配置行，什么也没有载入"))
                  .arg(openDialogFileName_)
            : translated(QT_TRANSLATE_NOOP("TForm1", "已从 %1 导入：%2"))
                  .arg(openDialogFileName_, loaded));
}

void FileActions::importSetUp(std::uint8_t chipCode, std::uint8_t busAddress,
                              const registers::RegisterImage& image) {
    DisabledWhileRunning running(importButton_);
    log_.clear();
    // Values given in memory go through the program file text and the same line parsing as a file,
    // so the windows update as for a file import. An unknown chip code gives no lines: nothing is
    // applied, yet the image is still sent.
    importLines(registers::programFileLines(chipCode, busAddress, image));
}

void FileActions::importLines(const std::vector<std::string>& lines) {
    std::vector<registers::ImportStep> steps;
    std::vector<std::string> acceptedLines;
    for (const std::string& line : lines) {
        if (auto step = parseLine(line)) {
            steps.push_back(std::move(*step));
            // The original line is kept for the log; only parsing sees the Latin-1 form.
            acceptedLines.push_back(line);
        }
    }
    applyImport(acceptedLines, steps);
}

void FileActions::applyImport(const std::vector<std::string>& acceptedLines,
                              const std::vector<registers::ImportStep>& steps) {
    for (const std::string& line : acceptedLines) log_.appendText(line);
    // Steps run in file order, so a later line of a kind overwrites what an earlier one set.
    for (const registers::ImportStep& step : steps) applyStep(step);
    // Sent once, after all steps, and also when no step was applied.
    sendRegisterImage(state_);
}

// A proposed name keeps the folder the dialog was last in.
bool FileActions::runSaveDialog(const std::string& proposedName, const QString& filter,
                                const QStringList& moreTypes, int* chosenType) {
    // With a last name of "C:/work/old.txt" and the proposal "QuorK3B.txt", the dialog opens on
    // "C:/work/QuorK3B.txt". A last name without '/' is replaced by the proposal alone, and an
    // empty proposal leaves the last name untouched.
    if (!proposedName.empty()) {
        const QString name = QString::fromStdString(proposedName);
        const QFileInfo last(saveDialogFileName_);
        saveDialogFileName_ = saveDialogFileName_.contains(QLatin1Char('/'))
                                  ? QDir(last.path()).filePath(name)
                                  : name;
    }
    // Without chosenType the plain dialog runs; otherwise the dialog also offers moreTypes and
    // reports the chosen type through *chosenType.
    if (chosenType == nullptr) return platform_.dialogs->runSave(saveDialogFileName_, filter);
    return platform_.dialogs->runSaveOffering(saveDialogFileName_, filter, moreTypes, *chosenType);
}

void FileActions::writeOutput(const std::vector<std::string>& lines, const QString& written) {
    std::string error;
    if (writeFileAtomically(localPath(saveDialogFileName_), registers::joinLinesCrLf(lines),
                            error)) {
        status_.show(written.arg(saveDialogFileName_));
        return;
    }
    const QString reason = QString::fromLocal8Bit(error.c_str());
    status_.show(translated(QT_TRANSLATE_NOOP("TForm1", "未能写入 %1：%2"))
                     .arg(saveDialogFileName_, reason));
    // A failure is shown both on the status line and in an error box; a success only on the status
    // line.
    platform_.boxes->show(BoxIcon::error,
                          QCoreApplication::translate("TForm1", "无法写入文件:\n%1\n%2")
                              .arg(saveDialogFileName_, reason));
}

bool FileActions::readInput(const QString& path, std::vector<registers::ImportStep>& steps,
                            std::vector<std::string>& acceptedLines) {
    registers::ImportCheck check;
    // readImportFile cuts each line at importLineLimit; the line is parsed in its Latin-1 form.
    const ReadError read = registers::readImportFile(localPath(path), [&](std::string_view line) {
        const QByteArray latin1 = latin1Line(line);
        const std::string_view text(latin1.constData(), static_cast<std::size_t>(latin1.size()));
        std::optional<registers::ImportStep> step = registers::parseImportLine(text);
        // Every line goes to the check, accepted or not, so its line numbers count all lines read.
        check.take(text, step);
        if (!step) return;
        steps.push_back(std::move(*step));
        // Stored as read, not in its Latin-1 form.
        acceptedLines.emplace_back(line);
    });
    if (read.ok()) {
        // The problem is only kept here; importProjectFile does not show it.
        lastImportProblem_ = check.problem();
        return true;
    }
    QString reason;
    // Folders and non-regular files get their own texts; any other failure uses the reader's
    // reason.
    switch (read.failure) {
        case ReadFailure::folder:
            reason = QCoreApplication::translate("TForm1", "这是一个文件夹");
            break;
        case ReadFailure::notRegularFile:
            reason = tr("这不是普通文件");
            break;
        default:
            reason = QString::fromLocal8Bit(read.reason().c_str());
            break;
    }
    status_.show(translated(QT_TRANSLATE_NOOP("TForm1", "未能读取 %1：%2")).arg(path, reason));
    platform_.boxes->show(
        BoxIcon::error,
        QCoreApplication::translate("TForm1", "无法读取文件:\n%1\n%2").arg(path, reason));
    return false;
}

void FileActions::applyStep(const registers::ImportStep& step) {
    // Plain state goes first because showRegisterData reads the values back from
    // state_.registerImage; in the other order it would show the previous values.
    registers::applyImportStep(step, state_.registerImage, state_.chipCode, state_.busAddress);
    if (const auto* thresholds = std::get_if<registers::ThresholdsStep>(&step)) {
        showThresholds(*thresholds);
    } else if (const auto* data = std::get_if<registers::RegisterDataStep>(&step)) {
        showRegisterData(*data);
    }
}

// A program file names its model: the selector shows it and chipCode follows, but the model
// switch does not run, so key count, enabled controls and layouts stay as they were.
void FileActions::showThresholds(const registers::ThresholdsStep& step) {
    // A 12-value line updates Edit18 to Edit29 and leaves the boxes of keys 12 to 15 as they were.
    for (std::size_t key = 0; key < step.values.size() && key < 16; ++key) {
        const std::uint8_t value = step.values[key];
        keyChart_.drawThresholdMarkers(static_cast<std::uint8_t>(key), value);
        requireChild<QLineEdit>(mainWindow_, QStringLiteral("Edit%1").arg(mainThresholdBox + key))
            ->setText(hexText(value));
    }
    if (!step.chipCode) return;
    const registers::ChipModel* model = registers::findChipModel(*step.chipCode);
    if (model == nullptr) return;
    const QString name =
        QStringLiteral("Quor") + QString::fromLatin1(model->name.data(), model->name.size());
    // Blocking the selector's signals keeps its index change from starting the model switch.
    const QSignalBlocker quiet(modelSelector_);
    // A name missing from the list gives findText -1, which leaves the selector with no current
    // item.
    modelSelector_->setCurrentIndex(modelSelector_->findText(name));
}

void FileActions::showRegisterData(const registers::RegisterDataStep& step) {
    const auto& image = state_.registerImage;
    auto row = [this](int n) { return registerWindow_.Edit(n); };
    // 14 values mean the K layout. Slots 16 to 18 go to Edit1 and rows 1 and 2, rows 3 to 11 get
    // slots 21 to 29, and slots 19 and 20 are not shown here.
    if (step.values.size() == 14) {
        sensitivityBox_->setText(hexText(image[16]));
        row(1)->setText(hexText(image[17]));
        row(2)->setText(hexText(image[18]));
        for (int n = firstRowAfterKeyDisable; n <= 11; ++n)
            row(n)->setText(hexText(image[static_cast<std::size_t>(18 + n)]));
        // Only the K layout ticks the frequency and multi-key boxes from MCON, slot 17.
        followMconTicks(image[17]);
    } else if (step.values.size() == 8) {
        // The R5 layout swaps the first two: Edit1 shows slot 17 and row 1 shows slot 16; rows 3
        // to 7 get slots 21 to 25.
        sensitivityBox_->setText(hexText(image[17]));
        row(1)->setText(hexText(image[16]));
        row(2)->setText(hexText(image[18]));
        for (int n = firstRowAfterKeyDisable; n <= 7; ++n)
            row(n)->setText(hexText(image[static_cast<std::size_t>(18 + n)]));
        // Applied after the boxes are filled, each time an R5 data line is imported.
        applyR5Layout_();
    }
}

// The boxes' own behaviours run on every tick change, exactly as for a click, and write MCON.
void FileActions::followMconTicks(std::uint8_t mcon) {
    auto box = [this](int n) {
        return requireChild<QCheckBox>(mainWindow_, QStringLiteral("CheckBox%1").arg(n));
    };
    // MCON 0x05 picks CheckBox5, and its bit 2 then clears CheckBox8 and ticks CheckBox11.
    const int chosen = firstFrequencyBox + (mcon & 0x03);
    box(chosen)->setChecked(true);
    for (int n = firstFrequencyBox; n < firstFrequencyBox + 4; ++n) {
        if (n != chosen) box(n)->setChecked(false);
    }
    // With the bit clear, CheckBox8 and CheckBox11 keep their ticks.
    if ((mcon & kMultiKeyBit) != 0) {
        box(8)->setChecked(false);
        box(11)->setChecked(true);
    }
}

}  // namespace quor
