// Applies the width rule to the widgets; the figures come from computeWidthLayout. The widgets
// stand on a content widget inside a scroll area: the content follows the window down to the
// narrowest width at which the rule fits and the design height, and scrolls below them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <array>

#include "keychart/key_chart.h"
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
    setWidth(GroupBox(5), layout.gpioGroupWidth);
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
    alignKeySlotsWithFigures();
}

void TForm1::alignKeySlotsWithFigures() {
    if (keyChart_ == nullptr) return;
    // The figures stand where the rule puts them; the bars follow the figures, not the other
    // way round. A figure is left-aligned in its label, so its middle is half its text in.
    std::array<double, 16> centres{};
    for (int k = 0; k < 16; ++k) {
        const QLabel* figure = Label(KeyChart::highestLabelNumber(k));
        const double halfText =
            figure->fontMetrics().horizontalAdvance(QStringLiteral("000")) / 2.0;
        const QPoint inChart = Chart1->mapFrom(figure->parentWidget(), figure->pos());
        centres[static_cast<std::size_t>(k)] =
            inChart.x() + figure->contentsRect().left() + halfText;
    }
    keyChart_->alignKeySlots(centres);
}

void TForm1::wrapInScrollArea() {
    // Every widget was built at its design place on the window; they move onto the content
    // widget unchanged (places, names, explicit hiding), the content into the scroll area.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("Form1Content"));
    content_->setAutoFillBackground(true);
    content_->setPalette(palette());
    for (QWidget* designed : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        designed->setParent(content_);
    content_->resize(designClientWidth, designClientHeight);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("Form1Scroll"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The content's size is set here on every resize, never by the scroll area.
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setWidget(content_);
    scrollArea_->setGeometry(0, 0, width(), std::max(0, height() - statusStripHeight));
    // Small enough for any screen; the content scrolls inside.
    setMinimumSize(320, 240);
}

QSize TForm1::fittingContentSize() {
    return {narrowestFittingWidth(), designClientHeight};
}

void TForm1::fitContentToWindow() {
    if (scrollArea_ == nullptr) return;
    const int high = std::max(0, height() - statusStripHeight);
    scrollArea_->setGeometry(0, 0, width(), high);
    // The rule works on the window's outer width; the content stands for the window's client
    // area, so the frame is added back.
    const int frameExtra = frameGeometry().width() - width();
    const QSize least = fittingContentSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea_);
    // A scroll bar in one direction takes room from the other.
    const bool scrollsDown = high < least.height();
    const int room = width() - (scrollsDown ? bar : 0);
    const bool scrollsAcross = room < least.width() - frameExtra;
    const int roomHigh = high - (scrollsAcross ? bar : 0);
    const int contentWidth = std::max(room, least.width() - frameExtra);
    const int contentHeight = std::max(roomHigh, least.height());
    content_->resize(contentWidth, contentHeight);
    applyWidthLayout(contentWidth + frameExtra);
}

}  // namespace quor
