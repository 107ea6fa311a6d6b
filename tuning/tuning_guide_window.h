#pragma once
// "调谐向导" on the main window: tunes a whole panel on the live kit in one pass.
//
// 1. Set-up: the keys to tune (at first those whose threshold boxes the chosen model enables)
//    and how long the panel is left alone and each key is held.
// 2. Idle: the panel is left alone for the idle time, counted down in report time; keys too noisy
//    to reach the minimum SNR at all are flagged as soon as it is over.
// 3. Presses: the user touches each key in turn, in any order; a tile per key turns green once a
//    press of it is caught. Presses of two keys at once, of keys not chosen, or already going at
//    the start are flagged and not counted. The live reading is the pass analysis of the rows so
//    far, with the captured idle span and the chosen keys, run at most every 100 ms of report
//    time. The user ends the pass with "完成" when content (a key may be pressed again to replace
//    a bad press, so the pass never ends by itself); an unplugged kit ends it too, with a message.
// 4. Results: the pass analysis of all rows with the default options - what `tune` computes on
//    the saved recording - as a table, an SNR chart and a coupling heat map. "应用" types the
//    chosen keys' suggested thresholds into their boxes; "保存报告" writes a PDF, the CSV and the
//    pass's key-value recording side by side.
//
// The window keeps its pass and results while hidden.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/platform.h"
#include "base/session_state.h"
#include "tuning/core/guide_pass.h"

class QCheckBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace quor {

class GuideKeyTiles;

class TuningGuideWindow : public QWidget {
    Q_OBJECT
  public:
    TuningGuideWindow(QWidget& mainWindow, SessionState& state, Platform& platform);
    ~TuningGuideWindow() override;

    // Called once per key-values report, after the key chart showed it, with the time the reader
    // handed the report over.
    void onKeyValuesReport(std::uint16_t touchMask, std::chrono::steady_clock::time_point arrival);

    // The keys ticked on the set-up page, one bit per key.
    std::uint16_t chosenKeys() const;
    void setChosenKeys(std::uint16_t keys);
    // Starts a pass with the set-up page's choices; false, with a message, without a kit or with
    // no key chosen.
    bool startPass();
    // Ends a running pass and shows the results of the rows it captured.
    void endPass();
    // Types each chosen key's suggested threshold into its box; returns how many were applied.
    int applySuggestions();
    // Writes the report as `chosenPath` (a PDF) with the CSV and the recording beside it; false,
    // with a message naming each file not written, when any write failed.
    bool saveReport(const QString& chosenPath);
    void saveReportFromDialog();

    const GuidePass& pass() const { return pass_; }
    // The results of the last pass; none before a pass ended.
    const std::optional<TouchPassResult>& results() const { return results_; }
    QPushButton* openButton() const { return openButton_; }
    GuideKeyTiles& tiles() const { return *tiles_; }
    QLabel* statusLabel() const { return status_; }

    // The time the report carries (tests fix it).
    std::function<QDateTime()> now;

  private:
    void buildSetUpPage(QWidget& page);
    void buildPassPage(QWidget& page);
    void buildResultsPage(QWidget& page);
    void showWindow();
    // Ticks the enabled keys when the model's set of them has changed since the last time.
    void followModelKeys();
    void analyseLive();
    void showProgress();
    void showInstruction();
    void showResults();
    void kitMayBeGone();
    QStringList registerLines() const;
    void setStatus(const QString& text);

    QWidget& mainWindow_;
    SessionState& state_;
    Platform& platform_;
    GuidePass pass_;
    std::optional<TouchPassResult> live_;
    std::optional<TouchPassResult> results_;
    std::optional<std::uint16_t> modelKeys_;  // the enabled keys the choice was last set from
    QString dialogFileName_;

    QPushButton* openButton_;
    QStackedWidget* pages_;
    std::array<QCheckBox*, 16> keyChecks_{};
    QDoubleSpinBox* idleSeconds_ = nullptr;
    QDoubleSpinBox* pressSeconds_ = nullptr;
    QLabel* instruction_ = nullptr;
    GuideKeyTiles* tiles_ = nullptr;
    QTableWidget* table_ = nullptr;
    QCustomPlot* snrChart_ = nullptr;
    QCustomPlot* couplingMap_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QLabel* status_;
};

}  // namespace quor
