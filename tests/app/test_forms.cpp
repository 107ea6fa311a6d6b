// The three windows as the application builds them: each widget found by its form name, with its
// text, place, visibility and enabled state, after start-up without a kit. Geometry of widgets
// that the main window's width rule moves is compared only in the parts the rule leaves alone,
// so the checks hold whether or not the fixture has shown the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>
#include <vector>

#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"
#include "waveform/tform3.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quor {
namespace {

// Which parts of a design rectangle the window keeps.
enum Keep : unsigned {
    // Bit flags for the parts of the design rectangle the test compares; parts left out of the
    // mask are never compared, which is why such rows carry zeros there.
    left = 1,
    top = 2,
    width = 4,
    height = 8,
    // For widgets whose size follows their text, only the position is compared.
    place = left | top,
    whole = left | top | width | height,
    // The width rule moves the left edge, or the width, and nothing else.
    movedLeft = top | width | height,
    stretched = left | top | height,
};

// One row of the parameterised test: the window number, the object name, the expected text
// (nullopt skips the text check), the design rectangle with its mask, and the expected hidden and
// enabled states.
struct WidgetCase {
    int form;  // 1, 2 or 3
    const char* name;
    std::optional<QString> text;
    QRect design;
    unsigned keep;
    bool hidden = false;
    bool enabled = true;
};

// Names the parameter in failure output as window number and object name, for example
// Form1.Label2.
void PrintTo(const WidgetCase& c, std::ostream* os) {
    *os << "Form" << c.form << "." << c.name;
}

// Reads the visible text according to the widget's type; a check box is a QAbstractButton and
// takes the first branch, a combo box with no row chosen gives an empty string, and any other type
// such as a panel gives an empty QString.
QString widgetText(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

// The window's own widget of that name, not one of a window it may own.
QWidget* findInWindow(QWidget& window, const QString& name) {
    // findChildren searches the whole subtree, and names such as Button1 exist in all three
    // windows, so only a widget whose top-level window is this one counts.
    for (QWidget* w : window.findChildren<QWidget*>(name))
        if (w->window() == &window) return w;
    return nullptr;
}

class Forms {
  public:
    // Built on first use and shared by every test until release; without a kit plugged, no
    // readback replaces the design texts checked below.
    static test::AppFixture& app() {
        // No kit: a readback would overwrite the design texts with the chip's values.
        if (!fixture_) {
            test::AppFixtureOptions options;
            options.kitPlugged = false;
            fixture_ = std::make_unique<test::AppFixture>(options);
        }
        return *fixture_;
    }
    // Both suites call this in their suite teardown, so the next suite builds a fresh fixture.
    static void release() { fixture_.reset(); }
    // Any number other than 1 or 2 gives the waveform window.
    static QWidget& form(int n) {
        switch (n) {
            case 1:
                return app().form1();
            case 2:
                return app().form2();
            default:
                return app().form3();
        }
    }

  private:
    static inline std::unique_ptr<test::AppFixture> fixture_;
};

class FormWidget : public ::testing::TestWithParam<WidgetCase> {
  protected:
    static void TearDownTestSuite() { Forms::release(); }
};

TEST_P(FormWidget, StandsAtItsDesignPlaceWithItsTextAndState) {
    const WidgetCase& c = GetParam();
    QWidget& form = Forms::form(c.form);
    QWidget* w = findInWindow(form, QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr) << c.name << " missing";

    // Cases with nullopt check no text, while s("") requires an empty text.
    if (c.text) {
        EXPECT_EQ(widgetText(w), *c.text);
    }
    const QRect g = w->geometry();
    // Each kept part is compared on its own, and the message names the part that differs.
    if (c.keep & left) {
        EXPECT_EQ(g.left(), c.design.left()) << "left";
    }
    if (c.keep & top) {
        EXPECT_EQ(g.top(), c.design.top()) << "top";
    }
    if (c.keep & width) {
        EXPECT_EQ(g.width(), c.design.width()) << "width";
    }
    if (c.keep & height) {
        EXPECT_EQ(g.height(), c.design.height()) << "height";
    }
    // isHidden is true only for a widget explicitly hidden, not for a child of a window never
    // shown, so this holds whether or not the fixture has shown the window.
    EXPECT_EQ(w->isHidden(), c.hidden);
    EXPECT_EQ(w->isEnabled(), c.enabled);
}

// The literals are UTF-8 source text; fromUtf8 keeps the Chinese intact.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}
std::optional<QString> none() {
    return std::nullopt;
}

// Main window, after start-up. Name, threshold and direction boxes get their texts from start-up,
// so only their places and states are checked here.
std::vector<WidgetCase> mainWindowCases() {
    // Rows with hidden true expect an explicitly hidden widget, and the GPIO rows with false,
    // false expect a shown but disabled widget.
    return {
        {1, "Label2", s("按键差值图"), {8, 23, 89, 18}, whole},
        {1, "Label3", s("释放值"), {304, 23, 57, 18}, whole},
        {1, "Label4", s("按键阀值"), {596, 23, 64, 18}, whole},
        {1, "Panel2", none(), {367, 27, 66, 8}, whole},
        {1, "Panel3", none(), {679, 27, 73, 8}, whole},
        {1, "Label23", s("最大值"), {8, 54, 0, 0}, place},
        {1, "Label24", s("实时值"), {8, 82, 0, 0}, place},
        {1, "Label25", s("000"), {76, 55, 37, 19}, movedLeft},
        {1, "Label26", s("000"), {76, 81, 37, 19}, movedLeft},
        {1, "Label5", s("000"), {187, 55, 37, 19}, movedLeft},
        {1, "Label16", s("000"), {477, 81, 37, 19}, movedLeft},
        {1, "Label43", s("000"), {968, 55, 37, 19}, movedLeft},
        {1, "Label44", s("000"), {968, 81, 37, 19}, movedLeft},
        {1, "Button7", s("触摸按键校正"), {965, 14, 99, 37}, whole, true},
        {1, "Button3", s("查看实时值"), {965, 59, 99, 37}, movedLeft},
        {1, "Chart1", none(), {0, 107, 913, 390}, stretched},
        {1, "GroupBox1", none(), {912, 107, 185, 150}, movedLeft},
        {1, "Label17", s("芯片型号"), {7, 16, 0, 0}, place},
        {1, "ComboBox1", s(""), {68, 10, 114, 26}, whole},
        {1, "Label18", s("工作电压"), {7, 50, 0, 0}, place},
        {1, "ComboBox2", s("5V"), {68, 45, 114, 26}, whole},
        {1, "Label19", s("器件地址"), {7, 82, 0, 0}, place},
        {1, "CheckBox1", s("56H"), {71, 82, 50, 17}, whole},
        {1, "CheckBox2", s("57H"), {133, 82, 49, 17}, whole},
        {1, "Label20", s("全局灵敏度"), {7, 118, 0, 0}, place},
        {1, "BitBtn1", s("+"), {89, 113, 26, 25}, whole},
        {1, "Edit1", s("2"), {118, 114, 33, 26}, whole},
        {1, "BitBtn2", s("-"), {154, 113, 25, 25}, whole},
        {1, "Button6", s("自动计算触摸门槛值"), {912, 258, 185, 35}, movedLeft},
        {1, "GroupBox2", none(), {912, 293, 185, 118}, movedLeft},
        {1, "Label21", s("工作频率"), {7, 4, 0, 0}, place},
        {1, "CheckBox3", s("1.5MHz"), {79, 4, 0, 0}, place, true},
        {1, "CheckBox4", s("1MHz"), {79, 27, 0, 0}, place},
        {1, "CheckBox5", s("500KHz"), {79, 50, 0, 0}, place},
        {1, "CheckBox6", s("250KHz"), {79, 73, 0, 0}, place},
        {1, "CheckBox7", s("125KHz"), {79, 96, 0, 0}, place},
        {1, "GroupBox3", none(), {912, 416, 185, 81}, movedLeft},
        {1, "Label22", s("按键模式"), {7, 9, 0, 0}, place},
        {1, "CheckBox8", s("单键模式"), {32, 33, 0, 0}, place},
        {1, "CheckBox11", s("多键模式"), {32, 57, 0, 0}, place},
        {1, "Label45", s("自定义名"), {8, 511, 0, 0}, place},
        {1, "Edit2", none(), {75, 508, 38, 21}, movedLeft},
        {1, "Edit17", none(), {839, 508, 38, 21}, movedLeft},
        {1, "GroupBox4", none(), {0, 535, 913, 66}, stretched},
        {1, "Label46", s("阀值设定"), {8, 10, 0, 0}, place},
        {1, "Label47", s("TP使能"), {8, 37, 0, 0}, place},
        {1, "Edit18", none(), {75, 7, 38, 21}, movedLeft},
        {1, "Edit33", none(), {840, 7, 38, 21}, movedLeft},
        {1, "CheckBox12", s(""), {84, 36, 17, 17}, movedLeft},
        {1, "CheckBox19", s(""), {440, 36, 17, 17}, movedLeft},
        {1, "GroupBox5", none(), {0, 601, 913, 88}, stretched},
        {1, "Label48", s("GPIO使能"), {8, 11, 0, 0}, place},
        {1, "Label49", s("输入/输出"), {8, 37, 0, 0}, place},
        {1, "Label1", s("GPIO状态"), {8, 63, 0, 0}, place},
        {1, "CheckBox28", s(""), {84, 9, 17, 17}, movedLeft, false, false},
        {1, "CheckBox35", s(""), {440, 9, 17, 17}, movedLeft, false, false},
        {1, "CheckBox43", s(""), {849, 9, 17, 17}, movedLeft, false, false},
        {1, "Edit34", none(), {70, 34, 38, 21}, movedLeft, false, false},
        {1, "Edit49", none(), {839, 34, 38, 21}, movedLeft, false, false},
        {1, "Edit50", s("  0"), {70, 60, 38, 21}, movedLeft, false, false},
        {1, "Edit65", s("  0"), {840, 60, 38, 21}, movedLeft, false, false},
        {1, "Panel1", none(), {872, -7, 4, 94}, movedLeft},
        {1, "Panel4", s("L"), {880, 17, 30, 14}, movedLeft},
        {1, "Panel5", s("H"), {880, 48, 30, 14}, movedLeft},
        {1, "Button1", s("配置寄存器"), {972, 515, 99, 37}, movedLeft},
        {1, "Button4", s("导入项目文件"), {972, 559, 99, 37}, movedLeft},
        {1, "Button5", s("生成程序文件"), {972, 605, 99, 38}, movedLeft},
        {1, "Button8", s("PAD寄生电容"), {972, 650, 99, 38}, movedLeft},
        {1, "Button2", s("保存项目配置"), {905, 503, 61, 37}, movedLeft, true},
        {1, "Memo1", none(), {159, 515, 793, 162}, whole, true},
    };
}

// Register window in its form state: every row, since each label text is exact to the blank.
std::vector<WidgetCase> registerWindowCases() {
    struct Row {
        const char* label;
        int labelTop;
        int editTop;
        const char* start;
    };
    // The label texts keep their inner and trailing blanks, which the test compares exactly.
    const Row rows[20] = {
        {"工作模式寄存器(MCON)         21H", 12, 8, "01H"},
        {"基线更新寄存器(BUR)            22H", 42, 39, "20H"},
        {"接近感应寄存器(SENSE_CON)  25H ", 73, 70, "00H"},
        {"感应灵敏度寄存器(SENSE_S)   26H ", 103, 100, "08H"},
        {"K07灵敏度寄存器(GSR_K07)    27H", 133, 130, "02H"},
        {"K17灵敏度寄存器(GSR_K17)    28H ", 163, 160, "02H"},
        {"参考更新寄存器(REF_UTH)     29H ", 193, 190, "10H"},
        {"感应键阀值寄存器(KEY_ATH)  2AH ", 223, 220, "10H"},
        {"数字灵敏度寄存器(DSMIT)     2BH ", 254, 251, "04H"},
        {"工作模式寄存器H(MCONH)     2CH ", 284, 281, "00H"},
        {"滤波寄存器1(FILTER1)           2DH  ", 315, 312, "00H"},
        {"K0按键键值寄存器(K0_VALUE) 30H ", 346, 343, "00H"},
        {"K1按键键值寄存器(K1_VALUE) 31H ", 377, 374, "00H"},
        {"按键编码寄存器(ALLK_VALUE)  32H", 404, 401, "00H"},
        {"感应按键寄存器(SENSE)          33H", 435, 432, "00H"},
        {"K0按键直通寄存器(K0_VDA)    34H", 467, 464, "00H"},
        {"K1按键直通寄存器(K1_VDA)    35H", 499, 496, "00H"},
        {"全部按键编码直通寄存器         36H", 531, 528, "00H"},
        {"感应按键寄存器(SENSE)          37H", 563, 560, "00H"},
        {"系统控制寄存器(SYSCON)       3AH", 595, 592, "00H"},
    };
    // Object names must outlive the cases; keep them in static storage.
    static const std::vector<std::string> names = [] {
        // Names go Label1, Edit1, Label2, Edit2 and so on, so for row r the label sits at index
        // 2*(r-1) and the edit right after it: r = 3 gives index 4, "Label3", and index 5,
        // "Edit3".
        std::vector<std::string> v;
        for (int r = 1; r <= 20; ++r) {
            v.push_back("Label" + std::to_string(r));
            v.push_back("Edit" + std::to_string(r));
        }
        return v;
    }();
    std::vector<WidgetCase> cases;
    for (int r = 1; r <= 20; ++r) {
        const Row& row = rows[r - 1];
        const std::size_t i = static_cast<std::size_t>(2 * (r - 1));
        // Label widths follow the text in the form's font; only the row's band is fixed.
        cases.push_back(
            {2, names[i].c_str(), s(row.label), {8, row.labelTop, 0, 18}, left | top | height});
        // Only the edits of rows 14 and 15 start one pixel further right.
        const int editLeft = (r == 14 || r == 15) ? 248 : 247;
        // Rows 1 to 11 and row 20 are editable; rows 12 to 19 must be disabled.
        const bool editable = r <= 11 || r == 20;
        cases.push_back({2,
                         names[i + 1].c_str(),
                         s(row.start),
                         {editLeft, row.editTop, 74, 26},
                         whole,
                         false,
                         editable});
    }
    cases.push_back({2, "Button1", s("读触摸芯片寄存器"), {88, 644, 129, 35}, whole});
    cases.push_back({2, "GroupBox1", s("脱机配置"), {32, 490, 313, 64}, whole, true});
    cases.push_back({2, "CheckBox1", s("保存实时值"), {9, 30, 97, 17}, whole});
    cases.push_back({2, "CheckBox2", s("查看保存值"), {111, 30, 93, 17}, whole});
    cases.push_back({2, "CheckBox3", s("清除保存值"), {210, 30, 97, 17}, whole, true});
    return cases;
}

std::vector<WidgetCase> waveformWindowCases() {
    // Zero entries in these rectangles lie outside each row's mask and are never compared.
    return {
        {3, "Chart1", none(), {0, 0, 933, 649}, whole},
        {3, "Panel1", none(), {929, 0, 105, 648}, whole},
        {3, "Label1", s("触摸通道选择"), {0, 16, 0, 0}, top},
        {3, "CheckBox1", s("K00"), {24, 58, 0, 0}, place},
        {3, "CheckBox2", s("K01"), {24, 82, 0, 0}, place},
        {3, "CheckBox8", s("K07"), {24, 236, 0, 0}, place},
        {3, "CheckBox9", s("K10"), {24, 261, 0, 0}, place},
        {3, "CheckBox12", s("K13"), {24, 339, 0, 0}, place},
        {3, "CheckBox16", s("K17"), {24, 441, 0, 0}, place},
        {3, "Button1", s("清除显示"), {0, 470, 75, 0}, top | width},
        {3, "Button2", s("暂停显示"), {0, 512, 75, 0}, top | width},
        {3, "Button3", s("保存数据"), {0, 556, 75, 0}, top | width},
        {3, "Button4", s("导入数据"), {0, 599, 75, 0}, top | width},
    };
}

// Gives each instance a name made only of letters, digits and underscores, such as Form2_Edit14;
// within one suite the window number and object name pair is unique.
std::string caseName(const ::testing::TestParamInfo<WidgetCase>& info) {
    return "Form" + std::to_string(info.param.form) + "_" + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FormWidget, ::testing::ValuesIn(mainWindowCases()), caseName);
INSTANTIATE_TEST_SUITE_P(RegisterWindow, FormWidget, ::testing::ValuesIn(registerWindowCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(WaveformWindow, FormWidget, ::testing::ValuesIn(waveformWindowCases()),
                         caseName);

// Releases the shared fixture like FormWidget does, so each suite builds its own.
class FormsTest : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { Forms::release(); }
};

// The behaviours reach widgets through the form-number accessors; a slip in filling the arrays
// would send a key's action to its neighbour.
TEST_F(FormsTest, FormNumberAccessorsReturnTheWidgetOfThatName) {
    TForm1& f1 = Forms::app().form1();
    const auto expectNamed = [](const QObject* w, const QString& name) {
        ASSERT_NE(w, nullptr) << qPrintable(name);
        EXPECT_EQ(w->objectName(), name);
    };
    // Each accessor number must return the widget whose object name carries that same number.
    for (int n = 1; n <= 49; ++n) expectNamed(f1.Label(n), QStringLiteral("Label%1").arg(n));
    for (int n = 1; n <= 65; ++n) expectNamed(f1.Edit(n), QStringLiteral("Edit%1").arg(n));
    for (int n = 1; n <= 43; ++n) {
        if (n == 9 || n == 10) continue;  // not part of the main window
        expectNamed(f1.CheckBox(n), QStringLiteral("CheckBox%1").arg(n));
    }
    for (int n = 1; n <= 8; ++n) expectNamed(f1.Button(n), QStringLiteral("Button%1").arg(n));
    for (int n = 1; n <= 5; ++n) {
        expectNamed(f1.GroupBox(n), QStringLiteral("GroupBox%1").arg(n));
        expectNamed(f1.Panel(n), QStringLiteral("Panel%1").arg(n));
    }
    expectNamed(f1.BitBtn1, QStringLiteral("BitBtn1"));
    expectNamed(f1.BitBtn2, QStringLiteral("BitBtn2"));
    expectNamed(f1.ComboBox1, QStringLiteral("ComboBox1"));
    expectNamed(f1.ComboBox2, QStringLiteral("ComboBox2"));
    // Chart1 is checked only for presence, not by name.
    EXPECT_NE(f1.Chart1, nullptr);
    expectNamed(f1.Memo1, QStringLiteral("Memo1"));

    TForm2& f2 = Forms::app().form2();
    for (int n = 1; n <= 20; ++n) {
        expectNamed(f2.Label(n), QStringLiteral("Label%1").arg(n));
        expectNamed(f2.Edit(n), QStringLiteral("Edit%1").arg(n));
    }
    for (int n = 1; n <= 3; ++n) expectNamed(f2.CheckBox(n), QStringLiteral("CheckBox%1").arg(n));
    expectNamed(f2.Button1, QStringLiteral("Button1"));
    expectNamed(f2.GroupBox1, QStringLiteral("GroupBox1"));

    TForm3& f3 = Forms::app().form3();
    for (int n = 1; n <= 16; ++n) expectNamed(f3.CheckBox(n), QStringLiteral("CheckBox%1").arg(n));
    for (int n = 1; n <= 4; ++n) expectNamed(f3.Button(n), QStringLiteral("Button%1").arg(n));
    EXPECT_NE(f3.Chart1, nullptr);
    expectNamed(f3.Panel1, QStringLiteral("Panel1"));
    expectNamed(f3.Label1, QStringLiteral("Label1"));
}

// The model switch runs only on a real choice: at start no row is chosen, yet the start model
// is what the box shows.
TEST_F(FormsTest, ModelSelectorListsTheSevenModelsWithNoneChosen) {
    QComboBox& box = *Forms::app().form1().ComboBox1;
    QStringList rows;
    for (int i = 0; i < box.count(); ++i) rows << box.itemText(i);
    EXPECT_EQ(rows, (QStringList{"QuorK3A", "QuorK3B", "QuorR5A", "QuorR5B", "QuorK4A", "QuorK4B",
                                 "QuorK2A"}));
    // With index -1 no model switch has run, while the placeholder still shows QuorK3A; this is
    // also why ComboBox1's text is empty in the main window rows.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.placeholderText(), QStringLiteral("QuorK3A"));
}

TEST_F(FormsTest, SupplySelectorStartsOnFiveVolts) {
    QComboBox& box = *Forms::app().form1().ComboBox2;
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("5V"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("3.3V"));
    EXPECT_EQ(box.itemText(2), s("外部电压"));
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST_F(FormsTest, GpioBoxesStartUnticked) {
    TForm1& f1 = Forms::app().form1();
    // Boxes 28 to 43 are the GPIO row of the main window.
    for (int n = 28; n <= 43; ++n) EXPECT_FALSE(f1.CheckBox(n)->isChecked()) << n;
}

// Highest values in blue, current values in purple, in the larger figures.
TEST_F(FormsTest, ValueLabelRowsHaveTheirColoursAndFigureSize) {
    TForm1& f1 = Forms::app().form1();
    // Each number is the maximum-value label and the next number is its current-value label: 25
    // and 26, 27 and 28, 5 and 6, 15 and 16, 29 and 30, 43 and 44.
    for (int upper : {25, 27, 5, 15, 29, 43}) {
        const QLabel* high = f1.Label(upper);
        const QLabel* now = f1.Label(upper + 1);
        EXPECT_EQ(high->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << upper;
        EXPECT_EQ(now->palette().color(QPalette::WindowText), QColor(128, 0, 128)) << upper + 1;
        EXPECT_EQ(high->font().pixelSize(), 16);
        EXPECT_EQ(now->font().pixelSize(), 16);
    }
}

TEST_F(FormsTest, LegendSwatchesAndLevelTagsShowTheirColours) {
    TForm1& f1 = Forms::app().form1();
    // Panels 2 and 3 are the legend swatches and panels 4 and 5 the L and H tags; background fill
    // is checked only for 2 and 4.
    EXPECT_EQ(f1.Panel(2)->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(f1.Panel(3)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(f1.Panel(4)->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(f1.Panel(5)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(f1.Panel(2)->autoFillBackground());
    EXPECT_TRUE(f1.Panel(4)->autoFillBackground());
}

// Boxes share the window's button-face ground, so a touched key's green stands out.
TEST_F(FormsTest, BoxesHaveTheButtonFaceBackground) {
    TForm1& f1 = Forms::app().form1();
    // A default-built QPalette gives the application's palette, whose button colour is the face
    // the boxes must share.
    const QColor face = QPalette().color(QPalette::Button);
    for (int n : {1, 2, 17, 18, 33, 34, 49, 50, 65})
        EXPECT_EQ(f1.Edit(n)->palette().color(QPalette::Base), face) << "Edit" << n;
    EXPECT_EQ(f1.ComboBox1->palette().color(QPalette::Base), face);
    EXPECT_EQ(f1.ComboBox2->palette().color(QPalette::Base), face);
}

TEST_F(FormsTest, FontsFollowTheForms) {
    TForm1& f1 = Forms::app().form1();
    EXPECT_EQ(f1.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(f1.font().pixelSize(), 11);
    EXPECT_EQ(f1.Label(2)->font().pixelSize(), 15);
    EXPECT_TRUE(f1.Label(2)->font().bold());
    EXPECT_TRUE(f1.Label(20)->font().bold());
    EXPECT_EQ(f1.CheckBox(5)->font().pixelSize(), 15);  // settings column
    EXPECT_EQ(f1.ComboBox1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(f1.ComboBox1->font().pixelSize(), 16);

    TForm2& f2 = Forms::app().form2();
    EXPECT_EQ(f2.font().pixelSize(), 11);
    EXPECT_EQ(f2.Label(11)->font().pixelSize(), 15);
    EXPECT_EQ(f2.Edit(11)->font().pixelSize(), 15);
}

TEST_F(FormsTest, RegisterWindowHasFixedSizeAndNoMaximizeBox) {
    TForm2& f2 = Forms::app().form2();
    EXPECT_EQ(f2.windowTitle(), s("Quor Touch 寄存器配置"));
    // Equal minimum and maximum size make the window a fixed size.
    EXPECT_EQ(f2.minimumSize(), QSize(347, 704));
    EXPECT_EQ(f2.maximumSize(), QSize(347, 704));
    EXPECT_FALSE(f2.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f2.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(FormsTest, MainWindowIsResizableAtItsDesignSize) {
    TForm1& f1 = Forms::app().form1();
    // The height is the design height plus the status strip; the width only has to allow growing
    // and shrinking around its design value of 1101.
    EXPECT_EQ(f1.height(), 694 + TForm1::statusStripHeight);
    EXPECT_LT(f1.minimumWidth(), 1101);
    EXPECT_GT(f1.maximumWidth(), 1101);
}

// Chart and channel panel keep their distances to the window's edges.
TEST_F(FormsTest, WaveformWindowKeepsChartAndPanelAnchoredWhenResized) {
    TForm3& f3 = Forms::app().form3();
    const QWidget* chart = findInWindow(f3, QStringLiteral("Chart1"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(f3.windowTitle(), s("Quor Touch实时波形"));
    EXPECT_EQ(f3.size(), QSize(1034, 648));

    // A hidden window gets its resize event only when shown, so look at it shown.
    f3.show();
    f3.resize(1234, 748);
    // The chart keeps a right gap of 1034 - 933 = 101, so a width of 1234 gives 1133; its height
    // stays one more than the window's, 648 + 1 = 649 before and 748 + 1 = 749 after.
    EXPECT_EQ(chart->geometry(), QRect(0, 0, 1133, 749));
    // The panel keeps its width of 105 against the right edge: 1234 - 105 = 1129.
    EXPECT_EQ(f3.Panel1->geometry(), QRect(1129, 0, 105, 748));
    EXPECT_EQ(f3.Button(4)->geometry().top(), 599);  // contents keep their panel places

    // Back at the design size, both widgets return to their design rectangles.
    f3.resize(1034, 648);
    EXPECT_EQ(chart->geometry(), QRect(0, 0, 933, 649));
    EXPECT_EQ(f3.Panel1->geometry(), QRect(929, 0, 105, 648));
    // Hidden again so later tests see the window as the fixture left it.
    f3.hide();
}

}  // namespace
}  // namespace quor
