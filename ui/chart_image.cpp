/*
 * Renders a chart into an in-memory PNG, or an SVG in builds with QUOR_SVG_EXPORT, then passes the
 * bytes to the atomic writer. An empty byte array is reported as a drawing failure and is never
 * written.
 */
#include "ui/chart_image.h"

#include <qcustomplot.h>

#include <QBuffer>
#ifdef QUOR_SVG_EXPORT
#include <QSvgGenerator>
#endif

#include "ui/atomic_file_qt.h"

namespace quor {
namespace {

QByteArray pngBytes(QCustomPlot& chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The pixmap is taken at the chart's current widget size.
    chart.toPixmap(chart.width(), chart.height()).save(&buffer, "PNG");
    return bytes;
}

#ifdef QUOR_SVG_EXPORT
QByteArray svgBytes(QCustomPlot& chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(chart.size());
    generator.setViewBox(QRect(QPoint(0, 0), chart.size()));
    generator.setTitle(chart.window()->windowTitle());
    QCPPainter painter;
    // If the painter cannot start on the generator, no bytes are returned, which writeChartImage
    // reports as a drawing failure.
    if (!painter.begin(&generator)) return {};
    chart.toPainter(&painter, chart.width(), chart.height());
    painter.end();
    return bytes;
}
#endif

}  // namespace

QString writeChartImage(QCustomPlot& chart, const QString& path) {
    // The suffix test ignores case, so ".SVG" also selects SVG.
    const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
#ifdef QUOR_SVG_EXPORT
    const QByteArray bytes = svg ? svgBytes(chart) : pngBytes(chart);
#else
    if (svg) return QStringLiteral("this build writes PNG images only");
    const QByteArray bytes = pngBytes(chart);
#endif
    if (bytes.isEmpty()) return QStringLiteral("image could not be drawn");
    return writeFileAtomically(path, bytes);
}

}  // namespace quor
