/*
 * Builds the statistics tool window and connects it to the waveform window. The span provider
 * decides which sample numbers count, and the channel provider decides which lines get a row.
 * refresh() turns both into table rows and matching CSV rows. Marking the idle and touched spans
 * takes a snapshot of the current span, and once both are set each row also gets the idle/touch
 * analysis against the spin box's minimum SNR. attachStatsPanel supplies both providers, draws the
 * marks as bands through spansChanged, and adds the button that shows the panel.
 */
#include "waveform/waveform_stats_panel.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "recording/channel_series.h"
#include "ui/atomic_file_qt.h"
#include "ui/button_table.h"
#include "ui/refresh_while_shown.h"
#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_view.h"

namespace quor {
namespace {

// Period in milliseconds handed to refreshWhileShown, so an open panel recomputes once a second
// while live data come in.
constexpr int liveRefreshMs = 1000;

QString translated(const char* text) {
    return QCoreApplication::translate("WaveformStatsPanel", text);
}

// The samples of a line whose numbers lie inside a span; a start point is no sample.
SpanStatistics statisticsOver(const WaveformPlottable& line, const StatsSpan& span) {
    StatisticsAccumulator acc;
    // The span's ends are rounded inward to whole sample numbers and clamped to 1, so {0.4, 5.7}
    // counts samples 1 through 5. For {2.2, 2.8}, first becomes 3 and last becomes 2, so the empty
    // accumulator's result is returned.
    const double first = std::max(1.0, std::ceil(span.first));
    const double last = std::floor(span.last);
    if (first > last) return acc.result();
    const ChannelSeries& series = line.series();
    // end is the index of the first point past the last sample number. The loop starts at the
    // later of firstSample() and the first index at or after first, so no point before
    // firstSample() is ever added.
    const std::size_t end = line.firstAfter(last);
    for (std::size_t x = std::max(line.firstSample(), line.firstAtOrAfter(first)); x < end; ++x)
        acc.add(series.at(x));
    return acc.result();
}

QString spanText(const StatsSpan& s) {
    // Rounds the ends exactly as statisticsOver does, so the label names the samples that were
    // counted: {0.4, 5.7} reads 1–5.
    return QStringLiteral("%1–%2").arg(std::max(1.0, std::ceil(s.first))).arg(std::floor(s.last));
}

QTableWidgetItem* cell(const QString& text) {
    QTableWidgetItem* item = readOnlyCell(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString number(double v) {
    return QString::fromStdString(fixed4(v));
}

}  // namespace

WaveformStatsPanel::WaveformStatsPanel(SpanProvider span, ChannelProvider channels,
                                       Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      spanProvider_(std::move(span)),
      channelProvider_(std::move(channels)),
      platform_(platform) {
    setObjectName(QStringLiteral("StatsPanel"));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "波形统计")));
    auto* layout = new QVBoxLayout(this);

    spanLabel_ = new QLabel(this);
    spanLabel_->setObjectName(QStringLiteral("SpanLabel"));
    marksLabel_ = new QLabel(this);
    marksLabel_->setObjectName(QStringLiteral("MarksLabel"));
    layout->addWidget(spanLabel_);
    layout->addWidget(marksLabel_);

    table_ = makeButtonTable(*this, QStringLiteral("StatsTable"),
                             {translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "通道")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "样本数")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "平均值")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "最小值")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "最大值")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "噪声峰峰值")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "噪声均方根")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "基线")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "信号")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "信噪比")),
                              translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "结论"))});
    // Says how the figure is computed (analyzeIdleTouch), since SNR is defined more than one way.
    table_->horizontalHeaderItem(9)->setToolTip(translated(QT_TRANSLATE_NOOP(
        "WaveformStatsPanel",
        "信噪比：触摸段平均值减空闲段平均值（取绝对值），除以空闲段的噪声峰峰值")));
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    auto button = [this, row](const char* name, const QString& text, std::function<void()> slot) {
        addNamedButton(*row, *this, QString::fromLatin1(name), text, std::move(slot));
    };
    button("MarkIdleButton", translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "设为空闲段")),
           [this] { markIdle(); });
    button("MarkTouchedButton", translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "设为触摸段")),
           [this] { markTouched(); });
    row->addWidget(
        new QLabel(translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "最低信噪比")), this));
    minSnr_ = new QDoubleSpinBox(this);
    minSnr_->setObjectName(QStringLiteral("MinSnrBox"));
    // The range keeps the minimum above zero, and setMinSnr values are clamped into it. Any change
    // of value reruns refresh, so the verdicts follow the new minimum at once.
    minSnr_->setRange(0.1, 1000);
    minSnr_->setDecimals(1);
    minSnr_->setValue(defaultMinSnr);
    connect(minSnr_, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    row->addWidget(minSnr_);
    row->addStretch();
    button("CopyStatsButton", translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "复制")),
           [this] { copyToClipboard(); });
    button("SaveStatsButton", translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "保存CSV")),
           [this] { saveCsv(); });
    layout->addLayout(row);

    refreshWhileShown(*this, liveRefreshMs, [this] { refresh(); });
    resize(860, 420);
}

