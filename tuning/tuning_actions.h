#pragma once
// The main window's tuning buttons that work on live key values: "自动计算触摸门槛值" derives
// touch thresholds from the averaged values of touched keys and sends them when switched off,
// "触摸按键校正" pulses the chip's calibration register, "PAD寄生电容" asks the kit for the pads'
// parasitic capacitance (the answer is shown by the report decoder).
#include <QObject>
#include <array>
#include <cstdint>

#include "base/platform.h"
#include "base/session_state.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace quor {

class KeyChart;

class TuningActions : public QObject {
    Q_OBJECT
  public:
    // mainWindow holds Button6, Button7, Button8 (whose clicks this connects) and the threshold
    // boxes Edit18..Edit33. Installs updateAutoThreshold in the key chart until destroyed.
    TuningActions(QWidget& mainWindow, SessionState& state, Platform& platform, KeyChart& keyChart);
    ~TuningActions() override;

    void Button6Click();
    void Button7Click();
    void Button8Click();
    // Run for key k of a key-values report that shows it touched, while the mode is on.
    void updateAutoThreshold(int k);

    static constexpr const char* autoThresholdText =
        QT_TRANSLATE_NOOP("TForm1", "自动计算触摸门槛值");
    static constexpr const char* setThresholdsText = QT_TRANSLATE_NOOP("TForm1", "设置触摸门槛值");
    static constexpr std::uint8_t calibrationRegister = 0x3A;
    static constexpr std::uint8_t calibrationStart = 0x5A;
    static constexpr int calibrationPulseMs = 10;

  private:
    SessionState& state_;
    Platform& platform_;
    KeyChart& keyChart_;
    QPushButton* autoThresholdButton_;
    QPushButton* calibrationButton_;
    QPushButton* padCapacitanceButton_;
    std::array<QLineEdit*, 16> thresholdBoxes_{};
};

}  // namespace quor
