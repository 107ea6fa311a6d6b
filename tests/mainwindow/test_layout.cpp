// The main window's width rule: the figures for a given outer width, and the window applying
// them on a size change.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "keychart/key_chart.h"
#include "mainwindow/layout_rule.h"
#include "tests/mainwindow/main_window_support.h"
#include "ui/status_line.h"
#include "ui/warning_status_line.h"

namespace quor {
namespace {

TEST(WidthRule, GivesTheFiguresForA1117PixelWindow) {
    const WidthLayout l = computeWidthLayout(1117);
    EXPECT_EQ(l.rightColumnLeft, 902);
    EXPECT_EQ(l.chartWidth, 902);
    EXPECT_EQ(l.actionButtonLeft, 967);
    EXPECT_EQ(l.separatorLeft, 864);
    EXPECT_EQ(l.legendTagLeft, 870);
    // D = 932: D div 19 = 49, D div 18 = 51, D div 17 = 54, D div 13 = 71.
    const std::array<int, 16> x{111, 160, 207, 256, 303, 348, 396, 443,
                                489, 535, 583, 627, 673, 719, 766, 812};
    const std::array<int, 16> e{86,  137, 188, 234, 285, 336, 384, 435,
                                482, 529, 578, 628, 677, 723, 774, 825};
    EXPECT_EQ(l.valueLabelLeft, x);
    EXPECT_EQ(l.keyColumnLeft, e);
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(l.checkBoxLeft[k], e[k] + 13) << "key " << k;
}

TEST(WidthRule, WideningBy180SpreadsTheKeyColumns) {
    const WidthLayout a = computeWidthLayout(1117);
    const WidthLayout b = computeWidthLayout(1297);
    EXPECT_EQ(b.rightColumnLeft - a.rightColumnLeft, 180);
    EXPECT_EQ(b.chartWidth - a.chartWidth, 180);
    EXPECT_EQ(b.actionButtonLeft - a.actionButtonLeft, 180);
    // Every step of D div 18 grows from 51 to 61.
    for (std::size_t k : {1U, 2U, 4U, 5U, 7U, 14U, 15U}) {
        EXPECT_EQ(a.keyColumnLeft[k] - a.keyColumnLeft[k - 1], 51) << "key " << k;
        EXPECT_EQ(b.keyColumnLeft[k] - b.keyColumnLeft[k - 1], 61) << "key " << k;
    }
    EXPECT_EQ(b.keyColumnLeft[0], 10 + 1112 / 13 + 5);
    EXPECT_EQ(b.valueLabelLeft[0], 126);                       // 30 + 2224 / 23 = 126.7
    EXPECT_EQ(b.valueLabelLeft[7] - b.valueLabelLeft[6], 57);  // 2224 / 39 = 57.03
}

TEST(WidthRule, TruncatesTowardZeroForANarrowWindow) {
    // D = -85: D div 13 is -6 and D div 19 is -4 (floor division would give -7 and -5).
    const WidthLayout l = computeWidthLayout(100);
    EXPECT_EQ(l.keyColumnLeft[0], 9);
    EXPECT_EQ(l.valueLabelLeft[0], 22);  // 30 - 7.39 = 22.6
    EXPECT_EQ(l.valueLabelLeft[1] - l.valueLabelLeft[0], -4);
    EXPECT_EQ(l.rightColumnLeft, -115);
}

TEST(WidthRule, CentresTheCheckBoxesOnTheBoxWidth) {
    const WidthLayout l = computeWidthLayout(1117, 50);
    EXPECT_EQ(l.checkBoxLeft[0], 86 + 25 - 6);
}

TEST(WidthRule, FitsAtEveryWidthFromTheNarrowestFittingOneOn) {
    const int narrowest = narrowestFittingWidth();
    EXPECT_EQ(narrowest, 977);
    EXPECT_FALSE(widthLayoutFits(computeWidthLayout(narrowest - 1), narrowest - 1));
    for (int w = narrowest; w <= 3000; ++w)
        ASSERT_TRUE(widthLayoutFits(computeWidthLayout(w), w)) << "width " << w;
    // 800 pixels: the key boxes run into each other.
    EXPECT_FALSE(widthLayoutFits(computeWidthLayout(800), 800));
}

TEST(WidthRule, KeepsTheLevelLegendClearOfPin15) {
    // At 1110 the rule's legend (chart width - 38) would stand under pin 15's boxes.
    const WidthLayout l = computeWidthLayout(1110);
    ASSERT_LT(l.chartWidth - 38, l.keyColumnLeft[15] + 38);
    EXPECT_EQ(l.separatorLeft, l.keyColumnLeft[15] + 38);
    EXPECT_EQ(l.legendTagLeft, l.separatorLeft + 6);
    EXPECT_EQ(l.gpioGroupWidth, l.legendTagLeft + 30 + 2);
    EXPECT_LT(l.gpioGroupWidth, l.actionButtonLeft);
    // Where the rule's legend is clear, it stands where the rule puts it.
    const WidthLayout d = computeWidthLayout(1117);
    EXPECT_EQ(d.separatorLeft, 864);
    EXPECT_EQ(d.gpioGroupWidth, 902);
}

// The legend moves only as far as pin 15's boxes need: where the rule's separator just touches
// them (1084, 1100, 1116, ... 1230) the rule's figures stand, one pixel narrower a width moves it
// to the boxes' right edge and no further.
TEST(WidthRule, MovesTheLevelLegendNoFurtherThanPin15Needs) {
    struct Row {
        int width;
        int pin15Right;  // left of pin 15's boxes + 38
        int separatorLeft;
        int gpioGroupWidth;
    };
    const Row rows[] = {
        // The rule's legend touches pin 15: chart width - 38, GroupBox5 as wide as the chart.
        {1084, 831, 831, 869},
        {1100, 847, 847, 885},
        {1116, 863, 863, 901},
        {1132, 879, 879, 917},
        {1230, 977, 977, 1015},
        // Clear of pin 15 by a pixel or more: the rule's figures.
        {1101, 847, 848, 886},
        {1117, 863, 864, 902},
        {1231, 977, 978, 1016},
        // Under pin 15: the legend stands right against its boxes.
        {1083, 831, 831, 869},
        {1085, 843, 843, 881},
        {1099, 847, 847, 885},
        {1110, 863, 863, 901},
        {1229, 977, 977, 1015},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        const WidthLayout l = computeWidthLayout(r.width);
        ASSERT_EQ(l.keyColumnLeft[15] + 38, r.pin15Right);
        EXPECT_EQ(l.separatorLeft, r.separatorLeft);
        EXPECT_EQ(l.legendTagLeft, r.separatorLeft + 6);
        EXPECT_EQ(l.gpioGroupWidth, r.gpioGroupWidth);
        EXPECT_TRUE(widthLayoutFits(l, r.width));
    }
}

class MainWindowResize : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fx_ = std::make_unique<test::AppFixture>(); }
    static void TearDownTestSuite() { fx_.reset(); }

