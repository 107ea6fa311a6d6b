#pragma once
// The main window's file actions and its register-window button: "配置寄存器" shows or hides the
// register window, "保存项目配置" saves a project file, "导入项目文件" loads a project or program
// file into the windows and the kit, "生成程序文件" writes the program file. The main window's
// widgets are reached by their form names, so this layer needs no main window class.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/session_state.h"
#include "registers/core/import_check.h"
#include "registers/core/import_parser.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quor {

class KeyChart;
class StatusLine;
class TForm2;
class WaveformLog;

class FileActions : public QObject {
    Q_OBJECT
  public:
    // mainWindow holds Button1, Button2, Button4, Button5 (whose clicks this connects), Edit1,
    // Edit18..Edit33, ComboBox1, CheckBox4..CheckBox8, CheckBox11.
    // log is the working buffer the three file actions clear and fill. applyR5Layout is the main
    // window's step that relabels the register window and locks the controls R5 chips lack.
    // status is the main window's line that says what each action wrote or read, with its path.
    FileActions(QWidget& mainWindow, TForm2& registerWindow, SessionState& state,
                Platform& platform, KeyChart& keyChart, WaveformLog& log, StatusLine& status,
                std::function<void()> applyR5Layout);

    void toggleRegisterWindow();
    void saveProjectFile();
    void importProjectFile();
    void generateProgramFile();
    // What a stricter reader would say of the file the last import read (see ImportCheck);
    // nothing when it held a configuration throughout, or when no file was read. The window
    // itself stays silent about it, as the import always has; a script asks here.
    const std::optional<registers::ImportProblem>& lastImportProblem() const {
        return lastImportProblem_;
    }
    // Applies a recorded set-up as importing its program file would: the generator's lines for
    // the model go through the import's steps, then the whole configuration is sent.
    void importSetUp(std::uint8_t chipCode, std::uint8_t busAddress,
                     const registers::RegisterImage& image);

  private:
    // One save dialog serves the project save and the generator: a model without a proposed name
    // gets the path chosen last in either.
    // moreTypes are offered after the filter's own; chosenType then says which one was picked.
    bool runSaveDialog(const std::string& proposedName, const QString& filter,
                       const QStringList& moreTypes = {}, int* chosenType = nullptr);
    // Writes the file the save dialog chose; what was written, or why not, goes on the status
    // line: written names the file as it is then.
    void writeOutput(const std::vector<std::string>& lines, const QString& written);
    // The file's accepted steps, and the lines they came from; false after telling the user.
    bool readInput(const QString& path, std::vector<registers::ImportStep>& steps,
                   std::vector<std::string>& acceptedLines);
    // The import of lines already in memory (a recorded set-up): parse, then as a file's.
    void importLines(const std::vector<std::string>& lines);
    // Log the accepted lines, apply their steps and send the register image.
    void applyImport(const std::vector<std::string>& acceptedLines,
                     const std::vector<registers::ImportStep>& steps);

    void applyStep(const registers::ImportStep& step);
    void showThresholds(const registers::ThresholdsStep& step);
    void showRegisterData(const registers::RegisterDataStep& step);
    void followMconTicks(std::uint8_t mcon);

    QWidget& mainWindow_;
    TForm2& registerWindow_;
    SessionState& state_;
    Platform& platform_;
    KeyChart& keyChart_;
    WaveformLog& log_;
    StatusLine& status_;
    std::function<void()> applyR5Layout_;

    QPushButton* toggleButton_;
    QPushButton* saveButton_;
    QPushButton* importButton_;
    QPushButton* generateButton_;
    QLineEdit* sensitivityBox_;
    QComboBox* modelSelector_;

    QString saveDialogFileName_;
    QString openDialogFileName_;
    std::optional<registers::ImportProblem> lastImportProblem_;
};

}  // namespace quor
