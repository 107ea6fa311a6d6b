// Every widget of the main window at its design place. Behaviours, start-up texts and the width
// rule live elsewhere; this file only decides what exists, where, and how it looks at creation.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <array>
#include <tuple>

#include "keychart/live_layer_plot.h"
#include "mainwindow/tform1.h"
#include "ui/box_colour.h"

namespace quor {
namespace {

// Design lefts of the per-key columns, key 0..15. The rows differ by a pixel here and there;
// the width rule recomputes them all from the window width anyway.
constexpr std::array<int, 16> nameBoxLefts{75,  130, 178, 229, 280, 328, 379, 431,
                                           482, 535, 583, 633, 683, 735, 786, 839};
// Threshold boxes (Edit18 to Edit33) sit on group 4, so these lefts are relative to that group
// box. The group itself starts at window x 0, so the numbers compare directly with the name boxes
// on the window.
constexpr std::array<int, 16> thresholdBoxLefts{75,  130, 178, 229, 280, 328, 379, 431,
                                                482, 536, 583, 633, 683, 735, 786, 840};
// Shared by the touch-enable boxes (CheckBox12 to CheckBox27) and the GPIO-enable boxes
// (CheckBox28 to CheckBox43). Both rows are 17 pixels wide, so each GPIO box stands right under
// its key's touch box.
constexpr std::array<int, 16> touchBoxLefts{84,  135, 187, 236, 289, 336, 387, 440,
                                            496, 547, 596, 646, 694, 747, 797, 849};
// Direction boxes Edit34 to Edit49, relative to group 5.
constexpr std::array<int, 16> directionBoxLefts{70,  130, 177, 232, 280, 324, 379, 431,
                                                482, 536, 583, 633, 683, 735, 786, 839};
// Level boxes Edit50 to Edit65, relative to group 5. They start with the text "  0".
constexpr std::array<int, 16> levelBoxLefts{70,  132, 177, 232, 280, 324, 379, 431,
                                            482, 536, 583, 633, 683, 735, 786, 840};

// Value labels: the highest-value label of key k is upperValueLabel[k], its current-value label
// the next number. The form numbered them in the order they were added, not by key.
constexpr std::array<int, 16> upperValueLabel{25, 27, 5,  7,  9,  11, 13, 15,
                                              29, 31, 33, 35, 37, 39, 41, 43};
// Indexed by key, not by label number. For example, key 2 puts labels 5 and 6 at x 187, and key 8
// puts labels 29 and 30 at x 536.
constexpr std::array<int, 16> valueLabelLefts{76,  135, 187, 236, 287, 345, 409, 477,
                                              536, 600, 656, 715, 776, 840, 912, 968};

// Size shared by every per-key edit box: name, threshold, direction and level.
constexpr int keyBoxWidth = 38;
constexpr int keyBoxHeight = 21;
// Height shared by every check box this file creates.
constexpr int checkBoxHeight = 17;
constexpr int valueLabelWidth = 37;  // "600" in the 16-pixel figures fits
// The figure labels keep this fixed size because they are built with the rectangle overload of
// makeLabel, not sized to their text.
constexpr int valueLabelHeight = 19;
// The chart spans x 0 to 912, so the right column starts on the chart's last pixel column.
constexpr int rightColumnLeft = 912;
constexpr int rightColumnWidth = 185;

// Blue marks the highest-value figures and the swatch beside label 3. Purple marks the
// current-value figures.
const QColor valueBlue(0, 0, 255);
const QColor valuePurple(128, 0, 128);
// Red fills the swatch beside label 4 and the H level tag. Green fills the L tag.
const QColor swatchRed(255, 0, 0);
const QColor levelGreen(0, 128, 0);

// Sizes are set in pixels rather than points, so the texts keep their design size whatever the
// screen's dots per inch.
QFont tahoma(int pixels, bool bold = false) {
    // Where Tahoma is missing, a condensed face keeps the texts within their design widths.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Copies the widget's palette, changes one role and sets it back, so every other role stays as it
// was.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Edit and combo boxes paint their field with Base (combo boxes without an editor with Button).
void setBoxBackground(QWidget* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    box->setPalette(palette);
}

// A child widget paints its Window colour only when auto-fill is on, so both steps are needed for
// the colour to show.
void setFilled(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    setColour(widget, QPalette::Window, colour);
}

// Builds object names such as "Label17" or "CheckBox28" from a kind and its form number.
QString formName(const char* kind, int n) {
    return QString::fromLatin1(kind) + QString::number(n);
}

// This overload fits the label to its text in the window's font. A later font change needs another
// adjustSize.
QLabel* makeLabel(QWidget* parent, int n, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(formName("Label", n));
    label->adjustSize();  // the form's labels size themselves to their text
    label->move(left, top);
    return label;
}

// This overload keeps the given rectangle whatever the text, so longer text is cut at the label's
// edge.
QLabel* makeLabel(QWidget* parent, int n, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(formName("Label", n));
    label->setGeometry(rect);
    return label;
}

// Every edit box starts with the button-face field colour, whatever its role.
SignallingLineEdit* makeEdit(QWidget* parent, int n, const QString& text, const QRect& rect) {
    auto* edit = new SignallingLineEdit(text, parent);
    edit->setObjectName(formName("Edit", n));
    edit->setGeometry(rect);
    setBoxBackground(edit, buttonFace());
    return edit;
}

QCheckBox* makeCheckBox(QWidget* parent, int n, const QString& text, const QRect& rect) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(formName("CheckBox", n));
    box->setGeometry(rect);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    return button;
}

QGroupBox* makeGroup(QWidget* parent, int n, const QRect& rect) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(formName("GroupBox", n));
    group->setGeometry(rect);
    return group;
}

// Swatches are plain frames whose only content is their filled background.
QFrame* makeSwatch(QWidget* parent, int n, const QColor& colour, const QRect& rect) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(formName("Panel", n));
    panel->setGeometry(rect);
    setFilled(panel, colour);
    return panel;
}

