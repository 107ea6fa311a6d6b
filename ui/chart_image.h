#pragma once
// Writes a chart as it is drawn now to an image file: SVG when the name ends in ".svg", PNG
// otherwise (a build without SVG support refuses ".svg"). The file appears whole or not at all.
#include <QString>

class QCustomPlot;

namespace quor {

// "" on success, otherwise the reason the file could not be written.
QString writeChartImage(QCustomPlot& chart, const QString& path);

}  // namespace quor
