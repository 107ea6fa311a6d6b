#pragma once
// The register configuration window: twenty register rows, the read-back button and the hidden
// offline group. Widgets keep their form names as object names.
#include <QWidget>
#include <array>
#include <cstdint>

#include "base/platform.h"
#include "base/session_state.h"
#include "ui/signalling_line_edit.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QGroupBox;

namespace quor {

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    // Creating the window writes the start values of registerImage slots 17, 18 and 21..27.
    TForm2(SessionState& state, Platform& platform, QWidget* parent = nullptr);
    ~TForm2() override;

    // Rows 1..20 and offline boxes 1..3, by form number.
    QLabel* Label(int n) const { return labels_.at(static_cast<std::size_t>(n)); }
    SignallingLineEdit* Edit(int n) const { return edits_.at(static_cast<std::size_t>(n)); }
    QCheckBox* CheckBox(int n) const { return checkBoxes_.at(static_cast<std::size_t>(n)); }
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;

    // Label texts and enabled rows of the two register families.
    void applyKRegisterLayout();
    void applyR5RegisterLayout();

  private:
    void buildWidgets();       // tform2_widgets.cpp
    void connectBehaviours();  // tform2_behaviours.cpp
    void FormCreate();

    // Behaviours, tform2_behaviours.cpp. Rows are 1..20.
    std::uint8_t& editPending(int row);
    void EditKeyUp(int row, int key);
    void EditExit(int row);
    void commitRow(int row);
    void Button1Click();
    void offlineCheckBoxClick(int n);

    SessionState& state_;
    Platform& platform_;
    std::array<QLabel*, 21> labels_{};
    std::array<SignallingLineEdit*, 21> edits_{};
    std::array<QCheckBox*, 4> checkBoxes_{};
};

}  // namespace quor