// Goes through the spin box, so the value is clamped to 0.1–1000, and a changed value triggers
// refresh through valueChanged.
void WaveformStatsPanel::setMinSnr(double minSnr) {
    minSnr_->setValue(minSnr);
}

void WaveformStatsPanel::markIdle() {
    // Takes a snapshot of the span as it is now. A provider with no samples gives nullopt, which
    // clears the mark. spansChanged is optional and lets the chart move its bands before the table
    // is redone.
    idle_ = spanProvider_();
    if (spansChanged) spansChanged();
    refresh();
}

void WaveformStatsPanel::markTouched() {
    touched_ = spanProvider_();
    if (spansChanged) spansChanged();
    refresh();
}

void WaveformStatsPanel::refresh() {
    // The span is read afresh on every call, so the label and each row follow scrolling and cursor
    // moves.
    const std::optional<StatsSpan> span = spanProvider_();
    spanLabel_->setText(
        span ? translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "统计范围: 样本 %1"))
                   .arg(spanText(*span))
             : translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "统计范围: 无样本")));
    marksLabel_->setText(
        translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "空闲段: %1    触摸段: %2"))
            .arg(idle_ ? spanText(*idle_)
                       : translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "未设定")),
                 touched_ ? spanText(*touched_)
                          : translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "未设定"))));

    const std::vector<Channel> channels = channelProvider_();
    // The analysis columns, and the extra columns of the CSV header, appear only when both spans
    // are marked. csvWithAnalysis_ and csvRows_ record what this refresh showed, so csvText()
    // reproduces the table instead of recomputing it.
    const bool withAnalysis = idle_ && touched_;
    csvWithAnalysis_ = withAnalysis;
    csvRows_.clear();
    // The row count is reset to the channel count, so a line that is no longer plotted loses its
    // row at the next refresh.
    table_->setRowCount(static_cast<int>(channels.size()));
    int r = 0;
    for (const Channel& channel : channels) {
        const SpanStatistics s = span ? statisticsOver(*channel.line, *span) : SpanStatistics{};
        const std::string name = channelName(channel.key);
        table_->setItem(r, 0, cell(QString::fromStdString(name)));
        table_->setItem(r, 1, cell(QString::number(s.count)));
        // Columns 2 to 6 hold mean, min, max, noise peak-to-peak and noise rms in header order.
        // They stay blank when no sample fell in the span, including when there is no span at all.
        const double figures[] = {s.mean, s.min, s.max, s.peakToPeak, s.rms};
        for (int c = 0; c < 5; ++c)
            table_->setItem(r, 2 + c, cell(s.count > 0 ? number(figures[c]) : QString()));

        std::optional<IdleTouchAnalysis> analysis;
        if (withAnalysis) {
            // Each channel is analysed over its own samples in the marked idle and touched spans,
            // independently of the span being shown, against the spin box's current minimum.
            analysis = analyzeIdleTouch(statisticsOver(*channel.line, *idle_),
                                        statisticsOver(*channel.line, *touched_), minSnr_->value());
        }
        table_->setItem(r, 7, cell(analysis ? number(analysis->baseline) : QString()));
        table_->setItem(r, 8, cell(analysis ? number(analysis->signal) : QString()));
        // The SNR inside an analysis is optional, so this cell can stay blank while the verdict is
        // still shown.
        table_->setItem(r, 9, cell(analysis && analysis->snr ? number(*analysis->snr) : QString()));
        QTableWidgetItem* verdict =
            cell(analysis ? (analysis->pass
                                 ? translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "通过"))
                                 : translated(QT_TRANSLATE_NOOP("WaveformStatsPanel", "未通过")))
                          : QString());
        if (analysis) {
            verdict->setBackground(analysis->pass ? QColor(0, 160, 0) : QColor(200, 0, 0));
            verdict->setForeground(Qt::white);
        }
        table_->setItem(r, 10, verdict);
        // The CSV row carries the same statistics and analysis as the table row, with nullptr when
        // there is no analysis.
        csvRows_.push_back(spanStatisticsCsvRow(name, s, analysis ? &*analysis : nullptr));
        ++r;
    }
}

QString WaveformStatsPanel::csvText() const {
    std::string text = spanStatisticsCsvHeader(csvWithAnalysis_) + "\r\n";
    for (const std::string& row : csvRows_) text += row + "\r\n";
    return QString::fromStdString(text);
}

void WaveformStatsPanel::copyToClipboard() {
    // Refreshes first, so the copied text matches the data of now rather than the last timer tick.
    refresh();
    QApplication::clipboard()->setText(csvText());
}

