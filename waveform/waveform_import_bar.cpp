/*
 * Shows the name of an imported file and a button that calls backToLive, in a bar that is a child
 * of the window rather than a member of a layout. The constructor builds the bar hidden and
 * filters the window's events. showFile fills in the name and reveals the bar. Each window resize
 * re-places the bar at a fixed top-left spot, with its width capped so it stays clear of the right
 * panel.
 */
#include "waveform/waveform_import_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace quor {
namespace {

// Below the set-up line, which takes the chart's first row.
constexpr int barLeft = 6;
constexpr int barTop = 26;
constexpr int barHeight = 24;

}  // namespace

WaveformImportBar::WaveformImportBar(QWidget& window, const QWidget& rightPanel,
                                     std::function<void()> backToLive)
    : QWidget(&window), window_(window), rightPanel_(rightPanel) {
    setObjectName(QStringLiteral("ImportBar"));
    // Opaque, so that the lines behind do not run through the file name.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    // No vertical margins, so the label and button fit the 24 px bar height.
    layout->setContentsMargins(4, 0, 4, 0);
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("ImportedFileLabel"));
    back_ = new QPushButton(QCoreApplication::translate("WaveformImportBar", "回到实时显示"), this);
    back_->setObjectName(QStringLiteral("BackToLiveButton"));
    layout->addWidget(file_);
    layout->addWidget(back_);
    // The lambda owns backToLive; an empty function makes the click do nothing.
    connect(back_, &QPushButton::clicked, this, [backToLive = std::move(backToLive)] {
        if (backToLive) backToLive();
    });
    // Hidden until showFile is called.
    QWidget::hide();
    // Lets eventFilter see the window's resizes, which move and resize the bar.
    window.installEventFilter(this);
}

void WaveformImportBar::showFile(const QString& path) {
    file_->setText(QCoreApplication::translate("WaveformImportBar", "导入的数据：%1")
                       .arg(QFileInfo(path).fileName()));
    file_->setToolTip(path);
    // Placing before show gives the first frame the right geometry; raise keeps the bar above the
    // chart it overlaps.
    place();
    raise();
    show();
}

void WaveformImportBar::place() {
    // Window 1000 and panel 200 wide give room 788, so a 300 px hint stays 300; a 400 px window
    // gives 188, and negative room clamps to 0.
    const int room = window_.width() - rightPanel_.width() - 2 * barLeft;
    const int width = std::min(sizeHint().width(), std::max(0, room));
    setGeometry(barLeft, barTop, width, barHeight);
}

bool WaveformImportBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) place();
    // Passes the event on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quor
