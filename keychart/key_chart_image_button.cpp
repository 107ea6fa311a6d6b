/*
 * Puts a tool button on the key chart's plot widget and keeps it in the plot's top-right corner by
 * re-placing it on every resize of the plot. A click runs saveImage: the path from the last save
 * is reset to the default file name in that same folder, and the platform's save dialog gets it.
 * Any frame still waiting is drawn, and then the chart is written as a PNG. A write error goes to
 * a message box; a success is shown on the status line, if one has been set.
 */
#include "keychart/key_chart_image_button.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include "keychart/key_chart.h"
#include "ui/chart_image.h"
#include "ui/status_line.h"

namespace quor {
namespace {

QString buttonText(const char* text) {
    return QCoreApplication::translate("KeyChartImageButton", text);
}

// Pixels between the button and the chart's top and right edges.
constexpr int cornerMargin = 2;

}  // namespace

KeyChartImageButton::KeyChartImageButton(KeyChart& keyChart, Platform& platform)
    : QToolButton(&keyChart.chart()),
      keyChart_(keyChart),
      chart_(keyChart.chart()),
      platform_(platform) {
    setObjectName(QStringLiteral("KeyChartSaveImage"));
    setText(buttonText(QT_TRANSLATE_NOOP("KeyChartImageButton", "保存图像")));
    setToolTip(buttonText(QT_TRANSLATE_NOOP("KeyChartImageButton", "将按键图表保存为 PNG 图像")));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // adjustSize comes first so that width() is already the text's width when placeInCorner
    // computes the x position.
    adjustSize();
    placeInCorner();
    chart_.installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [this] { saveImage(); });
}

bool KeyChartImageButton::saveImage() {
    const QString name = QString::fromLatin1(defaultName);
    // path_ is empty at first, so the dialog offers the bare "keychart.png"; after a save to
    // "/home/u/a.png" it offers "/home/u/keychart.png".
    path_ = path_.contains(QLatin1Char('/')) ? QDir(QFileInfo(path_).path()).filePath(name) : name;
    // path_ is handed to the dialog and afterwards names the file written; a false return draws
    // and writes nothing.
    if (!platform_.dialogs->runSave(path_, QString::fromLatin1(filter))) return false;
    // Between frames a bar may already hold the latest report while its value mark still waits
    // for the next frame; the picture must not pair the two.
    keyChart_.drawPendingFrame();
    // Drawn from the chart's layers: the button itself is not in the picture.
    const QString error = writeChartImage(chart_, path_);
    if (!error.isEmpty()) {
        platform_.boxes->show(
            BoxIcon::error, QCoreApplication::translate("WaveformExports", "无法写入文件:\n%1\n%2")
                                .arg(path_, error));
        return false;
    }
    if (statusLine_ != nullptr) {
        statusLine_->show(
            QCoreApplication::translate("KeyChartImageButton", "已保存按键图表图像：%1")
                .arg(path_));
    }
    return true;
}

bool KeyChartImageButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &chart_ && event->type() == QEvent::Resize) placeInCorner();
    // Handing the event on to the base filter means the chart still gets its resize.
    return QToolButton::eventFilter(watched, event);
}

void KeyChartImageButton::placeInCorner() {
    // For example, a chart 800 pixels wide and a button 70 wide put the button at x = 728, y = 2.
    move(chart_.width() - width() - cornerMargin, cornerMargin);
}

}  // namespace quor
