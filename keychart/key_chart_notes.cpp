#include "keychart/key_chart_notes.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

#include "keychart/key_chart.h"
#include "ui/find_child.h"

namespace quor {
namespace {

constexpr int firstNameBox = 2;  // Edit2 + key
// Frame and inner margins of a line edit: what is left of its width for the text.
constexpr int lineEditChrome = 8;

bool fitsInBox(const QLineEdit& box, const QString& text) {
    return box.fontMetrics().horizontalAdvance(text) <= box.width() - lineEditChrome;
}

}  // namespace

QString KeyChartNotes::streamNoteText() {
    return QCoreApplication::translate("KeyChartNotes",
                                       "实时波形窗口打开中：套件发送波形数据，按键值暂停刷新");
}

KeyChartNotes::KeyChartNotes(QWidget& form, KeyChart& keyChart, SessionState& state)
    : QObject(&keyChart.chart()), keyChart_(keyChart), state_(state) {
    for (int k = 0; k < 16; ++k) {
        QLineEdit* box =
            requireChild<QLineEdit>(form, QStringLiteral("Edit%1").arg(firstNameBox + k));
        nameBoxes_[static_cast<std::size_t>(k)] = box;
        connect(box, &QLineEdit::textChanged, this, [this, k] { nameBoxChanged(k); });
    }

    QCustomPlot& chart = keyChart_.chart();
    streamNote_ = new QCPItemText(&chart);
    streamNote_->setObjectName(QStringLiteral("Chart1StreamNote"));
    streamNote_->setLayer(keyChart_.liveLayer());
    streamNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    streamNote_->position->setCoords(0.5, 0.03);
    streamNote_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    streamNote_->setText(streamNoteText());
    streamNote_->setColor(QColor(128, 0, 0));
    streamNote_->setBrush(QColor(255, 255, 225));
    streamNote_->setPen(QPen(QColor(128, 0, 0)));
    streamNote_->setPadding(QMargins(6, 3, 6, 3));
    streamNote_->setVisible(false);
}

void KeyChartNotes::followWaveformWindow(QWidget& waveformWindow) {
    waveformWindow_ = &waveformWindow;
    waveformWindow.installEventFilter(this);
    showStreamNote(state_.liveViewOn == 1 && waveformWindow.isVisible());
}

bool KeyChartNotes::eventFilter(QObject* watched, QEvent* event) {
    // The window is shown after the stream is started and hidden after it is stopped (by the
    // main window's button or the window's close box), so its showing tells the stream's state.
    if (watched == waveformWindow_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        showStreamNote(state_.liveViewOn == 1 && event->type() == QEvent::Show);
    return false;
}

bool KeyChartNotes::streamNoteShown() const {
    return streamNote_->visible();
}

void KeyChartNotes::showStreamNote(bool shown) {
    if (streamNote_->visible() == shown) return;
    streamNote_->setVisible(shown);
    keyChart_.liveLayerChanged();
}

QString KeyChartNotes::keyAxisLabel(int key) const {
    auto ticker = keyChart_.chart().xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? ticker->ticks().value(key) : QString();
}

void KeyChartNotes::nameBoxChanged(int key) {
    const auto i = static_cast<std::size_t>(key);
    QLineEdit& box = *nameBoxes_[i];
    const bool captioned = !fitsInBox(box, box.text());
    // A text set from outside leaves the cursor at its end, and a box too narrow for it then
    // shows only the tail (".404pF"); the start says more. Typing keeps its cursor.
    if (!box.hasFocus()) box.setCursorPosition(0);
    box.setToolTip(captioned ? box.text() : QString());
    if (!captioned && !captioned_[i]) return;
    captioned_[i] = captioned;
    auto ticker = keyChart_.chart().xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    if (!ticker) return;
    const QString label = KeyChart::keyLabel(key);
    ticker->addTick(key, captioned ? label + QLatin1Char('\n') + box.text() : label);
    // The key axis is cached with the axes: a changed label needs a whole replot.
    keyChart_.chart().replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace quor