// The level legend tags carry a letter, so they are labels (a QLabel is a QFrame).
QLabel* makeTag(QWidget* parent, int n, const QString& text, const QColor& colour,
                const QRect& rect) {
    // The letter takes the default palette's Base colour, so it contrasts with the coloured fill
    // rather than using the normal text colour.
    auto* tag = new QLabel(text, parent);
    tag->setObjectName(formName("Panel", n));
    tag->setGeometry(rect);
    tag->setAlignment(Qt::AlignCenter);
    setFilled(tag, colour);
    setColour(tag, QPalette::WindowText, QPalette().color(QPalette::Base));
    return tag;
}

}  // namespace

// Each widget is stored in its array at its form number: labels_[n] is LabelN, edits_[n] is EditN,
// and the same holds for check boxes, group boxes, panels and buttons. The window is 1101 pixels
// wide, with a 694-pixel design height plus the status strip.
void TForm1::buildWidgets() {
    setObjectName(QStringLiteral("Form1"));
    resize(1101, 694 + statusStripHeight);
    setFont(tahoma(11));
    setFilled(this, buttonFace());

    // Legend and row heads above the chart.
    auto* label2 = makeLabel(this, 2, QCoreApplication::translate("TForm1", "按键差值图"),
                             QRect(8, 23, 89, 18));
    // Headings use a bold 15-pixel face. The rectangle overload keeps their design box, so no
    // refit is needed.
    label2->setFont(tahoma(15, true));
    auto* label3 =
        makeLabel(this, 3, QCoreApplication::translate("TForm1", "释放值"), QRect(304, 23, 57, 18));
    label3->setFont(tahoma(15, true));
    auto* label4 = makeLabel(this, 4, QCoreApplication::translate("TForm1", "按键阀值"),
                             QRect(596, 23, 64, 18));
    label4->setFont(tahoma(15, true));
    labels_[2] = label2;
    labels_[3] = label3;
    labels_[4] = label4;
    // Colour swatches at y 27, eight pixels tall, to the right of labels 3 and 4.
    panels_[2] = makeSwatch(this, 2, valueBlue, QRect(367, 27, 66, 8));
    panels_[3] = makeSwatch(this, 3, swatchRed, QRect(679, 27, 73, 8));

    // Row heads Label23 and Label24 stand at y 54 and 82, beside the figure rows at y 55 and 81.
    const QFont rowHeadFont = tahoma(11, true);
    for (const auto& [n, text, top] :
         {std::tuple{23, QCoreApplication::translate("TForm1", "最大值"), 54},
          std::tuple{24, QCoreApplication::translate("TForm1", "实时值"), 82}}) {
        QLabel* head = makeLabel(this, n, text, 8, top);
        head->setFont(rowHeadFont);
        // makeLabel sized the head for the window font. The bold font changes its width, so the
        // label is fitted again.
        head->adjustSize();
        labels_[static_cast<std::size_t>(n)] = head;
    }

    const QFont figureFont = tahoma(16);
    // Each key gets two figures starting at "000": the highest value (blue, y 55) and the current
    // value (purple, y 81), at the same left.
    for (std::size_t k = 0; k < 16; ++k) {
        const int upper = upperValueLabel[k];
        const int left = valueLabelLefts[k];
        for (const auto& [n, top, colour] :
             {std::tuple{upper, 55, valueBlue}, std::tuple{upper + 1, 81, valuePurple}}) {
            QLabel* value = makeLabel(this, n, QStringLiteral("000"),
                                      QRect(left, top, valueLabelWidth, valueLabelHeight));
            value->setFont(figureFont);
            setColour(value, QPalette::WindowText, colour);
            labels_[static_cast<std::size_t>(n)] = value;
        }
    }

    // The chart sits under the figure rows and ends where the right column begins.
    Chart1 = new LiveLayerPlot(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(0, 107, 913, 390);

    // Right column: model, supply, address and sensitivity.
    QGroupBox* group1 = makeGroup(this, 1, QRect(rightColumnLeft, 107, rightColumnWidth, 150));
    group1->setFont(tahoma(15));
    groupBoxes_[1] = group1;
    labels_[17] = makeLabel(group1, 17, QCoreApplication::translate("TForm1", "芯片型号"), 7, 16);
    // The combo boxes and everything else in group 1 use coordinates relative to the group box.
    ComboBox1 = new QComboBox(group1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(68, 10, 114, 26);
    // A 16-pixel Arial face is used for the model list only.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(16);
    ComboBox1->setFont(arial);
    ComboBox1->addItems({QStringLiteral("QuorK3A"), QStringLiteral("QuorK3B"),
                         QStringLiteral("QuorR5A"), QStringLiteral("QuorR5B"),
                         QStringLiteral("QuorK4A"), QStringLiteral("QuorK4B"),
                         QStringLiteral("QuorK2A")});
    // The model shown at start is the start model, yet no row counts as chosen.
    ComboBox1->setCurrentIndex(-1);
    // The placeholder is drawn only while the current index is -1.
    ComboBox1->setPlaceholderText(QStringLiteral("QuorK3A"));
    setBoxBackground(ComboBox1, buttonFace());
    labels_[18] = makeLabel(group1, 18, QCoreApplication::translate("TForm1", "工作电压"), 7, 50);
    ComboBox2 = new QComboBox(group1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(68, 45, 114, 26);
    ComboBox2->addItems({QStringLiteral("5V"), QStringLiteral("3.3V"),
                         QCoreApplication::translate("TForm1", "外部电压")});
    // Index 0 is the first supply entry. ComboBox2Click maps this index to supply code 5.
    ComboBox2->setCurrentIndex(0);
    setBoxBackground(ComboBox2, buttonFace());
    labels_[19] = makeLabel(group1, 19, QCoreApplication::translate("TForm1", "器件地址"), 7, 82);
    // Neither address box is ticked at creation.
    checkBoxes_[1] = makeCheckBox(group1, 1, QStringLiteral("56H"), QRect(71, 82, 50, 17));
    checkBoxes_[2] = makeCheckBox(group1, 2, QStringLiteral("57H"), QRect(133, 82, 49, 17));
    QLabel* label20 =
        makeLabel(group1, 20, QCoreApplication::translate("TForm1", "全局灵敏度"), 7, 118);
    label20->setFont(tahoma(15, true));
    // The bold font changed the label's width after makeLabel had sized it, so it is fitted again.
    label20->adjustSize();
    labels_[20] = label20;
    BitBtn1 =
        makeButton(group1, QStringLiteral("BitBtn1"), QStringLiteral("+"), QRect(89, 113, 26, 25));
    // Edit1 shows the global sensitivity between the + and - buttons. BitBtn1Click and
    // BitBtn2Click step it, wrapping 255 to 1 and 1 to 255.
    edits_[1] = makeEdit(group1, 1, QStringLiteral("2"), QRect(118, 114, 33, 26));
    BitBtn2 =
        makeButton(group1, QStringLiteral("BitBtn2"), QStringLiteral("-"), QRect(154, 113, 25, 25));

    buttons_[6] = makeButton(this, QStringLiteral("Button6"),
                             QCoreApplication::translate("TForm1", "自动计算触摸门槛值"),
                             QRect(rightColumnLeft, 258, rightColumnWidth, 35));
    // Button6 fills the gap from y 258 to 293, between group 1 (y 107 to 257) and group 2.
    buttons_[6]->setFont(tahoma(15));

    // Scan frequency; the 1.5MHz choice exists but is never offered.
    QGroupBox* group2 = makeGroup(this, 2, QRect(rightColumnLeft, 293, rightColumnWidth, 118));
    // The frequency boxes are spaced 23 pixels apart. frequencyBoxClick unticks every box from 3
    // to 7 except the clicked one, and that includes the hidden box 3.
    group2->setFont(tahoma(15));
    groupBoxes_[2] = group2;
    labels_[21] = makeLabel(group2, 21, QCoreApplication::translate("TForm1", "工作频率"), 7, 4);
    for (const auto& [n, text, top] :
         {std::tuple{3, QStringLiteral("1.5MHz"), 4}, std::tuple{4, QStringLiteral("1MHz"), 27},
          std::tuple{5, QStringLiteral("500KHz"), 50}, std::tuple{6, QStringLiteral("250KHz"), 73},
          std::tuple{7, QStringLiteral("125KHz"), 96}})
        checkBoxes_[static_cast<std::size_t>(n)] =
            makeCheckBox(group2, n, text, QRect(79, top, 97, checkBoxHeight));
    checkBoxes_[3]->hide();

    // Group 3 ends at y 497, the same bottom edge as the chart.
    QGroupBox* group3 = makeGroup(this, 3, QRect(rightColumnLeft, 416, rightColumnWidth, 81));
    group3->setFont(tahoma(15));
    groupBoxes_[3] = group3;
    QLabel* label22 =
        makeLabel(group3, 22, QCoreApplication::translate("TForm1", "按键模式"), 7, 9);
    label22->setFont(tahoma(15, true));
    label22->adjustSize();
    labels_[22] = label22;
    // Neither key-mode box is ticked at creation. CheckBox8Click and CheckBox11Click keep the pair
    // opposite once one is clicked.
    checkBoxes_[8] = makeCheckBox(group3, 8, QCoreApplication::translate("TForm1", "单键模式"),
                                  QRect(32, 33, 97, checkBoxHeight));
    checkBoxes_[11] = makeCheckBox(group3, 11, QCoreApplication::translate("TForm1", "多键模式"),
                                   QRect(32, 57, 97, checkBoxHeight));

    // Name boxes sit on the window itself, between the chart and the threshold group.
    labels_[45] = makeLabel(this, 45, QCoreApplication::translate("TForm1", "自定义名"), 8, 511);
    // Name boxes Edit2 to Edit17 sit at window y 508.
    for (std::size_t k = 0; k < 16; ++k) {
        const int n = 2 + static_cast<int>(k);
        edits_[static_cast<std::size_t>(n)] =
            makeEdit(this, n, QString(), QRect(nameBoxLefts[k], 508, keyBoxWidth, keyBoxHeight));
    }

    // Thresholds and touch enables.
    QGroupBox* group4 = makeGroup(this, 4, QRect(0, 535, 913, 66));
    groupBoxes_[4] = group4;
    labels_[46] = makeLabel(group4, 46, QCoreApplication::translate("TForm1", "阀值设定"), 8, 10);
    labels_[47] = makeLabel(group4, 47, QCoreApplication::translate("TForm1", "TP使能"), 8, 37);
    // For key k, Edit(18+k) holds the threshold and CheckBox(12+k) the touch enable.
    // commitThreshold and touchEnableClick rely on this numbering.
    for (std::size_t k = 0; k < 16; ++k) {
        const int key = static_cast<int>(k);
        edits_[18 + k] = makeEdit(group4, 18 + key, QString(),
                                  QRect(thresholdBoxLefts[k], 7, keyBoxWidth, keyBoxHeight));
        checkBoxes_[12 + k] = makeCheckBox(group4, 12 + key, QString(),
                                           QRect(touchBoxLefts[k], 36, 17, checkBoxHeight));
    }

    // GPIO panel: pins start as touch pads, so nothing in it can be used yet.
    QGroupBox* group5 = makeGroup(this, 5, QRect(0, 601, 913, 88));
    groupBoxes_[5] = group5;
    labels_[48] = makeLabel(group5, 48, QCoreApplication::translate("TForm1", "GPIO使能"), 8, 11);
    labels_[49] = makeLabel(group5, 49, QCoreApplication::translate("TForm1", "输入/输出"), 8, 37);
    labels_[1] = makeLabel(group5, 1, QCoreApplication::translate("TForm1", "GPIO状态"), 8, 63);
    // For pin k, the GPIO box is 28+k, the direction box 34+k and the level box 50+k. All start
    // disabled, and touchEnableClick enables the GPIO box when the touch box is unticked.
    for (std::size_t k = 0; k < 16; ++k) {
        const int pin = static_cast<int>(k);
        QCheckBox* gpio = makeCheckBox(group5, 28 + pin, QString(),
                                       QRect(touchBoxLefts[k], 9, 17, checkBoxHeight));
        gpio->setEnabled(false);
        checkBoxes_[28 + k] = gpio;
        SignallingLineEdit* direction =
            makeEdit(group5, 34 + pin, QString(),
                     QRect(directionBoxLefts[k], 34, keyBoxWidth, keyBoxHeight));
        direction->setEnabled(false);
        edits_[34 + k] = direction;
        SignallingLineEdit* level =
            makeEdit(group5, 50 + pin, QStringLiteral("  0"),
                     QRect(levelBoxLefts[k], 60, keyBoxWidth, keyBoxHeight));
        level->setEnabled(false);
        edits_[50 + k] = level;
    }
    // The separator starts at y -7 inside group 5, so its top is cut off at the group's edge. The
    // width rule moves it by separatorLeft.
    auto* separator = new QFrame(group5);
    separator->setObjectName(QStringLiteral("Panel1"));
    separator->setGeometry(872, -7, 4, 94);
    separator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[1] = separator;
    // The L and H tags stand right of the separator. The width rule moves Panel4 and Panel5
    // together to legendTagLeft.
    panels_[4] = makeTag(group5, 4, QStringLiteral("L"), levelGreen, QRect(880, 17, 30, 14));
    panels_[5] = makeTag(group5, 5, QStringLiteral("H"), swatchRed, QRect(880, 48, 30, 14));

    // Action buttons; created after the value labels so they stay on top where they overlap.
    for (const auto& [n, text, rect] :
         {std::tuple{7, QCoreApplication::translate("TForm1", "触摸按键校正"),
                     QRect(965, 14, 99, 37)},
          std::tuple{3, QCoreApplication::translate("TForm1", "查看实时值"),
                     QRect(965, 59, 99, 37)},
          std::tuple{1, QCoreApplication::translate("TForm1", "配置寄存器"),
                     QRect(972, 515, 99, 37)},
          std::tuple{4, QCoreApplication::translate("TForm1", "导入项目文件"),
                     QRect(972, 559, 99, 37)},
          std::tuple{5, QCoreApplication::translate("TForm1", "生成程序文件"),
                     QRect(972, 605, 99, 38)},
          std::tuple{8, QCoreApplication::translate("TForm1", "PAD寄生电容"),
                     QRect(972, 650, 99, 38)},
          std::tuple{2, QCoreApplication::translate("TForm1", "保存项目配置"),
                     QRect(905, 503, 61, 37)}})
        buttons_[static_cast<std::size_t>(n)] = makeButton(this, formName("Button", n), text, rect);
    // Hidden buttons keep their names and places. The width rule still moves Button2 with the
    // other action buttons, but never moves Button7.
    buttons_[7]->hide();
    buttons_[2]->hide();

    // The log and working buffer of the file actions; never shown.
    Memo1 = new QPlainTextEdit(this);
    // Memo1 keeps its geometry even though it stays hidden.
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 515, 793, 162);
    Memo1->hide();
}

}  // namespace quor
