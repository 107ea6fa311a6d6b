// Applies the width rule to the widgets; the figures come from computeWidthLayout.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "display/key_chart.h"
#include "mainwindow/layout_rule.h"
#include "mainwindow/tform1.h"

namespace quor {

namespace {
void setLeft(QWidget* widget, int left) {
    widget->move(left, widget->y());
}
void setWidth(QWidget* widget, int width) {
    widget->resize(width, widget->height());
}
}  // namespace

void TForm1::applyWidthLayout(int outerWidth) {
    const WidthLayout layout = computeWidthLayout(outerWidth, Edit(18)->width());

    for (QWidget* w : {static_cast<QWidget*>(GroupBox(1)), static_cast<QWidget*>(Button(6)),
                       static_cast<QWidget*>(GroupBox(2)), static_cast<QWidget*>(GroupBox(3))})
        setLeft(w, layout.rightColumnLeft);
    setWidth(Chart1, layout.chartWidth);

    for (int k = 0; k < 16; ++k) {
        const int x = layout.valueLabelLeft[static_cast<std::size_t>(k)];
        setLeft(Label(KeyChart::highestLabelNumber(k)), x);
        setLeft(Label(KeyChart::currentLabelNumber(k)), x);
    }

    setWidth(GroupBox(4), layout.chartWidth);
    setWidth(GroupBox(5), layout.chartWidth);
    setLeft(Panel(1), layout.separatorLeft);
    setLeft(Panel(4), layout.legendTagLeft);
    setLeft(Panel(5), layout.legendTagLeft);
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int e = layout.keyColumnLeft[i];
        setLeft(Edit(2 + k), e);
        setLeft(Edit(18 + k), e);
        setLeft(CheckBox(12 + k), layout.checkBoxLeft[i]);
        setLeft(Edit(34 + k), e);
        setLeft(Edit(50 + k), e);
        setLeft(CheckBox(28 + k), layout.checkBoxLeft[i]);
    }

    for (int n : {1, 2, 3, 4, 5, 8}) setLeft(Button(n), layout.actionButtonLeft);
}

}  // namespace quor
