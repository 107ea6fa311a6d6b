// The waveform chart's context menu: views, following, cursors, legend and exports.
#include <qcustomplot.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <array>

#include "waveform/waveform_exports.h"
#include "waveform/waveform_view.h"

namespace quor {
namespace {

// Follow widths offered in the menu, in seconds.
constexpr std::array<int, 5> followChoices{1, 5, 10, 30, 60};

}  // namespace

void WaveformView::buildMenu() {
    menu_ = new QMenu(&chart_);
    menu_->setObjectName(QStringLiteral("WaveformViewMenu"));
    // Creates a named action in the given menu and connects its triggered signal to slot, which
    // may take the checked flag.
    auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The text after the tab only shows the shortcut; the key itself is handled in key().
    add(menu_, "actionFullView", text(QT_TRANSLATE_NOOP("WaveformView", "完整视图\tHome")),
        [this] { showFullView(); });

    QMenu* follow = menu_->addMenu(text(QT_TRANSLATE_NOOP("WaveformView", "跟随最新数据\tF")));
    // The group keeps at most one follow choice checked at a time.
    followGroup_ = new QActionGroup(follow);
    // Has no data, which is how updateMenuChecks recognises the off entry.
    QAction* off = add(follow, "actionFollowOff", text(QT_TRANSLATE_NOOP("WaveformView", "不跟随")),
                       [this] { setFollowSeconds({}); });
    off->setCheckable(true);
    off->setChecked(true);
    followGroup_->addAction(off);
    for (int seconds : followChoices) {
        QAction* action =
            follow->addAction(text(QT_TRANSLATE_NOOP("WaveformView", "最新 %1 秒")).arg(seconds));
        action->setObjectName(QStringLiteral("actionFollow%1").arg(seconds));
        action->setCheckable(true);
        // The seconds stored here are compared with followSeconds_ in updateMenuChecks.
        action->setData(seconds);
        followGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, seconds] { setFollowSeconds(seconds); });
    }

    cursorsAction_ =
        add(menu_, "actionCursors", text(QT_TRANSLATE_NOOP("WaveformView", "显示光标\tC")),
            [this](bool on) { setCursorsShown(on); });
    cursorsAction_->setCheckable(true);
    legendAction_ =
        add(menu_, "actionLegend", text(QT_TRANSLATE_NOOP("WaveformView", "显示图例\tL")),
            [this](bool on) { setLegendShown(on); });
    legendAction_->setCheckable(true);
    menu_->addSeparator();
    add(menu_, "actionExportVisibleCsv",
        text(QT_TRANSLATE_NOOP("WaveformView", "导出可见范围为 CSV...")),
        [this] { exports_->exportCsv(visibleSampleSpan()); });
    add(menu_, "actionExportAllCsv",
        text(QT_TRANSLATE_NOOP("WaveformView", "导出全部数据为 CSV...")),
        [this] { exports_->exportCsv(std::nullopt); });
    add(menu_, "actionExportImage",
        text(QT_TRANSLATE_NOOP("WaveformView", "导出图表图像 (PNG/SVG)...")),
        [this] { exports_->exportImage(); });
}

void WaveformView::updateMenuChecks() {
    cursorsAction_->setChecked(cursorsShown());
    legendAction_->setChecked(legendShown());
    for (QAction* action : followGroup_->actions()) {
        const bool follows = followSeconds_ && action->data().toDouble() == *followSeconds_;
        // While following, only the choice whose seconds equal followSeconds_ is checked;
        // otherwise only the data-less off entry is.
        action->setChecked(followSeconds_ ? follows : !action->data().isValid());
    }
}

}  // namespace quor
