#pragma once
// The register configuration window: twenty register rows, the read-back button and the hidden
// offline group. Widgets keep their form names as object names.
#include <QWidget>
#include <array>

#include "app/platform.h"
#include "app/session_state.h"
#include "ui/vcl_edit.h"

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

    QLabel* Label(int n) const { return labels_.at(static_cast<std::size_t>(n)); }   // 1..20
    VclEdit* Edit(int n) const { return edits_.at(static_cast<std::size_t>(n)); }    // 1..20
    QCheckBox* CheckBox(int n) const { return checkBoxes_.at(static_cast<std::size_t>(n)); } // 1..3
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;

    // Label texts and enabled rows of the two register families.
    void applyKRegisterLayout();
    void applyR5RegisterLayout();

private:
    void buildWidgets();      // tform2_widgets.cpp
    void connectBehaviours(); // tform2_behaviours.cpp
    void FormCreate();

    SessionState& state_;
    Platform& platform_;
    std::array<QLabel*, 21> labels_{};
    std::array<VclEdit*, 21> edits_{};
    std::array<QCheckBox*, 4> checkBoxes_{};
};

} // namespace quor
