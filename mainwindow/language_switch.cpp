/*
 * Puts the language label and list on the main window's content widget and selects the language
 * the windows show. On each choice from the list it passes the item's code to keep and writes a
 * note with the item's text on the status line. The switch is a child QObject of the main window;
 * the label and the list are children of the widget they stand on.
 */
#include "mainwindow/language_switch.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

#include "mainwindow/tform1.h"
#include "ui/status_line.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("LanguageSwitch", text);
}

// The free strip above the value labels, left of the buttons in the top right corner.
constexpr int labelLeft = 770;
constexpr int selectorLeft = 845;
constexpr int top = 16;

}  // namespace

LanguageSwitch::LanguageSwitch(TForm1& mainWindow, const QString& current,
                               std::function<void(const QString&)> keep, StatusLine& note)
    : QObject(&mainWindow), keep_(std::move(keep)), note_(note) {
    // Without a content widget the label and list stand on the window itself.
    QWidget* parent = mainWindow.content() != nullptr ? mainWindow.content() : &mainWindow;
    const QString tip =
        translated(QT_TRANSLATE_NOOP("LanguageSwitch", "窗口的语言，下次启动程序时生效"));

    label_ = new QLabel(translated(QT_TRANSLATE_NOOP("LanguageSwitch", "语言:")), parent);
    label_->setObjectName(QStringLiteral("languageLabel"));
    // The label ends 4 px left of the list, 845 - 770 - 4 = 71 px wide; its top of 19 and height
    // of 18 centre it on the 24 px list at 16, both centres at 28.
    label_->setGeometry(labelLeft, top + 3, selectorLeft - labelLeft - 4, 18);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setToolTip(tip);

    selector_ = new QComboBox(parent);
    selector_->setObjectName(QStringLiteral("languageSelector"));
    selector_->addItem(translated(QT_TRANSLATE_NOOP("LanguageSwitch", "中文")),
                       QStringLiteral("zh"));
    selector_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    // Any value other than "en", an empty one included, selects Chinese.
    selector_->setCurrentIndex(current == QLatin1String("en") ? 1 : 0);
    selector_->setGeometry(selectorLeft, top, 90, 24);
    selector_->setToolTip(tip);
    label_->setBuddy(selector_);
    // activated comes only from a user choice, so the index set above stores nothing; choosing the
    // language already shown stores and announces it again.
    connect(selector_, &QComboBox::activated, this, [this](int index) { choose(index); });
}

void LanguageSwitch::choose(int index) {
    // The item's code ("zh" or "en") is what gets stored; its visible text only fills %1 of the
    // note.
    const QString language = selector_->itemData(index).toString();
    keep_(language);
    note_.show(translated(QT_TRANSLATE_NOOP("LanguageSwitch", "语言已设为%1，下次启动程序时生效"))
                   .arg(selector_->itemText(index)));
}

}  // namespace quor
