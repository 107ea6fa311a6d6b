#pragma once
// The main window: key chart, per-key rows, GPIO panel, settings column and action buttons.
// Widgets keep their form names as object names and are reached by their form number.
#include <QWidget>
#include <array>
#include <cstdint>

#include "base/platform.h"
#include "base/session_state.h"
#include "recording/waveform_log.h"
#include "ui/signalling_line_edit.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QComboBox;
class QGroupBox;
class QFrame;
class QPlainTextEdit;
class QCustomPlot;
class QScrollArea;

namespace quor {

class KitLink;
class KeyChart;
class TForm2;
class TForm3;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // Builds the widgets, attaches the behaviours and runs the start-up steps, the first
    // connection attempt included.
    TForm1(SessionState& state, Platform& platform, KitLink& link, QWidget* parent = nullptr);
    ~TForm1() override;

    SessionState& state() { return state_; }
    Platform& platform() { return platform_; }
    KitLink& link() { return link_; }
    KeyChart& keyChart() { return *keyChart_; }
    // The hidden log Memo1 stands for: every waveform report line, and the working lines of the
    // project save, the import and the program-file generator.
    WaveformLog& waveformLog() { return waveformLog_; }

    // The other two windows exist only after this one; the application hands them over.
    void setOtherForms(TForm2* form2, TForm3* form3);
    TForm2* form2() const { return form2_; }
    TForm3* form3() const { return form3_; }

    // Widgets by form number (Label1..Label49, Edit1..Edit65, CheckBox1..CheckBox43,
    // Button1..Button8, GroupBox1..GroupBox5, Panel1..Panel5).
    QLabel* Label(int n) const { return labels_.at(static_cast<std::size_t>(n)); }
    SignallingLineEdit* Edit(int n) const { return edits_.at(static_cast<std::size_t>(n)); }
    QCheckBox* CheckBox(int n) const { return checkBoxes_.at(static_cast<std::size_t>(n)); }
    QPushButton* Button(int n) const { return buttons_.at(static_cast<std::size_t>(n)); }
    QGroupBox* GroupBox(int n) const { return groupBoxes_.at(static_cast<std::size_t>(n)); }
    QFrame* Panel(int n) const { return panels_.at(static_cast<std::size_t>(n)); }
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCustomPlot* Chart1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // The family's register layout: the register window's rows, then Button6, CheckBox1 and
    // CheckBox2 enabled (K) or disabled (R5). The model switch and the import use them.
    void applyKRegisterLayout();
    void applyR5RegisterLayout();

    // The widgets stand on this content widget inside a scroll area (tform1_layout.cpp).
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    // The least content size: the narrowest width at which nothing overlaps, the design height.
    static QSize fittingContentSize();
    // Below the scroll area a strip of two text rows stays free for the status lines (what an
    // action wrote or read, and what the program had to leave out), so that they never cover
    // the GPIO rows. The window opens at the design client size plus this strip.
    static constexpr int statusStripHeight = 40;

    static QString titlePrefix();  // "Quor Touch Tool V2.0" + 23 spaces
    static QString connectedTitle();
    static QString unconnectedTitle();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Closing the main window ends the program, whichever other windows are open.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildWidgets();                    // tform1_widgets.cpp: every widget at its design place
    void connectBehaviours();               // tform1_behaviours.cpp: the handlers of this window
    void FormCreate();                      // the start-up steps
    void applyWidthLayout(int outerWidth);  // tform1_layout.cpp
    void alignKeySlotsWithFigures();        // tform1_layout.cpp
    void wrapInScrollArea();                // tform1_layout.cpp
    void fitContentToWindow();              // tform1_layout.cpp

    // tform1_chip_model.cpp
    void ComboBox1Click(int index);
    void switchTo8KeyK(std::uint8_t chipCode);
    void switchTo16KeyK(std::uint8_t chipCode, std::uint8_t keyCount);
    void switchToR5A();
    void switchToR5B();
    void setTicked(int checkBox, bool ticked);
    void showFamilyFrequency(bool r5Family);

    // tform1_settings.cpp
    void addressBoxClick(int box, int partner, std::uint8_t address);
    void ComboBox2Click(int index);
    void BitBtn1Click();
    void BitBtn2Click();
    void showSensitivity();
    void frequencyBoxClick(int box, std::uint8_t code);
    void CheckBox8Click();
    void CheckBox11Click();
    void keyModeStep(bool multiKey);
    void setMcon(std::uint8_t value);

    // tform1_thresholds.cpp
    void thresholdKeyPress(int key);
    void thresholdKeyUp(int key, int code);
    void thresholdExit(int key);
    void commitThreshold(int key);
    void touchEnableClick(int key);

    // tform1_gpio.cpp
    void gpioBoxClick(int pin);
    void directionBoxDblClick(int pin);
    void levelBoxDblClick(int pin);

    SessionState& state_;
    Platform& platform_;
    KitLink& link_;
    KeyChart* keyChart_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    WaveformLog waveformLog_;
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;

    std::array<QLabel*, 50> labels_{};
    std::array<SignallingLineEdit*, 66> edits_{};
    std::array<QCheckBox*, 44> checkBoxes_{};
    std::array<QPushButton*, 9> buttons_{};
    std::array<QGroupBox*, 6> groupBoxes_{};
    std::array<QFrame*, 6> panels_{};
};

}  // namespace quor