void WaveformStatsPanel::saveCsv() {
    refresh();
    // The first save offers statistics.csv; later saves start from saveFileName_ as it then
    // stands.
    if (saveFileName_.isEmpty()) saveFileName_ = QStringLiteral("statistics.csv");
    // A false return from the dialog ends the save with nothing written. Otherwise the CSV goes
    // out as UTF-8 in one atomic write, and a non-empty error string is shown in an error box
    // together with the file name.
    if (!platform_.dialogs->runSave(saveFileName_, QStringLiteral("*.csv||*.*"))) return;
    const QString error = writeFileAtomically(saveFileName_, csvText().toUtf8());
    if (!error.isEmpty()) {
        platform_.boxes->show(BoxIcon::error, translated(QT_TRANSLATE_NOOP("WaveformStatsPanel",
                                                                           "无法写入文件:\n%1\n%2"))
                                                  .arg(saveFileName_, error));
    }
}

std::optional<StatsSpan> visibleSampleSpan(const TForm3& window) {
    const QCPRange range = window.Chart1->xAxis->range();
    // Uses the same inward rounding as statisticsOver. An x range of 3.2–9.9 gives samples 4
    // through 9, while a range that holds no whole number, such as 4.1–4.8, gives nothing.
    const double first = std::max(1.0, std::ceil(range.lower));
    const double last = std::floor(range.upper);
    if (first > last) return std::nullopt;
    return StatsSpan{first, last};
}

WaveformStatsPanel* attachStatsPanel(TForm3& window, Platform& platform) {
    // Between the two cursors when they are shown, else the samples in view (sample numbers
    // start at 1).
    auto span = [&window]() -> std::optional<StatsSpan> {
        const WaveformView& view = window.view();
        if (const std::optional<SampleSpan> cursors = view.cursorSampleSpan()) {
            // The cursors' first is clamped to 1 and their last is used as given. Cursors at {0,
            // 0] therefore become first 1 above last 0, which gives no span.
            const double first = std::max<double>(1.0, static_cast<double>(cursors->first));
            const double last = static_cast<double>(cursors->last);
            if (first > last) return std::nullopt;
            return StatsSpan{first, last};
        }
        const SampleSpan visible = view.visibleSampleSpan();
        // When the view reports an empty span, the span comes from rounding the chart's x range
        // instead.
        if (visible.size() == 0) return visibleSampleSpan(window);
        const double first = std::max<double>(1.0, static_cast<double>(visible.first));
        // The view's last is treated as one past the end, so a view of {0, 10} becomes samples 1
        // through 9.
        const double last = static_cast<double>(visible.last) - 1.0;
        if (first > last) return std::nullopt;
        return StatsSpan{first, last};
    };
    auto* panel = new WaveformStatsPanel(
        span,
        [&window] {
            std::vector<WaveformStatsPanel::Channel> channels;
            for (int n = 1; n <= 16; ++n) {
                const WaveformPlottable* line = window.Series(n);
                if (line->visible() && !line->series().empty()) channels.push_back({n - 1, line});
            }
            return channels;
        },
        platform, &window);

    // Marked spans as shaded bands over the whole height of the plot.
    QCustomPlot* chart = window.Chart1;
    auto band = [chart](const QColor& colour) {
        auto* rect = new QCPItemRect(chart);
        // Y is set in axis-rect ratio, so the 0 and 1 set in spansChanged cover the plot's full
        // height whatever the value axis shows, while x stays in plot coordinates.
        rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->setPen(Qt::NoPen);
        rect->setBrush(colour);
        rect->setVisible(false);
        rect->setSelectable(false);
        return rect;
    };
    QCPItemRect* idleBand = band(QColor(0, 160, 0, 40));
    QCPItemRect* touchedBand = band(QColor(200, 0, 0, 40));
    // Each band follows its mark: it is hidden when the mark is unset, and otherwise widened by
    // half a sample on each side. For example, span 4–9 shades x 3.5 to 9.5, which covers the
    // points at both ends. The queued replot is merged with other replots asked for in the same
    // pass.
    panel->spansChanged = [panel, chart, idleBand, touchedBand] {
        for (auto [rect, span] : {std::pair{idleBand, panel->idleSpan()},
                                  std::pair{touchedBand, panel->touchedSpan()}}) {
            rect->setVisible(span.has_value());
            if (!span) continue;
            rect->topLeft->setCoords(span->first - 0.5, 0);
            rect->bottomRight->setCoords(span->last + 0.5, 1);
        }
        chart->replot(QCustomPlot::rpQueuedReplot);
    };

    auto* button =
        new QPushButton(QCoreApplication::translate("WaveformStatsPanel", "统计"), window.Panel1);
    button->setObjectName(QStringLiteral("StatsButton"));
    button->setGeometry(15, 627, 75, 20);
    QObject::connect(button, &QPushButton::clicked, panel, [panel] {
        panel->show();
        panel->raise();
    });
    return panel;
}

}  // namespace quor
