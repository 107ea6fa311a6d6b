// The key chart as it appears on the screen of the shown main window: where the bars stand
// against their figures and axis, what the name boxes show of a capacitance, and what a saved
// chart image holds. Pixels and geometry, not the chart's data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>

#include "keychart/key_chart.h"
#include "keychart/live_layer_plot.h"
#include "tests/mainwindow/main_window_support.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

// A pad-capacitance answer for all 16 pads (chip code 2), pad k raw 900 + 7k.
std::vector<std::uint8_t> padCapacitanceReport() {
    std::vector<std::uint8_t> r = test::AppFixture::makeReport(0xB6, {});
    for (std::size_t k = 0; k < 16; ++k) {
        const auto raw = static_cast<std::uint16_t>(900 + 7 * k);
        r[7 + 2 * k] = static_cast<std::uint8_t>(raw >> 8);
        r[8 + 2 * k] = static_cast<std::uint8_t>(raw & 0xFF);
    }
    unsigned sum = 0;
    for (std::size_t i = 1; i < 64; ++i) sum += r[i];
    r[64] = static_cast<std::uint8_t>(~sum);
    return r;
}

QImage rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

class KeyChartScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        fx = std::make_unique<test::AppFixture>();
        form().move(0, 0);
        form().show();
        settleFrames();
    }
    void TearDown() override { form().hide(); }

    TForm1& form() { return fx->form1(); }
    KeyChart& keyChart() { return form().keyChart(); }
    QCustomPlot& plot() { return keyChart().chart(); }

    // Lets queued replots and the pending frame run, and their paints reach the screen.
    void settleFrames() {
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_TRUE(fx->settleUntil([&] { return !keyChart().replotPending(); }));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The chart as the screen shows it now, and as a full repaint of the chart draws it.
    QImage onScreen() {
        const QPoint origin = plot().mapTo(plot().window(), QPoint(0, 0));
        return rgb(plot()
                       .screen()
                       ->grabWindow(plot().window()->winId(), origin.x(), origin.y(),
                                    plot().width(), plot().height())
                       .toImage());
    }
    QImage repainted() { return rgb(plot().grab().toImage()); }

    void showValues(std::uint16_t value) {
        keyChart().holdTexts(true);
        for (int k = 0; k < 16; ++k) keyChart().showKeyValue(k, value);
        keyChart().holdTexts(false);
    }

    std::unique_ptr<test::AppFixture> fx;
};

// The capacitances go into the name boxes and under the key labels, which makes the key axis
// taller. The screen must then show bars and markers against the axis they are drawn for.
TEST_F(KeyChartScreen, AfterPadCapacitanceTheScreenShowsBarsAgainstTheirAxis) {
    fx->state().chipCode = 2;
    showValues(120);
    settleFrames();
    const double zeroBefore = plot().yAxis->coordToPixel(0);

    fx->applyReport(padCapacitanceReport());
    settleFrames();
    ASSERT_TRUE(form().Edit(2)->text().endsWith("pF"));
    // Two lines under each key now: the plot area's foot moved up.
    EXPECT_LT(plot().yAxis->coordToPixel(0), zeroBefore);

    EXPECT_EQ(differingPixels(onScreen(), repainted()), 0);
    for (std::uint16_t value : {80, 150, 60}) {
        showValues(value);
        settleFrames();
    }
    EXPECT_EQ(differingPixels(onScreen(), repainted()), 0);
}

// The figures stand where the width rule puts them; the plot area follows them.
TEST_F(KeyChartScreen, EveryBarStandsUnderItsFiguresAtEveryWidth) {
    for (int width : {1101, 1180, 1366, 1600, 1900, 2400}) {
        SCOPED_TRACE(width);
        form().resize(width, 694 + TForm1::statusStripHeight);
        settleFrames();
        const QCPAxis* keys = plot().xAxis;
        for (int k = 0; k < 16; ++k) {
            SCOPED_TRACE(k);
            for (int n : {KeyChart::highestLabelNumber(k), KeyChart::currentLabelNumber(k)}) {
                const QLabel* figure = form().Label(n);
                const int textWidth = figure->fontMetrics().horizontalAdvance(figure->text());
                const QPoint at = plot().mapFrom(figure->parentWidget(), figure->pos());
                const double middle = at.x() + textWidth / 2.0;
                // Inside the bar, and no more than a fifth of the bar's width off its middle.
                const double left = keys->coordToPixel(k - 0.35);
                const double right = keys->coordToPixel(k + 0.35);
                EXPECT_GT(middle, left);
                EXPECT_LT(middle, right);
                EXPECT_LT(std::abs(middle - keys->coordToPixel(k)), (right - left) / 5);
            }
        }
    }
    form().resize(1101, 694 + TForm1::statusStripHeight);
}

TEST_F(KeyChartScreen, NameBoxesShowTheStartOfTheCapacitanceAndHoldItWholeInATooltip) {
    fx->state().chipCode = 2;
    fx->state().sensitivity = 2;
    fx->applyReport(test::AppFixture::makeReport(0xB6, {{7, 0x03}, {8, 0xE8}}));
    QLineEdit* box = form().Edit(2);
    ASSERT_EQ(box->text(), "13.868pF");
    EXPECT_EQ(box->toolTip(), "13.868pF");

    // The same box showing only the start that fits must look the same as far as that start.
    const QImage shown = rgb(box->grab().toImage());
    const QString start = QStringLiteral("13.8");
    QLineEdit reference(start);
    reference.setFont(box->font());
    reference.setPalette(box->palette());
    reference.resize(box->size());
    reference.setCursorPosition(0);
    const QImage expected = rgb(reference.grab().toImage());
    ASSERT_EQ(shown.size(), expected.size());
    const int startWidth = box->fontMetrics().horizontalAdvance(start);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < std::min(shown.width(), startWidth); ++x)
            differing += shown.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // A name that fits needs no tooltip.
    box->setText(QStringLiteral("K00"));
    EXPECT_TRUE(box->toolTip().isEmpty());
}

// A report's bar changes at once, its value mark with the next frame; a save in between must
// still draw both from the same report.
TEST_F(KeyChartScreen, ASavedImagePairsEveryBarWithItsOwnFigure) {
    showValues(72);
    settleFrames();
    showValues(112);
    ASSERT_TRUE(keyChart().replotPending());

    TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "keychart.png").string());
    fx->dialogs.answers.push_back({true, path});
    auto* save = plot().findChild<QToolButton*>(QStringLiteral("KeyChartSaveImage"));
    ASSERT_NE(save, nullptr);
    save->click();
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The main window's status line says what was written, and where.
    auto* status = form().findChild<QLabel*>(QStringLiteral("mainStatusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), QStringLiteral("已保存按键图表图像：") + path);

    EXPECT_EQ(keyChart().barMark(3), "112");
    keyChart().replotNow();
    const QImage expected = rgb(plot().toPixmap(plot().width(), plot().height()).toImage());
    EXPECT_EQ(differingPixels(rgb(saved), expected), 0);
}

}  // namespace
}  // namespace quor
