// The register window on the whole application: commits typed by key, the register and image
// slot of each row in both families, the two label layouts, the read-back button, the offline
// boxes and the main window's button that shows and hides the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <optional>
#include <vector>

#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"

// Lets gtest print a QString in a failure message as its quoted text; gtest finds this overload by
// argument-dependent lookup because QString lives in the global namespace.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quor {
namespace {

// One register write seen on the wire: the register byte and the value byte of a frame whose
// command byte is 0xAA.
struct Write {
    std::uint8_t reg;
    std::uint8_t value;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of writes in order.
    bool operator==(const Write&) const = default;
};

// Prints a write in hex, so a failing comparison reads like "write 0x22 = 0x1a".
void PrintTo(const Write& w, std::ostream* os) {
    *os << "write 0x" << std::hex << int(w.reg) << " = 0x" << int(w.value);
}

// Each test gets a fresh application, whose constructor has already settled the start-up readback.
// SetUp then drops those start-up frames, so a test sees only the frames its own actions caused.
class RegisterWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { fx.clearFrames(); }

    TForm2& form() { return fx.form2(); }
    SessionState& state() { return fx.state(); }

    // Byte 4 of every frame sent since the last clear.
    std::vector<std::uint8_t> commands() const {
        // at() throws std::out_of_range on a frame shorter than five bytes rather than reading
        // past it.
        std::vector<std::uint8_t> out;
        for (const auto& f : fx.frames()) out.push_back(f.at(4));
        return out;
    }
    // Keeps only the 0xAA write frames, taking the register from byte 7 and the value from byte 8.
    // For example, committing 26 on row 2 gives {0x22, 26}.
    std::vector<Write> writes() const {
        std::vector<Write> out;
        for (const auto& f : fx.frames())
            if (f.at(4) == 0xAA) out.push_back({f.at(7), f.at(8)});
        return out;
    }

    // The user replaces the box's text by typing, then lets go of Enter.
    void type(int row, const QString& text) {
        // Clearing first makes the box hold exactly the typed text. keyClicks then goes through
        // the key handling that marks the row as typed.
        form().Edit(row)->clear();
        QTest::keyClicks(form().Edit(row), text);
    }
    void pressEnter(int row) { QTest::keyClick(form().Edit(row), Qt::Key_Return); }
    void leave(int row) {
        // Sends a synthetic focus-out straight to the box instead of moving focus, so it works
        // while the window is hidden.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(form().Edit(row), &out);
    }
    // Rows 1 to 19 use flag index row - 1, and row 20 shares index 18 with row 19. For example,
    // row 2 reads index 1 and row 20 reads index 18.
    std::uint8_t pending(int row) {
        return state().registerEditPending[static_cast<std::size_t>(row == 20 ? 18 : row - 1)];
    }

    test::AppFixture fx;
};

// ---- Number rule of a commit ------------------------------------------------------------------

struct ParseCase {
    const char* typed;
    const char* shown;   // the box after the commit
    std::uint8_t value;  // slot and frame
};

class CommitParse : public RegisterWindowTest, public ::testing::WithParamInterface<ParseCase> {};

// Row 2 maps to register 0x22 and image slot 18 in both families, so the family flag does not
// matter here.
TEST_P(CommitParse, EnterShowsTheValueInDecimalAndWritesItsLowByte) {
    const ParseCase& c = GetParam();
    type(2, QString::fromLatin1(c.typed));
    pressEnter(2);
    EXPECT_EQ(form().Edit(2)->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(state().registerImage[18], c.value);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x22, c.value}}));
    EXPECT_EQ(pending(2), 0);
}

// The cases cover a trailing H in either case marking hex ("1AH" and "1ah" both give 26), plain
// decimal, and a 0x prefix. "300" shows 300 but writes 300 - 256 = 44, its low byte. Text that is
// no number, such as "zz", commits 0.
INSTANTIATE_TEST_SUITE_P(Texts, CommitParse,
                         ::testing::Values(ParseCase{"1AH", "26", 26}, ParseCase{"1ah", "26", 26},
                                           ParseCase{"26", "26", 26}, ParseCase{"12A", "202", 202},
                                           ParseCase{"0x1F", "31", 31},
                                           ParseCase{"20 55H", "32", 32},
                                           ParseCase{"300", "300", 44}, ParseCase{"zz", "0", 0}));

// Typing "x" raises the row's flag and clear() leaves it raised. Leaving with an empty box
// therefore drops the flag but sends nothing and keeps the image and the empty text.
TEST_F(RegisterWindowTest, EmptyBoxCommitsNothingButClearsItsFlag) {
    type(3, QStringLiteral("x"));
    form().Edit(3)->clear();
    const auto before = state().registerImage;
    ASSERT_EQ(pending(3), 1);
    leave(3);
    EXPECT_EQ(pending(3), 0);
    EXPECT_TRUE(fx.frames().empty());
    EXPECT_EQ(state().registerImage, before);
    EXPECT_EQ(form().Edit(3)->text(), QString());
}

