// The two register families name some rows differently. Texts are the window's own, blanks
// included: the blanks line the addresses up in the labels' font.
#include <QCoreApplication>
#include <QLabel>
#include <array>
#include <utility>

#include "registers/tform2.h"

namespace quor {
namespace {

using LabelText = std::pair<int, const char*>;  // label number, UTF-8 text
constexpr std::array<LabelText, 9> kLabelTexts{{
    {1, QT_TRANSLATE_NOOP("TForm2", "工作模式寄存器(MCON)         21H")},
    {2, QT_TRANSLATE_NOOP("TForm2", "基线更新寄存器(BUR)            22H")},
    {3, QT_TRANSLATE_NOOP("TForm2", "接近感应寄存器(SENSE_CON)  25H")},
    {4, QT_TRANSLATE_NOOP("TForm2", "感应灵敏度寄存器(SENSE_S)   26H")},
    {5, QT_TRANSLATE_NOOP("TForm2", "K07灵敏度寄存器(GSR_K07)    27H")},
    {6, QT_TRANSLATE_NOOP("TForm2", "K17灵敏度寄存器(GSR_K17)    28H ")},
    {7, QT_TRANSLATE_NOOP("TForm2", "参考更新寄存器(REF_UTH)     29H ")},
    {14, QT_TRANSLATE_NOOP("TForm2", "按键编码寄存器(ALLK_VALUE)  32H")},
    {15, QT_TRANSLATE_NOOP("TForm2", "感应按键寄存器(SENSE)          33H")},
}};

constexpr std::array<LabelText, 9> r5LabelTexts{{
    {1, QT_TRANSLATE_NOOP("TForm2", "工作模式寄存器(MCON)         20H")},
    {2, QT_TRANSLATE_NOOP("TForm2", "状态寄存器(LEDS)                 22H")},
    {3, QT_TRANSLATE_NOOP("TForm2", "高工作模式寄存器(MCONH)    23H")},
    {4, QT_TRANSLATE_NOOP("TForm2", "数字滤波控制寄存器(DFR0)    24H")},
    {5, QT_TRANSLATE_NOOP("TForm2", "数字滤波控制寄存器(DFR1)    25H")},
    {6, QT_TRANSLATE_NOOP("TForm2", "数字SMIT寄存器(DSMIT)       26H ")},
    {7, QT_TRANSLATE_NOOP("TForm2", "参考更新寄存器(REF_UTH)     27H ")},
    {14, QT_TRANSLATE_NOOP("TForm2", "K0按键直通寄存器(KEYVALUEDA0)32H")},
    {15, QT_TRANSLATE_NOOP("TForm2", "K1按键直通寄存器(KEYVALUEDA1)33H")},
}};

void setLabelTexts(const TForm2& form, const auto& texts) {
    for (const auto& [n, text] : texts) form.Label(n)->setText(QCoreApplication::translate("TForm2", text));
}

void setRowEnabled(const TForm2& form, int row, bool enabled) {
    form.Label(row)->setEnabled(enabled);
    form.Edit(row)->setEnabled(enabled);
}

}  // namespace

// The K chips have the key-value and direct-output registers of rows 8..13, 16 and 17; rows 18
// and 19 are only named, their boxes stay read-only.
void TForm2::applyKRegisterLayout() {
    setLabelTexts(*this, kLabelTexts);
    for (int row : {8, 9, 10, 11, 12, 13, 16, 17}) setRowEnabled(*this, row, true);
    Label(18)->setEnabled(true);
    Label(19)->setEnabled(true);
}

// The R5 chips lack the registers of rows 8..13 and 16..19.
void TForm2::applyR5RegisterLayout() {
    setLabelTexts(*this, r5LabelTexts);
    for (int row : {8, 9, 10, 11, 12, 13, 16, 17, 18, 19}) setRowEnabled(*this, row, false);
}

}  // namespace quor