    static void resizeTo(int width, int height) {
        TForm1& form = fx_->form1();
        const QSize old = form.size();
        form.resize(width, height);
        // A hidden window gets its resize event only when shown; deliver it now.
        QResizeEvent event(form.size(), old);
        QCoreApplication::sendEvent(&form, &event);
    }

    static inline std::unique_ptr<test::AppFixture> fx_;
};

TEST_F(MainWindowResize, MovesEveryWidgetOfTheRule) {
    resizeTo(1117, 694 + TForm1::statusStripHeight);
    TForm1& f = fx_->form1();
    ASSERT_EQ(f.frameGeometry().width(), 1117);
    for (int n : {1, 2, 3}) EXPECT_EQ(f.GroupBox(n)->x(), 902) << "GroupBox" << n;
    EXPECT_EQ(f.Button(6)->x(), 902);
    EXPECT_EQ(f.Chart1->width(), 902);
    EXPECT_EQ(f.GroupBox(4)->width(), 902);
    EXPECT_EQ(f.GroupBox(5)->width(), 902);
    EXPECT_EQ(f.Panel(1)->x(), 864);
    EXPECT_EQ(f.Panel(4)->x(), 870);
    EXPECT_EQ(f.Panel(5)->x(), 870);
    for (int n : {1, 2, 3, 4, 5, 8}) EXPECT_EQ(f.Button(n)->x(), 967) << "Button" << n;
    EXPECT_EQ(f.Button(7)->x(), 965);  // not moved

    const WidthLayout l = computeWidthLayout(1117);
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(f.Edit(2 + k)->x(), l.keyColumnLeft[i]) << "key " << k;
        EXPECT_EQ(f.Edit(18 + k)->x(), l.keyColumnLeft[i]) << "key " << k;
        EXPECT_EQ(f.Edit(34 + k)->x(), l.keyColumnLeft[i]) << "key " << k;
        EXPECT_EQ(f.Edit(50 + k)->x(), l.keyColumnLeft[i]) << "key " << k;
        EXPECT_EQ(f.CheckBox(12 + k)->x(), l.checkBoxLeft[i]) << "key " << k;
        EXPECT_EQ(f.CheckBox(28 + k)->x(), l.checkBoxLeft[i]) << "key " << k;
    }
    EXPECT_EQ(f.Label(25)->x(), 111);
    EXPECT_EQ(f.Label(26)->x(), 111);
    EXPECT_EQ(f.Label(43)->x(), 812);
    EXPECT_EQ(f.Label(44)->x(), 812);
    // Tops, heights and the contents of the groups stay where the design put them.
    EXPECT_EQ(f.Edit(2)->y(), 508);
    EXPECT_EQ(f.Label(25)->y(), 55);
    EXPECT_EQ(f.Chart1->geometry(), QRect(0, 107, 902, 390));
    EXPECT_EQ(f.CheckBox(1)->geometry(), QRect(71, 82, 50, 17));
    EXPECT_EQ(f.Label(2)->x(), 8);
}

