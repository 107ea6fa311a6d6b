/*
 * Turns a touch pass's per-key results into table rows and a PDF report. resultsRow starts from
 * the pass's CSV row and replaces two fields with words. fillResultsTable and the PDF both build
 * on it, greying keys outside the chosen set and colouring the verdict of chosen ones.
 * guideReportPdf draws into an in-memory buffer through ReportPainter, which keeps a running
 * vertical position and starts a new page when the next block does not fit; the charts are
 * captured as they are currently drawn. guideReportPaths derives the PDF, CSV and recording names
 * from one chosen name.
 */
#include "tuning/guide_results.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTableWidget>
#include <algorithm>

#include "ui/button_table.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("TuningGuideWindow", text);
}

// Indices into resultsRow's cells, which follow the CSV's column order, so they must stay in step
// with resultsHeaders.
enum Column { verdictColumn = 5, touchSeenColumn = 7 };

const QColor passGreen(0, 160, 0);
const QColor failRed(200, 0, 0);
const QColor otherKeyGrey(140, 140, 140);

// A key with no signal was never pressed and keeps black; otherwise green for a pass, red for a
// fail.
QColor verdictColour(const KeyTuning& key) {
    if (!key.signal) return QColor(Qt::black);
    return key.pass ? passGreen : failRed;
}

// The range check keeps the shift inside the 16-bit mask; any key outside 0..15 counts as not
// chosen.
bool chosen(std::uint16_t keys, int key) {
    return key >= 0 && key < 16 && ((keys >> key) & 1U) != 0;
}

// Draws the report top to bottom, starting a new page when the next block does not fit.
class ReportPainter {
  public:
    // page_ keeps only the size of the printable area in device pixels at the writer's resolution,
    // placed at 0,0, and all drawing positions use it.
    explicit ReportPainter(QPdfWriter& writer) : writer_(writer), painter_(&writer) {
        page_ =
            QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
    }
    // If the painter could not begin on the writer, guideReportPdf gives up and returns no bytes.
    bool active() const { return painter_.isActive(); }

    void text(const QString& line, double points, bool bold = false) {
        const QFont f = font(points, bold);
        painter_.setFont(f);
        const QFontMetrics metrics(f, &writer_);
        // The text is measured wrapped at the page width, so its height decides whether it needs a
        // new page before it is drawn.
        const QRect box = metrics.boundingRect(QRect(0, 0, page_.width(), page_.height()),
                                               Qt::TextWordWrap, line);
        room(box.height());
        painter_.setPen(Qt::black);
        painter_.drawText(QRect(0, y_, page_.width(), box.height()), Qt::TextWordWrap, line);
        // A quarter of a line height is left as a gap below each paragraph.
        y_ += box.height() + metrics.height() / 4;
    }

    void table(const QStringList& headers, const std::vector<QStringList>& rows,
               const std::vector<QColor>& colours) {
        const QFont f = font(7);
        const QFontMetrics metrics(f, &writer_);
        const int rowHeight = metrics.height() * 3 / 2;
        const int columns = static_cast<int>(headers.size());
        // Column widths follow their longest text, scaled to the page.
        std::vector<int> widths(static_cast<std::size_t>(columns), 0);
        // Each column is as wide as its widest text plus two average character widths of padding;
        // cells beyond the header count are not measured.
        auto widen = [&](const QStringList& cells) {
            for (int c = 0; c < columns && c < cells.size(); ++c)
                widths[static_cast<std::size_t>(c)] =
                    std::max(widths[static_cast<std::size_t>(c)],
                             metrics.horizontalAdvance(cells[c]) + metrics.averageCharWidth() * 2);
        };
        widen(headers);
        for (const QStringList& row : rows) widen(row);
        int total = 0;
        for (int w : widths) total += w;
        // All columns are scaled by one factor so that together they fill the page width: widths
        // summing to 1700 on a 2125-pixel page scale by 1.25.
        const double scale = total > 0 ? static_cast<double>(page_.width()) / total : 1.0;
        auto drawRow = [&](const QStringList& cells, const QColor& colour, bool head) {
            // Room is checked per row, so a long table breaks between rows, and the header is not
            // repeated on the next page.
            room(rowHeight);
            QFont rowFont = f;
            rowFont.setBold(head);
            painter_.setFont(rowFont);
            double x = 0;
            for (int c = 0; c < columns; ++c) {
                const double w = widths[static_cast<std::size_t>(c)] * scale;
                const QRectF cell(x, y_, w, rowHeight);
                // Each cell gets a grey hairline border (pen width 0) before the pen switches to
                // the row's text colour.
                painter_.setPen(QPen(QColor(160, 160, 160), 0));
                painter_.drawRect(cell);
                painter_.setPen(colour);
                painter_.drawText(cell.adjusted(metrics.averageCharWidth() / 2.0, 0, 0, 0),
                                  Qt::AlignVCenter | Qt::AlignLeft,
                                  c < cells.size() ? cells[c] : QString());
                x += w;
            }
            y_ += rowHeight;
        };
        drawRow(headers, Qt::black, true);
        // colours must hold one entry per row; the only caller pushes one for each key it pushes a
        // row for.
        for (std::size_t r = 0; r < rows.size(); ++r) drawRow(rows[r], colours[r], false);
        // An empty row's height is left below the table.
        y_ += rowHeight;
    }

