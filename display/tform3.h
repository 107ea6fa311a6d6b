#pragma once
// The real-time waveform window: one line per ticked key channel, with clear, pause, save and
// import. Widgets keep their form names as object names.
#include <QWidget>
#include <array>

#include "app/platform.h"
#include "app/session_state.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QFrame;
class QCustomPlot;

namespace quor {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3(SessionState& state, Platform& platform, QWidget* parent = nullptr);
    ~TForm3() override;

    QCheckBox* CheckBox(int n) const { return checkBoxes_.at(static_cast<std::size_t>(n)); } // 1..16
    QPushButton* Button(int n) const { return buttons_.at(static_cast<std::size_t>(n)); }    // 1..4
    // Called by the report decoder for each waveform report (the report is in reportBuffer):
    // sixteen channel values from K chips, one streamed value from R5 chips.
    void plotWaveformFrame();
    void plotWaveformSingle();

    QCustomPlot* Chart1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;

private:
    void buildWidgets();      // tform3_widgets.cpp
    void connectBehaviours(); // tform3_behaviours.cpp

    SessionState& state_;
    Platform& platform_;
    std::array<QCheckBox*, 17> checkBoxes_{};
    std::array<QPushButton*, 5> buttons_{};
};

} // namespace quor