// ---- When a row commits -----------------------------------------------------------------------

TEST_F(RegisterWindowTest, EnterTwiceWritesTwiceAndLeavingAfterEnterWritesNothing) {
    // Enter commits whether or not the row is flagged, so two presses give two writes to 0x27.
    // Enter also clears the flag, so the later focus-out finds nothing to commit.
    type(5, QStringLiteral("7"));
    pressEnter(5);
    pressEnter(5);
    leave(5);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x27, 7}, {0x27, 7}}));
}

TEST_F(RegisterWindowTest, LeavingCommitsOnlyTyping) {
    // With no typing there is no flag, so leaving sends nothing.
    leave(20);
    EXPECT_TRUE(fx.frames().empty());

    form().Edit(20)->setText(QStringLiteral("15"));  // a text set by the program is no typing
    leave(20);
    EXPECT_TRUE(fx.frames().empty());

    // "5AH" is 0x5A, shown as 90. The first focus-out commits and clears the flag, so the second
    // one adds no write.
    type(20, QStringLiteral("5AH"));
    leave(20);
    leave(20);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x3A, 0x5A}}));
    EXPECT_EQ(form().Edit(20)->text(), QStringLiteral("90"));
}

// Both rows are flagged, but leaving row 4 writes only row 4's own text, 9, to 0x26.
TEST_F(RegisterWindowTest, LeavingCommitsTheBoxOwnText) {
    type(4, QStringLiteral("9"));
    type(6, QStringLiteral("3"));
    leave(4);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x26, 9}}));
}

// On row 18 a focus-out leaves the typed value uncommitted and the flag raised. Only Enter writes
// it, to register 0x36.
TEST_F(RegisterWindowTest, RowEighteenCommitsOnEnterOnly) {
    form().applyKRegisterLayout();
    form().Edit(18)->setEnabled(true);  // no layout enables it; the handler is checked alone
    type(18, QStringLiteral("4"));
    leave(18);
    EXPECT_TRUE(fx.frames().empty());
    EXPECT_EQ(pending(18), 1);
    pressEnter(18);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x36, 4}}));
}

// Row 12 starts disabled before any layout enables it, so the key clicks reach nothing and Enter
// has nothing to send.
TEST_F(RegisterWindowTest, DisabledBoxesTakeNoTyping) {
    type(12, QStringLiteral("4"));
    pressEnter(12);
    EXPECT_TRUE(fx.frames().empty());
}

// ---- Register and slot of each row ------------------------------------------------------------

struct RowCase {
    int row;
    std::uint8_t kRegister;
    std::uint8_t r5Register;
    // An empty slot means the commit writes the register but leaves the register image untouched.
    std::optional<int> kSlot;
    std::optional<int> r5Slot;
};

class RowTarget : public RegisterWindowTest,
                  public ::testing::WithParamInterface<std::tuple<RowCase, bool>> {};

// Each row runs once per family, with the family flag and the chip code set together. "0A5H"
// commits 0xA5.
TEST_P(RowTarget, CommitWritesTheFamilyRegisterAndSlot) {
    const auto& [c, r5] = GetParam();
    form().applyKRegisterLayout();  // enables rows 12, 13, 16, 17
    state().r5qSelected = r5 ? 1 : 0;
    state().chipCode = r5 ? 3 : 1;
    const std::uint8_t mconBefore = state().mconReg;
    auto image = state().registerImage;

    type(c.row, QStringLiteral("0A5H"));
    pressEnter(c.row);

    EXPECT_EQ(writes(), (std::vector<Write>{{r5 ? c.r5Register : c.kRegister, 0xA5}}));
    const std::optional<int> slotNumber = r5 ? c.r5Slot : c.kSlot;
    // The expected image is the one from before the commit with only the row's slot changed. For
    // example, row 1 sets slot 17 in the K family and slot 16 in R5.
    if (slotNumber) image[static_cast<std::size_t>(*slotNumber)] = 0xA5;
    EXPECT_EQ(state().registerImage, image);
    // Row 1 writes the MCON register, yet the separately kept mconReg must not change.
    EXPECT_EQ(state().mconReg, mconBefore);
}