    // A chart `heightPx` high and `aspect` times as wide (at most the page's width), centred.
    void chart(QCustomPlot& plot, int heightPx, double aspect) {
        room(heightPx);
        // The width is capped at the page width. With heightPx 800 and aspect 3.0 on a 2125-pixel
        // page, the width becomes 2125 and the chart is rendered at 956×360, three times denser,
        // then scaled into the 2125×800 box.
        const int widthPx = std::min(page_.width(), static_cast<int>(heightPx * aspect));
        // Drawn at screen size and scaled, so its texts keep their proportions on paper.
        const int screenHeight = 360;
        const int screenWidth = screenHeight * widthPx / heightPx;
        const QPixmap image = plot.toPixmap(screenWidth, screenHeight, 3.0);
        painter_.drawPixmap(QRect((page_.width() - widthPx) / 2, y_, widthPx, heightPx), image);
        // Each chart is followed by a gap of one sixtieth of the page height.
        y_ += heightPx + page_.height() / 60;
    }

    int pageHeight() const { return page_.height(); }

  private:
    QFont font(double points, bool bold = false) const {
        QFont f(QStringLiteral("Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    void room(int height) {
        // A new page is only started once something is already on the current one, so a block
        // taller than a page is drawn at the top instead of producing empty pages.
        if (y_ > 0 && y_ + height > page_.height()) {
            writer_.newPage();
            y_ = 0;
        }
    }

    QPdfWriter& writer_;
    QPainter painter_;
    QRect page_;
    int y_ = 0;
};

}  // namespace

// The order must match the fields of touchPassCsvRow, because resultsRow and the column indices
// rely on it.
QStringList resultsHeaders() {
    return {translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "按键")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "基线")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "噪声峰峰值")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "信号")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "信噪比")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "结论")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "按下次数")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "触摸位")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "误触次数")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "最大耦合")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "耦合来源")),
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "建议阀值"))};
}

QStringList resultsRow(const KeyTuning& key) {
    // The cells are the CSV row split at commas, so they keep the CSV's order.
    QStringList cells = QString::fromStdString(touchPassCsvRow(key)).split(QLatin1Char(','));
    // The size checks keep a short row from being indexed past its end.
    if (cells.size() > verdictColumn)
        cells[verdictColumn] =
            !key.signal ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "未按下"))
            : key.pass  ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "通过"))
                        : translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "未通过"));
    if (cells.size() > touchSeenColumn)
        cells[touchSeenColumn] = key.touchSeen
                                     ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "已见"))
                                     : translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "未见"));
    return cells;
}

void fillResultsTable(QTableWidget& table, const TouchPassResult& result,
                      std::uint16_t chosenKeys) {
    // One row per key in the result; the column count is whatever the table already has, and
    // missing cells are filled empty.
    table.setRowCount(static_cast<int>(result.keys.size()));
    for (std::size_t r = 0; r < result.keys.size(); ++r) {
        const KeyTuning& key = result.keys[r];
        const QStringList cells = resultsRow(key);
        // A key outside the chosen set is grey in every column, while a chosen key only has its
        // verdict coloured.
        const bool ours = chosen(chosenKeys, key.key);
        for (int c = 0; c < table.columnCount(); ++c) {
            QTableWidgetItem* item = readOnlyCell(c < cells.size() ? cells[c] : QString());
            if (!ours)
                item->setForeground(otherKeyGrey);
            else if (c == verdictColumn)
                item->setForeground(verdictColour(key));
            table.setItem(static_cast<int>(r), c, item);
        }
    }
}

QByteArray guideReportPdf(const GuideReportContent& content, QCustomPlot& snrChart,
                          QCustomPlot& couplingMap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in an inner block so that both end, finishing the PDF in the
        // buffer, before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // At 300 dpi, the layout's pixel measures (row heights, chart sizes) are print-resolution
        // pixels.
        writer.setResolution(300);
        writer.setTitle(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "调谐报告")));
        writer.setCreator(QStringLiteral("Quor Touch Tool V2.0"));
        ReportPainter page(writer);
        if (!page.active()) return {};
        page.text(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "调谐报告")), 16, true);
        page.text(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "时间: %1"))
                      .arg(content.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                  9);
        page.text(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "芯片型号: %1"))
                      .arg(content.chipModel),
                  9);
        // The report rate is given to one decimal place, or as a dash when there is none.
        page.text(content.reportRate
                      ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "报告速率: %1 个/秒"))
                            .arg(*content.reportRate, 0, 'f', 1)
                      : translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "报告速率: -")),
                  9);
        page.text(content.registerLines.join(QLatin1Char('\n')), 8);
        if (!content.note.isEmpty()) page.text(content.note, 9, true);
        // Without a result, the table is left out, but both charts are still drawn.
        if (content.result != nullptr) {
            std::vector<QStringList> rows;
            std::vector<QColor> colours;
            for (const KeyTuning& key : content.result->keys) {
                rows.push_back(resultsRow(key));
                colours.push_back(chosen(content.chosenKeys, key.key) ? verdictColour(key)
                                                                      : otherKeyGrey);
            }
            page.table(resultsHeaders(), rows, colours);
        }
        // Each chart is a quarter of the page height: the SNR chart three times as wide, and the
        // coupling map 1.3 times as wide.
        const int chartHeight = page.pageHeight() / 4;
        page.chart(snrChart, chartHeight, 3.0);
        page.chart(couplingMap, chartHeight, 1.3);  // a square of cells and its scale
    }
    return bytes;
}

GuideReportPaths guideReportPaths(const QString& chosen) {
    // The suffix is matched case-insensitively. "run.PDF" gives "run.PDF", "run.csv" and
    // "run-recording.csv"; "run" gives "run.pdf"; "run.txt" gives "run.txt.pdf" and "run.txt.csv".
    const bool isPdf =
        QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    const QString stem = isPdf ? chosen.chopped(4) : chosen;
    return {isPdf ? chosen : chosen + QStringLiteral(".pdf"), stem + QStringLiteral(".csv"),
            stem + QStringLiteral("-recording.csv")};
}

}  // namespace quor
