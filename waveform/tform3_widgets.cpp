// The waveform window's widgets as the form lays them out: the chart on the left, the channel
// panel on the right edge. The chart and the panel keep their distances to the window's edges
// when the window is resized.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "waveform/tform3.h"

namespace quor {
namespace {

constexpr int designClientWidth = 1034;
constexpr int designClientHeight = 648;
constexpr int chartWidth = 933;
constexpr int chartHeight = 649;  // one pixel taller than the client area, as designed
constexpr int panelWidth = 105;

constexpr std::array<int, 16> channelBoxTops{58,  82,  108, 134, 159, 184, 209, 236,
                                             261, 286, 312, 339, 364, 391, 416, 441};
constexpr int channelBoxLeft = 24;
constexpr int channelBoxWidth = 57;
constexpr int channelBoxHeight = 17;
constexpr int buttonLeft = 15;  // centres the 75-pixel buttons in the panel
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;

QString channelName(int k) {
    return QStringLiteral("K%1%2").arg(k / 8).arg(k % 8);
}

// Keeps the chart anchored on all four sides and the panel on top, right and bottom, with the
// distances the design gives them.
class EdgeAnchors : public QObject {
  public:
    EdgeAnchors(QWidget* window, QWidget* chart, QWidget* panel)
        : QObject(window), window_(window), chart_(chart), panel_(panel) {
        window->installEventFilter(this);
    }

    void apply() {
        const int width = window_->width();
        const int height = window_->height();
        chart_->setGeometry(0, 0, width - (designClientWidth - chartWidth),
                            height + (chartHeight - designClientHeight));
        panel_->setGeometry(width - panelWidth, 0, panelWidth, height);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) apply();
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* window_;
    QWidget* chart_;
    QWidget* panel_;
};

}  // namespace

void TForm3::buildWidgets() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QCoreApplication::translate("TForm3", "Quor Touch实时波形"));
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    setFont(font);

    Chart1 = new QCustomPlot(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    // Every redraw here is a whole replot: a second picture for the overlay (the pause mark) would
    // only add a clearing and a blending of the whole chart to each one.
    Chart1->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    // The panel is created after the chart so it stays on top of the chart's right edge.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);

    Label1 = new QLabel(QCoreApplication::translate("TForm3", "触摸通道选择"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label1->move(12, 16);

    for (int k = 0; k < 16; ++k) {
        auto* box = new QCheckBox(channelName(k), Panel1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        box->setGeometry(channelBoxLeft, channelBoxTops[static_cast<std::size_t>(k)],
                         channelBoxWidth, channelBoxHeight);
        checkBoxes_[static_cast<std::size_t>(k + 1)] = box;
    }

    const std::array<std::pair<QString, int>, 4> buttons{{
        {QCoreApplication::translate("TForm3", "清除显示"), 470},
        {QCoreApplication::translate("TForm3", "暂停显示"), 512},
        {QCoreApplication::translate("TForm3", "保存数据"), 556},
        {QCoreApplication::translate("TForm3", "导入数据"), 599},
    }};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i].first, Panel1);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        button->setGeometry(buttonLeft, buttons[i].second, buttonWidth, buttonHeight);
        buttons_[i + 1] = button;
    }

    resize(designClientWidth, designClientHeight);
    (new EdgeAnchors(this, Chart1, Panel1))->apply();
}

}  // namespace quor