// Sixteen rows times two families give 32 cases, named like "Row1K" and "Row1R5".
INSTANTIATE_TEST_SUITE_P(
    Rows, RowTarget,
    ::testing::Combine(
        ::testing::Values(RowCase{1, 0x21, 0x20, 17, 16}, RowCase{2, 0x22, 0x22, 18, 18},
                          RowCase{3, 0x25, 0x23, 21, 21}, RowCase{4, 0x26, 0x24, 22, 22},
                          RowCase{5, 0x27, 0x25, 23, 23}, RowCase{6, 0x28, 0x26, 24, 24},
                          RowCase{7, 0x29, 0x27, 25, 25}, RowCase{8, 0x2A, 0x2A, 26, 26},
                          RowCase{9, 0x2B, 0x2B, 27, 27}, RowCase{10, 0x2C, 0x2C, 28, 28},
                          RowCase{11, 0x2D, 0x2D, 29, 29},
                          RowCase{12, 0x30, 0x30, std::nullopt, std::nullopt},
                          RowCase{13, 0x31, 0x31, std::nullopt, std::nullopt},
                          RowCase{16, 0x34, 0x34, std::nullopt, std::nullopt},
                          RowCase{17, 0x35, 0x35, std::nullopt, std::nullopt},
                          RowCase{20, 0x3A, 0x3A, std::nullopt, std::nullopt}),
        ::testing::Bool()),
    [](const auto& info) {
        return "Row" + std::to_string(std::get<0>(info.param).row) +
               (std::get<1>(info.param) ? "R5" : "K");
    });

// The family flag is read when the row commits, not when the layout was applied.
TEST_F(RegisterWindowTest, RegisterFollowsTheFamilyFlagAtCommitTime) {
    // The R5 layout is applied while the flag still selects K, so the first Enter writes the K
    // register 0x25. After the flag is set, the same text goes to 0x23.
    form().applyR5RegisterLayout();
    type(3, QStringLiteral("1"));
    pressEnter(3);
    state().r5qSelected = 1;
    pressEnter(3);
    EXPECT_EQ(writes(), (std::vector<Write>{{0x25, 1}, {0x23, 1}}));
}

// ---- Layouts ----------------------------------------------------------------------------------

struct LabelCase {
    int label;
    const char* k;   // UTF-8
    const char* r5;  // UTF-8
};

// Rows the layouts rename; every other label keeps the form's text in both layouts.
constexpr LabelCase renamedLabels[] = {
    {1, "工作模式寄存器(MCON)         21H", "工作模式寄存器(MCON)         20H"},
    {2, "基线更新寄存器(BUR)            22H", "状态寄存器(LEDS)                 22H"},
    {3, "接近感应寄存器(SENSE_CON)  25H", "高工作模式寄存器(MCONH)    23H"},
    {4, "感应灵敏度寄存器(SENSE_S)   26H", "数字滤波控制寄存器(DFR0)    24H"},
    {5, "K07灵敏度寄存器(GSR_K07)    27H", "数字滤波控制寄存器(DFR1)    25H"},
    {6, "K17灵敏度寄存器(GSR_K17)    28H ", "数字SMIT寄存器(DSMIT)       26H "},
    {7, "参考更新寄存器(REF_UTH)     29H ", "参考更新寄存器(REF_UTH)     27H "},
    {14, "按键编码寄存器(ALLK_VALUE)  32H", "K0按键直通寄存器(KEYVALUEDA0)32H"},
    {15, "感应按键寄存器(SENSE)          33H", "K1按键直通寄存器(KEYVALUEDA1)33H"},
};

// These labels have no R5 text; after both layouts have run, they must still hold the form's own
// text.
constexpr LabelCase keptLabels[] = {
    {8, "感应键阀值寄存器(KEY_ATH)  2AH ", nullptr},
    {11, "滤波寄存器1(FILTER1)           2DH  ", nullptr},
    {12, "K0按键键值寄存器(K0_VALUE) 30H ", nullptr},
    {18, "全部按键编码直通寄存器         36H", nullptr},
    {20, "系统控制寄存器(SYSCON)       3AH", nullptr},
};

// Two rounds show each layout overwrites every renamed label, whichever layout ran before. Texts
// are compared exactly, trailing spaces included.
TEST_F(RegisterWindowTest, LayoutsSetTheirLabelTextsBackAndForth) {
    for (int round = 0; round < 2; ++round) {
        form().applyR5RegisterLayout();
        for (const LabelCase& c : renamedLabels)
            EXPECT_EQ(form().Label(c.label)->text(), QString::fromUtf8(c.r5))
                << "R5 Label" << c.label;
        form().applyKRegisterLayout();
        for (const LabelCase& c : renamedLabels)
            EXPECT_EQ(form().Label(c.label)->text(), QString::fromUtf8(c.k))
                << "K Label" << c.label;
    }
    for (const LabelCase& c : keptLabels)
        EXPECT_EQ(form().Label(c.label)->text(), QString::fromUtf8(c.k)) << "Label" << c.label;
}

