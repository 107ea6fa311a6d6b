/*
 * Wires the main window's auto-threshold, calibration and pad-capacitance buttons to the session
 * state and the kit. The constructor finds the three buttons and the sixteen threshold boxes by
 * object name, connects the clicks and gives the key chart a callback that feeds a touched key's
 * value into a running average. While the mode is on, that average sets the key's threshold box
 * and stored threshold. Switching the mode off redraws the markers from the stored thresholds and
 * sends them.
 */
#include "tuning/tuning_actions.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "keychart/key_chart.h"
#include "kit/core/frames.h"
#include "kit/core/text_forms.h"
#include "ui/find_child.h"

namespace quor {
namespace {

constexpr int firstThresholdBox = 18;  // Edit18 + key

// 70 % of the averaged touched value in threshold steps of 8 display units.
constexpr double touchLevelPerAverage = 0.0875;

}  // namespace

TuningActions::TuningActions(QWidget& mainWindow, SessionState& state, Platform& platform,
                             KeyChart& keyChart)
    : state_(state),
      platform_(platform),
      keyChart_(keyChart),
      autoThresholdButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button6"))),
      calibrationButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button7"))),
      padCapacitanceButton_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button8"))) {
    for (int k = 0; k < 16; ++k) {
        thresholdBoxes_[static_cast<std::size_t>(k)] = requireChild<QLineEdit>(
            mainWindow, QStringLiteral("Edit%1").arg(firstThresholdBox + k));
    }
    connect(autoThresholdButton_, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(calibrationButton_, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(padCapacitanceButton_, &QPushButton::clicked, this, [this] { Button8Click(); });
    // The callback captures this object, so the destructor clears it again before the chart could
    // call into a destroyed object.
    keyChart_.updateAutoThreshold = [this](int key) { updateAutoThreshold(key); };
}

TuningActions::~TuningActions() {
    keyChart_.updateAutoThreshold = nullptr;
}

void TuningActions::Button6Click() {
    state_.autoThresholdOn = state_.autoThresholdOn == 0 ? 1 : 0;
    if (state_.autoThresholdOn == 1) {
        autoThresholdButton_->setText(QCoreApplication::translate("TForm1", setThresholdsText));
        return;
    }
    autoThresholdButton_->setText(QCoreApplication::translate("TForm1", autoThresholdText));
    // Chip code 2 has sixteen keys and any other code eight, so markers are redrawn for keys 0..15
    // or 0..7.
    const int lastKey = state_.chipCode == 2 ? 15 : 7;
    for (int k = 0; k <= lastKey; ++k) {
        keyChart_.drawThresholdMarkers(static_cast<std::uint8_t>(k), state_.keyThreshold(k));
    }
    sendThresholds(state_);
}

void TuningActions::updateAutoThreshold(int k) {
    if (k < 0 || k > 15) return;
    const auto i = static_cast<std::size_t>(k);
    std::uint32_t& average = state_.keyValueAverage[i];
    const std::uint32_t value = state_.keyValue[i];
    // The first touch only seeds the average.
    if (average == 0) {
        average = value;
        return;
    }
    // Each half is divided before adding, so odd values lose their remainder; for example an
    // average of 1000 and a value of 1200 give 1000 - 500 + 600 = 1100.
    average = average - average / 2 + value / 2;
    // With an average of 1100 this gives 1100 * 0.0875 = 96.25, truncated to 96; the stored
    // threshold is cast to a byte.
    const auto threshold = static_cast<std::uint32_t>(average * touchLevelPerAverage);
    thresholdBoxes_[i]->setText(QString::fromLatin1(hexByteText(threshold)));
    state_.keyThreshold(k) = static_cast<std::uint8_t>(threshold);
}

void TuningActions::Button7Click() {
    calibrationButton_->setEnabled(false);
    // The start code sits in the register for calibrationPulseMs before zero is written, and the
    // button stays disabled across both waits.
    writeRegister(state_, calibrationRegister, calibrationStart);
    platform_.pause->milliseconds(calibrationPulseMs);
    writeRegister(state_, calibrationRegister, 0x00);
    platform_.pause->milliseconds(calibrationPulseMs);
    calibrationButton_->setEnabled(true);
}

void TuningActions::Button8Click() {
    // The answer comes as a report of its own; nothing waits for it.
    padCapacitanceButton_->setEnabled(false);
    sendCommand(state_, command::padCapacitance);
    padCapacitanceButton_->setEnabled(true);
}

}  // namespace quor