TEST_F(MainWindowResize, KeepsNoStateAndIgnoresTheHeight) {
    TForm1& f = fx_->form1();
    resizeTo(1297, 694 + TForm1::statusStripHeight);
    EXPECT_EQ(f.GroupBox(1)->x(), 1082);
    EXPECT_EQ(f.Chart1->width(), 1082);
    EXPECT_EQ(f.Edit(3)->x() - f.Edit(2)->x(), 61);
    resizeTo(1117, 694 + TForm1::statusStripHeight);
    const int labelLeft = f.Label(33)->x();
    const int boxLeft = f.Edit(30)->x();
    EXPECT_EQ(boxLeft, computeWidthLayout(1117).keyColumnLeft[12]);
    resizeTo(1117, 900);
    EXPECT_EQ(f.Label(33)->x(), labelLeft);
    EXPECT_EQ(f.Edit(30)->x(), boxLeft);
    EXPECT_EQ(f.Chart1->height(), 390);
}

// Visible widgets that share a parent must not overlap, on the content and in every group.
std::vector<std::string> overlaps(QWidget& parent, QWidget& window) {
    std::vector<std::string> out;
    std::vector<QWidget*> shown;
    for (QWidget* w : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w->isVisibleTo(&window) && !w->objectName().isEmpty())
            shown.push_back(w);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                out.push_back(shown[i]->objectName().toStdString() + " / " +
                              shown[j]->objectName().toStdString());
        // A group's own widgets stay inside it.
        if (shown[i]->inherits("QGroupBox")) {
            for (const std::string& o : overlaps(*shown[i], window)) out.push_back(o);
            for (QWidget* inner :
                 shown[i]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (!inner->isHidden() && !inner->objectName().isEmpty() &&
                    !QRect(QPoint(0, 0), shown[i]->size()).contains(inner->geometry()) &&
                    inner->objectName() != "Panel1")  // the separator runs through the frame
                    out.push_back(inner->objectName().toStdString() + " outside its group");
        }
    }
    return out;
}

TEST_F(MainWindowResize, NothingOverlapsAtTheNarrowestFittingWidthOrAnyWider) {
    TForm1& f = fx_->form1();
    for (int width :
         {narrowestFittingWidth(), 1000, 1084, 1085, 1110, 1117, 1160, 1180, 1600, 2400}) {
        resizeTo(width, 694 + TForm1::statusStripHeight);
        EXPECT_EQ(overlaps(*f.content(), f), std::vector<std::string>()) << "width " << width;
    }
}

