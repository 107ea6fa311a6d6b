#pragma once
// The tuning guide's results as people read them: the table (the columns of the pass's CSV, in
// the window's language) and the PDF report that carries it with the set-up and both charts.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "tuning/core/touch_pass.h"

class QCustomPlot;
class QTableWidget;

namespace quor {

// Header texts, one per CSV column, in the CSV's order.
QStringList resultsHeaders();
// One key's cells: the CSV row's fields, with the verdict and whether the touch bit was seen in
// words.
QStringList resultsRow(const KeyTuning& key);
// One row per key; keys outside `chosenKeys` are shown greyed (the guide leaves them alone).
void fillResultsTable(QTableWidget& table, const TouchPassResult& result, std::uint16_t chosenKeys);

struct GuideReportContent {
    QDateTime time;
    QString chipModel;
    QStringList registerLines;  // the chip's settings, one "name: value" a line
    std::optional<double> reportRate;
    QString note;  // why the rows made no pass, if they did not
    std::uint16_t chosenKeys = 0;
    const TouchPassResult* result = nullptr;
};

// The report as PDF bytes (A4): title, time, chip model, registers, report rate, the table and
// both charts as they are drawn now.
QByteArray guideReportPdf(const GuideReportContent& content, QCustomPlot& snrChart,
                          QCustomPlot& couplingMap);

// The files of a report saved as `chosen`: the PDF (".pdf" added when the name lacks it), and
// beside it the CSV and the key-value recording under the same stem.
struct GuideReportPaths {
    QString pdf;
    QString csv;
    QString recording;
};
GuideReportPaths guideReportPaths(const QString& chosen);

}  // namespace quor
