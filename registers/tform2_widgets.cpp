// The register window's widgets as the form lays them out. The labels carry the form's own texts,
// trailing blanks included: the family layouts replace only some of them, so the rest keep these.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <array>
#include <tuple>

#include "registers/tform2.h"

namespace quor {
namespace {

struct RegisterRow {
    int labelTop;
    int editTop;
    const char* formText;  // UTF-8 source text, translated where shown
    const char* startText;
};

// Rows 1..20. The blanks pad the addresses into a column in the form's font; keep them.
constexpr std::array<RegisterRow, 20> registerRows{{
    {12, 8, QT_TRANSLATE_NOOP("TForm2", "工作模式寄存器(MCON)         21H"), "01H"},
    {42, 39, QT_TRANSLATE_NOOP("TForm2", "基线更新寄存器(BUR)            22H"), "20H"},
    {73, 70, QT_TRANSLATE_NOOP("TForm2", "接近感应寄存器(SENSE_CON)  25H "), "00H"},
    {103, 100, QT_TRANSLATE_NOOP("TForm2", "感应灵敏度寄存器(SENSE_S)   26H "), "08H"},
    {133, 130, QT_TRANSLATE_NOOP("TForm2", "K07灵敏度寄存器(GSR_K07)    27H"), "02H"},
    {163, 160, QT_TRANSLATE_NOOP("TForm2", "K17灵敏度寄存器(GSR_K17)    28H "), "02H"},
    {193, 190, QT_TRANSLATE_NOOP("TForm2", "参考更新寄存器(REF_UTH)     29H "), "10H"},
    {223, 220, QT_TRANSLATE_NOOP("TForm2", "感应键阀值寄存器(KEY_ATH)  2AH "), "10H"},
    {254, 251, QT_TRANSLATE_NOOP("TForm2", "数字灵敏度寄存器(DSMIT)     2BH "), "04H"},
    {284, 281, QT_TRANSLATE_NOOP("TForm2", "工作模式寄存器H(MCONH)     2CH "), "00H"},
    {315, 312, QT_TRANSLATE_NOOP("TForm2", "滤波寄存器1(FILTER1)           2DH  "), "00H"},
    {346, 343, QT_TRANSLATE_NOOP("TForm2", "K0按键键值寄存器(K0_VALUE) 30H "), "00H"},
    {377, 374, QT_TRANSLATE_NOOP("TForm2", "K1按键键值寄存器(K1_VALUE) 31H "), "00H"},
    {404, 401, QT_TRANSLATE_NOOP("TForm2", "按键编码寄存器(ALLK_VALUE)  32H"), "00H"},
    {435, 432, QT_TRANSLATE_NOOP("TForm2", "感应按键寄存器(SENSE)          33H"), "00H"},
    {467, 464, QT_TRANSLATE_NOOP("TForm2", "K0按键直通寄存器(K0_VDA)    34H"), "00H"},
    {499, 496, QT_TRANSLATE_NOOP("TForm2", "K1按键直通寄存器(K1_VDA)    35H"), "00H"},
    {531, 528, QT_TRANSLATE_NOOP("TForm2", "全部按键编码直通寄存器         36H"), "00H"},
    {563, 560, QT_TRANSLATE_NOOP("TForm2", "感应按键寄存器(SENSE)          37H"), "00H"},
    {595, 592, QT_TRANSLATE_NOOP("TForm2", "系统控制寄存器(SYSCON)       3AH"), "00H"},
}};

constexpr int labelLeft = 8;
constexpr int labelWidth = 239;
constexpr int labelHeight = 18;
constexpr int editWidth = 74;
constexpr int editHeight = 26;

// Rows 14 and 15 stand one pixel further right in the form.
int editLeft(int row) {
    return row == 14 || row == 15 ? 248 : 247;
}

// Rows 12..19 are chip status registers: their boxes start read-only until a layout enables them.
bool editEnabledAtStart(int row) {
    return row <= 11 || row == 20;
}

QFont tahoma(int pixels) {
    // Where Tahoma is missing, a condensed face keeps the texts within their design widths.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

void TForm2::buildWidgets() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QCoreApplication::translate("TForm2", "Quor Touch 寄存器配置"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(347, 704);
    setFont(tahoma(11));

    const QFont rowFont = tahoma(15);
    for (int row = 1; row <= 20; ++row) {
        const RegisterRow& design = registerRows[static_cast<std::size_t>(row - 1)];
        auto* label = new QLabel(QCoreApplication::translate("TForm2", design.formText), this);
        label->setObjectName(QStringLiteral("Label%1").arg(row));
        label->setGeometry(labelLeft, design.labelTop, labelWidth, labelHeight);
        label->setFont(rowFont);
        labels_[static_cast<std::size_t>(row)] = label;

        auto* edit = new SignallingLineEdit(QString::fromLatin1(design.startText), this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(row));
        edit->setGeometry(editLeft(row), design.editTop, editWidth, editHeight);
        edit->setFont(rowFont);
        edit->setEnabled(editEnabledAtStart(row));
        edits_[static_cast<std::size_t>(row)] = edit;
    }

    Button1 = new QPushButton(QCoreApplication::translate("TForm2", "读触摸芯片寄存器"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(88, 644, 129, 35);

    // Offline commands of the kit: present in the form, never offered to the user.
    GroupBox1 = new QGroupBox(QCoreApplication::translate("TForm2", "脱机配置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(32, 490, 313, 64);
    GroupBox1->hide();
    const std::array<std::tuple<int, QString, QRect>, 3> offline{{
        {1, QCoreApplication::translate("TForm2", "保存实时值"), QRect(9, 30, 97, 17)},
        {2, QCoreApplication::translate("TForm2", "查看保存值"), QRect(111, 30, 93, 17)},
        {3, QCoreApplication::translate("TForm2", "清除保存值"), QRect(210, 30, 97, 17)},
    }};
    for (const auto& [n, text, rect] : offline) {
        auto* box = new QCheckBox(text, GroupBox1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        box->setGeometry(rect);
        checkBoxes_[static_cast<std::size_t>(n)] = box;
    }
    checkBoxes_[3]->hide();
}

}  // namespace quor