// A note of what an action wrote and the count of dropped reports stand below the GPIO rows at
// the opening size and after any resize, never over a widget.
TEST_F(MainWindowResize, StatusLinesStandBelowTheContent) {
    TForm1& f = fx_->form1();
    std::vector<QLabel*> lines;
    for (const char* name : {"mainStatusLine", "droppedReportsLabel"}) {
        auto* line = f.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(line, nullptr) << name;
        lines.push_back(line);
    }
    fx_->app->mainStatus().show(QStringLiteral("已写入程序文件 /tmp/quor_touch.c"));
    auto* dropped = f.findChild<WarningStatusLine*>();
    ASSERT_NE(dropped, nullptr);
    dropped->show(QStringLiteral("已丢弃 12 个报告"));
    for (const QSize size :
         {QSize(1101, 694 + TForm1::statusStripHeight), QSize(1600, 900), QSize(900, 600)}) {
        resizeTo(size.width(), size.height());
        const QRect content = f.scrollArea()->geometry();
        for (QLabel* line : lines) {
            EXPECT_FALSE(line->isHidden()) << line->objectName().toStdString();
            EXPECT_FALSE(line->geometry().intersects(content))
                << line->objectName().toStdString() << " at " << size.width() << "x"
                << size.height();
            EXPECT_LE(line->geometry().bottom(), f.height());
        }
        EXPECT_FALSE(lines[0]->geometry().intersects(lines[1]->geometry()));
    }
    fx_->app->mainStatus().show(QString());
    dropped->show(QString());
}

TEST_F(MainWindowResize, BelowTheFittingSizeTheContentKeepsItAndScrolls) {
    TForm1& f = fx_->form1();
    resizeTo(800, 500);
    const QSize least = TForm1::fittingContentSize();
    EXPECT_EQ(least, QSize(narrowestFittingWidth(), 694));
    EXPECT_EQ(f.content()->size(), least);
    EXPECT_EQ(f.scrollArea()->geometry(), f.rect().adjusted(0, 0, 0, -TForm1::statusStripHeight));
    EXPECT_EQ(f.GroupBox(1)->x(), computeWidthLayout(least.width()).rightColumnLeft);
    EXPECT_EQ(overlaps(*f.content(), f), std::vector<std::string>());
    // Wider and higher than that, the content fills the window again.
    resizeTo(1117, 694 + TForm1::statusStripHeight);
    EXPECT_EQ(f.content()->size(), QSize(1117, 694));
    EXPECT_LE(f.minimumWidth(), 800);
}

TEST_F(MainWindowResize, WidgetsKeepTheirNamesAndPlacesOnTheContent) {
    TForm1& f = fx_->form1();
    EXPECT_EQ(f.Chart1->parentWidget(), f.content());
    EXPECT_EQ(f.Edit(2)->parentWidget(), f.content());
    EXPECT_EQ(f.Edit(18)->parentWidget(), f.GroupBox(4));
    EXPECT_EQ(f.findChild<QWidget*>(QStringLiteral("Edit2")), f.Edit(2));
    EXPECT_TRUE(f.Button(7)->isHidden());
    EXPECT_TRUE(f.Button(2)->isHidden());
    EXPECT_TRUE(f.Memo1->isHidden());
    EXPECT_FALSE(f.Button(3)->isHidden());
    EXPECT_EQ(f.scrollArea()->widget(), f.content());
}

TEST(MainWindowScroll, AShownWindowSmallerThanTheLayoutScrollsBothWays) {
    test::AppFixtureOptions noKit;
    noKit.kitPlugged = false;
    test::AppFixture fx(noKit);
    TForm1& f = fx.form1();
    f.show();
    f.resize(700, 450);
    QCoreApplication::processEvents();
    QScrollArea* area = f.scrollArea();
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    // Scrolled to the right edge, the action buttons are in view.
    const QPoint button = f.Button(5)->mapTo(&f, QPoint(0, 0));
    EXPECT_GE(button.x(), 0);
    EXPECT_LT(button.x() + f.Button(5)->width(), f.width());
    f.hide();
}

}  // namespace
}  // namespace quor