TEST_F(RegisterWindowTest, LayoutsEnableTheirFamilyRows) {
    form().applyR5RegisterLayout();
    for (int row = 1; row <= 20; ++row) {
        // Under R5, rows 8 to 13 and 16 to 19 are disabled, label and box. Rows 14 and 15 keep
        // their labels enabled but not their boxes.
        const bool off = (row >= 8 && row <= 13) || (row >= 16 && row <= 19);
        EXPECT_EQ(form().Label(row)->isEnabled(), !off) << "R5 label " << row;
        EXPECT_EQ(form().Edit(row)->isEnabled(), !off && row != 14 && row != 15)
            << "R5 box " << row;
    }
    form().applyKRegisterLayout();
    for (int row = 1; row <= 20; ++row) {
        EXPECT_TRUE(form().Label(row)->isEnabled()) << "K label " << row;
        // Under K every label is enabled, and only the boxes of rows 14, 15, 18 and 19 stay
        // disabled.
        const bool readOnly = row == 14 || row == 15 || row == 18 || row == 19;
        EXPECT_EQ(form().Edit(row)->isEnabled(), !readOnly) << "K box " << row;
    }
}

// ---- Buttons and offline boxes ----------------------------------------------------------------

TEST_F(RegisterWindowTest, ReadBackSendsABAndPausesTenMillisecondsWithTheButtonDisabled) {
    // Stands in for the platform pause, recording each pause's length together with whether the
    // read-back button was enabled while it lasted.
    struct WatchingPause : Pause {
        QPushButton* button = nullptr;
        std::vector<std::pair<int, bool>> seen;  // ms, button enabled meanwhile
        void milliseconds(int ms) override { seen.emplace_back(ms, button->isEnabled()); }
    } watching;
    watching.button = form().Button1;
    fx.platform.pause = &watching;

    form().Button1->click();

    // The click sends exactly one frame, with command 0xAB.
    EXPECT_EQ(commands(), (std::vector<std::uint8_t>{0xAB}));
    EXPECT_EQ(watching.seen, (std::vector<std::pair<int, bool>>{{10, false}}));
    EXPECT_TRUE(form().Button1->isEnabled());
    // Points the platform back at the fixture's pause before the local watcher is destroyed at the
    // end of this body.
    fx.platform.pause = &fx.pause;
}

// Ticking a box sends its command: 0x59, 0x5B and 0xCC for boxes 1 to 3. Ticking one unticks the
// others without sending their commands, and unticking sends nothing.
TEST_F(RegisterWindowTest, OfflineBoxesKeepAtMostOneTickedAndSendOnlyOnTicking) {
    QCheckBox* save = form().CheckBox(1);
    QCheckBox* view = form().CheckBox(2);
    QCheckBox* clear = form().CheckBox(3);

    save->setChecked(true);
    EXPECT_EQ(commands(), (std::vector<std::uint8_t>{0x59}));

    // Clearing between steps makes each check see only the frame of the box just ticked.
    fx.clearFrames();
    view->setChecked(true);
    EXPECT_FALSE(save->isChecked());
    EXPECT_EQ(commands(), (std::vector<std::uint8_t>{0x5B}));

    fx.clearFrames();
    clear->setChecked(true);
    EXPECT_FALSE(view->isChecked());
    clear->setChecked(false);
    EXPECT_EQ(commands(), (std::vector<std::uint8_t>{0xCC}));
    EXPECT_FALSE(save->isChecked() || view->isChecked() || clear->isChecked());
}

// ---- Show and hide ----------------------------------------------------------------------------

TEST_F(RegisterWindowTest, MainButtonShowsTheWindowBesideTheMainWindowAndHidesIt) {
    QPushButton* toggle = fx.form1().Button(1);
    fx.form1().move(40, 30);
    toggle->click();
    // The geometry is read after the click. With the main window at (40, 30) and width W, the
    // register window's frame starts at x = 40 + W + 8 and at the main window's top.
    const QRect main = fx.form1().frameGeometry();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(state().regWindowShown, 1);
    EXPECT_EQ(form().frameGeometry().topLeft(), QPoint(main.left() + main.width() + 8, main.top()));

    toggle->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(state().regWindowShown, 0);
    // Showing and hiding the window sends no frames to the kit.
    EXPECT_TRUE(fx.frames().empty());
}

// Closing the window hides it but leaves regWindowShown at 1. The next press therefore only clears
// the flag on an already hidden window, and the press after that shows it again.
TEST_F(RegisterWindowTest, CloseBoxHidesButLeavesTheFlagSoTheButtonNeedsTwoPresses) {
    QPushButton* toggle = fx.form1().Button(1);
    toggle->click();
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(state().regWindowShown, 1);

    toggle->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(state().regWindowShown, 0);
    toggle->click();
    EXPECT_TRUE(form().isVisible());
}

}  // namespace
}  // namespace quor
