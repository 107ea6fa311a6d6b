/*
 * Runs a guided tuning pass in a tool window over three stacked pages: set-up, pass and results.
 * Start checks the link and the chosen keys and starts a GuidePass with the idle time. Each
 * key-values report is then fed to the pass, which times an idle stretch and then collects
 * presses, and live analyses refresh the key tiles and status whenever the pass asks for them.
 * Finishing, or the kit dropping out, ends the pass, analyses every collected row into results_
 * and fills the table and charts. From there suggestions can be typed into the main window's
 * threshold boxes, and a PDF, a results CSV and a recording CSV saved together.
 */
#include "tuning/tuning_guide_window.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <span>

#include "tuning/core/span_statistics.h"
#include "tuning/guide_charts.h"
#include "tuning/guide_key_tiles.h"
#include "tuning/guide_results.h"
#include "tuning/threshold_boxes.h"
#include "ui/atomic_file_qt.h"
#include "ui/button_table.h"
#include "ui/find_child.h"
#include "ui/window_teardown.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("TuningGuideWindow", text);
}

enum Page { setUpPage, passPage, resultsPage };

// A steady clock's epoch is not fixed, so only differences between arrivals carry meaning for the
// pass.
double secondsOf(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

QString keyName(int key) {
    return QString::fromStdString(channelName(key));
}

// Keeps the low byte, pads it to two hex digits and upper-cases the whole text, so 10 gives "0AH"
// and 300 gives "2CH".
QString hexByte(unsigned value) {
    return QStringLiteral("%1H").arg(value & 0xFFU, 2, 16, QLatin1Char('0')).toUpper();
}

// Explains why a detected press was left out of the counts; a counted press yields an empty
// string.
QString uncountedText(const DetectedPress& press) {
    switch (press.kind) {
        case DetectedPress::Kind::twoKeys:
            return translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "%1 与 %2 同时按下，未计入"))
                .arg(keyName(press.key), keyName(press.otherKey));
        case DetectedPress::Kind::outsideSet:
            return translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "%1 不在所选的按键中，未计入"))
                .arg(keyName(press.key));
        case DetectedPress::Kind::partial:
            return translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "%1 在开始时已被按下，未计入"))
                .arg(keyName(press.key));
        case DetectedPress::Kind::counted:
            break;
    }
    return {};
}

}  // namespace

TuningGuideWindow::TuningGuideWindow(QWidget& mainWindow, SessionState& state, Platform& platform)
    : QWidget(&mainWindow, Qt::Tool), mainWindow_(mainWindow), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("TuningGuideWindow"));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "调谐向导")));
    // A replaceable clock, read only to stamp the time into a saved report.
    now = [] { return QDateTime::currentDateTime(); };

    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("GuidePages"));
    // Pages are added in the order of the Page enum, so setUpPage, passPage and resultsPage double
    // as their stack indexes.
    for (auto build : {&TuningGuideWindow::buildSetUpPage, &TuningGuideWindow::buildPassPage,
                       &TuningGuideWindow::buildResultsPage}) {
        auto* page = new QWidget(pages_);
        (this->*build)(*page);
        pages_->addWidget(page);
    }
    layout->addWidget(pages_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("GuideStatusLabel"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    // Below "录制键值" and "触摸余量", where the hidden calibration button would sit.
    openButton_ = new QPushButton(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "调谐向导")),
                                  &mainWindow);
    openButton_->setObjectName(QStringLiteral("GuideButton"));
    openButton_->setGeometry(965, 40, 99, 18);
    connect(openButton_, &QPushButton::clicked, this, [this] { showWindow(); });

    // The main window's title follows the link: a change may be the kit going away.
    connect(&mainWindow, &QWidget::windowTitleChanged, this, [this] { kitMayBeGone(); });
    resize(900, 640);
    // The key checks start out matching the keys whose threshold boxes are enabled.
    followModelKeys();
}

TuningGuideWindow::~TuningGuideWindow() {
    endBehaviours(*this);
}

void TuningGuideWindow::buildSetUpPage(QWidget& page) {
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel(
        translated(QT_TRANSLATE_NOOP("TuningGuideWindow",
                                     "选择要调谐的按键。先保持面板空闲，然后依次触摸每个按键。")),
        &page));
    auto* keys = new QGridLayout;
    for (int k = 0; k < 16; ++k) {
        auto* check = new QCheckBox(keyName(k), &page);
        check->setObjectName(QStringLiteral("GuideKeyCheck%1").arg(k));
        keys->addWidget(check, k / 8, k % 8);
        keyChecks_[static_cast<std::size_t>(k)] = check;
    }
    layout->addLayout(keys);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // Builds a seconds spin box with one decimal and half-second steps, adds it to the form under
    // its label and returns it.
    auto spin = [&page, form](const char* name, const QString& label, double value, double low,
                              double high) {
        auto* box = new QDoubleSpinBox(&page);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(low, high);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setValue(value);
        box->setSuffix(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", " 秒")));
        form->addRow(label, box);
        return box;
    };
    // Idle defaults to 5 s within 1 to 60; the press time below defaults to 2 s within 0.5 to 10
    // and is only quoted in the pass instruction, not put into the pass settings.
    idleSeconds_ = spin("GuideIdleSeconds",
                        translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "空闲时长")), 5, 1, 60);
    pressSeconds_ =
        spin("GuidePressSeconds",
             translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "每次按下时长")), 2, 0.5, 10);
    layout->addLayout(form);
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    addNamedButton(*row, *this, QStringLiteral("GuideStartButton"),
                   translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "开始")),
                   [this] { startPass(); });
    layout->addLayout(row);
}

void TuningGuideWindow::buildPassPage(QWidget& page) {
    auto* layout = new QVBoxLayout(&page);
    instruction_ = new QLabel(&page);
    instruction_->setObjectName(QStringLiteral("GuideInstructionLabel"));
    instruction_->setWordWrap(true);
    QFont big = instruction_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    instruction_->setFont(big);
    layout->addWidget(instruction_);
    tiles_ = new GuideKeyTiles(&page);
    layout->addWidget(tiles_);
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    addNamedButton(*row, *this, QStringLiteral("GuideFinishButton"),
                   translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "完成")),
                   [this] { endPass(); });
    layout->addLayout(row);
}

void TuningGuideWindow::buildResultsPage(QWidget& page) {
    auto* layout = new QVBoxLayout(&page);
    auto* split = new QSplitter(Qt::Vertical, &page);
    table_ = makeButtonTable(*split, QStringLiteral("GuideResultsTable"), resultsHeaders());
    split->addWidget(table_);
    auto* charts = new QWidget(split);
    auto* chartRow = new QHBoxLayout(charts);
    chartRow->setContentsMargins(0, 0, 0, 0);
    snrChart_ = makeSnrChart(charts);
    couplingMap_ = makeCouplingMap(charts);
    chartRow->addWidget(snrChart_);
    chartRow->addWidget(couplingMap_);
    split->addWidget(charts);
    layout->addWidget(split);

    auto* row = new QHBoxLayout;
    addNamedButton(*row, *this, QStringLiteral("GuideRestartButton"),
                   translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "重新调谐")), [this] {
                       // Returning to set-up also resyncs the checks, in case the model changed
                       // while results were shown.
                       pages_->setCurrentIndex(setUpPage);
                       followModelKeys();
                   });
    row->addStretch();
    applyButton_ = addNamedButton(*row, *this, QStringLiteral("GuideApplyButton"),
                                  translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "应用")),
                                  [this] { applySuggestions(); });
    applyButton_->setToolTip(translated(QT_TRANSLATE_NOOP(
        "TuningGuideWindow", "把所选按键的建议阀值写入阀值框，如同手动输入并按回车")));
    addNamedButton(*row, *this, QStringLiteral("GuideSaveButton"),
                   translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "保存报告")),
                   [this] { saveReportFromDialog(); });
    layout->addLayout(row);
}

void TuningGuideWindow::showWindow() {
    // Checks are resynced only on the set-up page, so a running pass or shown results keep the
    // keys they were started with.
    if (pages_->currentIndex() == setUpPage) followModelKeys();
    show();
    raise();
}

// Hides checks beyond the model's key count; the checks are reset only when the set of enabled
// boxes differs from the last one seen, so a hand-made choice survives reopening the window while
// the model stays the same.
void TuningGuideWindow::followModelKeys() {
    const int keyCount = state_.keyCount;
    for (int k = 0; k < 16; ++k) keyChecks_[static_cast<std::size_t>(k)]->setVisible(k < keyCount);
    const std::uint16_t enabled = keysWithEnabledBoxes(mainWindow_, keyCount);
    if (modelKeys_ == enabled) return;
    modelKeys_ = enabled;
    setChosenKeys(enabled);
}

std::uint16_t TuningGuideWindow::chosenKeys() const {
    std::uint16_t keys = 0;
    // Checks at or above the key count are hidden and never read, even if they are still checked.
    for (int k = 0; k < std::min<int>(state_.keyCount, 16); ++k)
        if (keyChecks_[static_cast<std::size_t>(k)]->isChecked())
            keys = static_cast<std::uint16_t>(keys | (1U << k));
    return keys;
}

void TuningGuideWindow::setChosenKeys(std::uint16_t keys) {
    for (int k = 0; k < 16; ++k)
        keyChecks_[static_cast<std::size_t>(k)]->setChecked((keys >> k) & 1U);
}

bool TuningGuideWindow::startPass() {
    // A pass needs the kit linked, which noHandle says it is not.
    if (state_.readHandle == noHandle) {
        platform_.boxes->show(
            BoxIcon::warning,
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "未连接套件，无法开始调谐")));
        return false;
    }
    const std::uint16_t keys = chosenKeys();
    if (keys == 0) {
        platform_.boxes->show(BoxIcon::warning, translated(QT_TRANSLATE_NOOP(
                                                    "TuningGuideWindow", "请至少选择一个按键")));
        return false;
    }
    GuidePass::Settings settings;
    settings.keyCount = state_.keyCount;
    settings.keySet = keys;
    settings.idleSeconds = idleSeconds_->value();
    // Starting clears the earlier live and final results and the tiles, so no page mixes two
    // passes.
    pass_.start(settings);
    live_.reset();
    results_.reset();
    tiles_->reset(keys);
    setStatus(QString());
    showInstruction();
    pages_->setCurrentIndex(passPage);
    return true;
}

void TuningGuideWindow::onKeyValuesReport(std::uint16_t touchMask,
                                          std::chrono::steady_clock::time_point arrival) {
    // Reports that arrive outside a running pass are ignored.
    if (!pass_.running()) return;
    const GuidePass::Step step =
        pass_.add(secondsOf(arrival), std::span<const std::uint32_t>(state_.keyValue), touchMask);
    // The end of idle switches to the pressing instruction; an analysis the pass asks for
    // refreshes tiles and status; otherwise, while still idle, only the countdown text is
    // refreshed.
    if (step.idleEnded) {
        showInstruction();
        showProgress();
    } else if (step.analysisDue) {
        analyseLive();
    } else if (pass_.phase() == GuidePass::Phase::idle) {
        showInstruction();
    }
}

void TuningGuideWindow::analyseLive() {
    // Live analysis covers every row collected so far with the pass's live options, and the pass
    // is then told it was done.
    live_ = analyzeTouchPass(pass_.rows(), pass_.liveOptions());
    pass_.analysed();
    showProgress();
}

void TuningGuideWindow::showInstruction() {
    QString text;
    if (pass_.phase() == GuidePass::Phase::idle) {
        // Without a count of seconds left, the text says it is waiting for key-value reports.
        const std::optional<int> left = pass_.idleSecondsLeft();
        text =
            left
                ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "请勿触摸面板 (%1 秒)"))
                      .arg(*left)
                : translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "请勿触摸面板 (等待键值报告)"));
    } else {
        text = translated(QT_TRANSLATE_NOOP("TuningGuideWindow",
                                            "依次触摸每个按键，每个按住约 %1 秒；完成后按“完成”"))
                   .arg(pressSeconds_->value());
        // Keys whose noise is too high to reach the default minimum signal-to-noise ratio are
        // named under the instruction.
        if (const std::uint16_t noisy = pass_.noisyKeys(); noisy != 0) {
            QStringList names;
            for (int k = 0; k < 16; ++k)
                if ((noisy >> k) & 1U) names << keyName(k);
            text += QLatin1Char('\n') +
                    translated(QT_TRANSLATE_NOOP("TuningGuideWindow",
                                                 "噪声过大，无法达到 %1:1 信噪比: %2"))
                        .arg(defaultMinSnr)
                        .arg(names.join(QStringLiteral(", ")));
        }
    }
    // Setting only on change spares a redraw for each report when the text is the same.
    if (instruction_->text() != text) instruction_->setText(text);
}

void TuningGuideWindow::showProgress() {
    const std::uint16_t keys = pass_.settings().keySet;
    // Before the first live analysis the progress is empty, so every chosen key shows as waiting.
    const PassProgress progress =
        live_ ? passProgress(*live_, pass_.settings().keyCount) : PassProgress{};
    int caught = 0;
    int chosen = 0;
    std::size_t latestCounted = 0;
    for (int k = 0; k < pass_.settings().keyCount; ++k) {
        if (((keys >> k) & 1U) == 0) continue;
        ++chosen;
        const bool noisy = ((pass_.noisyKeys() >> k) & 1U) != 0;
        const KeyProgress none;
        const KeyProgress& p =
            static_cast<std::size_t>(k) < progress.keys.size() ? progress.keys[k] : none;
        if (p.counted > 0) {
            ++caught;
            // Adding one lets zero mean no counted press. For example, a counted press starting at
            // row 40 gives 41, so an uncounted press starting at row 50 (51 > 41) is reported, but
            // one starting at row 30 is not.
            latestCounted = std::max(latestCounted, p.latest->firstRow + 1);
            tiles_->setTile(k, GuideKeyTiles::State::caught,
                            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "%1 次 · 值 %2"))
                                .arg(p.counted)
                                .arg(pressLevel(pass_.rows(), *p.latest), 0, 'f', 0),
                            noisy);
        } else if (p.rejected) {
            tiles_->setTile(k, GuideKeyTiles::State::rejected,
                            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "未计入")), noisy);
        } else {
            tiles_->setTile(k, GuideKeyTiles::State::waiting, QString(), noisy);
        }
    }
    // The latest press that was not counted is news until a counted press follows it.
    if (!progress.uncounted.empty() && progress.uncounted.back().firstRow + 1 > latestCounted) {
        setStatus(uncountedText(progress.uncounted.back()));
    } else if (chosen > 0 && caught == chosen) {
        setStatus(translated(QT_TRANSLATE_NOOP(
            "TuningGuideWindow", "所有按键都已捕获；可以重按某个按键替换，或按“完成”")));
    } else {
        setStatus(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "已捕获 %1 / %2 个按键"))
                      .arg(caught)
                      .arg(chosen));
    }
}

void TuningGuideWindow::endPass() {
    if (!pass_.running()) return;
    // Rows are analysed live only once presses have begun; ending during idle skips that step.
    const bool pressesStarted = pass_.phase() == GuidePass::Phase::presses;
    if (pressesStarted) analyseLive();
    pass_.end();
    // The final analysis uses the default options over all rows and does not reuse the live
    // result.
    results_ = analyzeTouchPass(pass_.rows());
    showResults();
}

void TuningGuideWindow::showResults() {
    const TouchPassResult& result = *results_;
    fillResultsTable(*table_, result, pass_.settings().keySet);
    showSnr(*snrChart_, result);
    showCoupling(*couplingMap_, result);
    bool anySuggestion = false;
    // Apply is enabled only if some key in the chosen set has a suggestion.
    for (const KeyTuning& key : result.keys)
        if (key.suggestedThreshold && ((pass_.settings().keySet >> key.key) & 1U) != 0)
            anySuggestion = true;
    applyButton_->setEnabled(anySuggestion);
    const auto rows = static_cast<qulonglong>(pass_.rows().size());
    // A non-empty error still leaves the results shown, but the status says the reports do not
    // make a complete tuning and gives the reason.
    setStatus(
        result.error.empty()
            ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "结果来自 %1 个键值报告")).arg(rows)
            : translated(
                  QT_TRANSLATE_NOOP("TuningGuideWindow", "%1 个键值报告不构成完整的调谐: %2"))
                  .arg(rows)
                  .arg(QString::fromStdString(result.error)));
    pages_->setCurrentIndex(resultsPage);
}

int TuningGuideWindow::applySuggestions() {
    if (!results_) return 0;
    int applied = 0;
    for (const KeyTuning& key : results_->keys) {
        // Uses the same filter as the Apply button; only keys whose threshold typeThreshold
        // accepts are counted.
        if (!key.suggestedThreshold || ((pass_.settings().keySet >> key.key) & 1U) == 0) continue;
        if (typeThreshold(mainWindow_, key.key, *key.suggestedThreshold)) ++applied;
    }
    setStatus(
        translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "已应用 %1 个建议阀值")).arg(applied));
    return applied;
}

void TuningGuideWindow::saveReportFromDialog() {
    if (!results_) return;
    // The first save offers a default name; later saves start from the last name chosen.
    if (dialogFileName_.isEmpty()) dialogFileName_ = QStringLiteral("TuningReport.pdf");
    if (!platform_.dialogs->runSave(dialogFileName_, QStringLiteral("*.pdf||*.*"))) return;
    saveReport(dialogFileName_);
}

bool TuningGuideWindow::saveReport(const QString& chosenPath) {
    if (!results_) return false;
    // One chosen path yields three output paths; each file is written on its own, and a failure is
    // collected rather than stopping the rest.
    const GuideReportPaths paths = guideReportPaths(chosenPath);
    QStringList failures;
    auto write = [&failures](const QString& path, const QByteArray& bytes) {
        // Empty bytes count as a failure to generate the file and nothing is written for it.
        const QString error = bytes.isEmpty()
                                  ? translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "无法生成"))
                                  : writeFileAtomically(path, bytes);
        if (!error.isEmpty()) failures << path + QStringLiteral(": ") + error;
    };
    write(paths.recording, QByteArray::fromStdString(touchPassRecordingCsv(pass_.rows())));
    write(paths.csv, QByteArray::fromStdString(touchPassCsv(*results_)));

    GuideReportContent content;
    content.time = now();
    const auto* model = requireChild<QComboBox>(mainWindow_, QStringLiteral("ComboBox1"));
    // With no model selected, the combo's placeholder text is reported.
    content.chipModel = model->currentIndex() < 0 ? model->placeholderText() : model->currentText();
    content.registerLines = registerLines();
    content.reportRate = rowRate(pass_.rows());
    if (!results_->error.empty()) content.note = QString::fromStdString(results_->error);
    content.chosenKeys = pass_.settings().keySet;
    // Points at results_, which outlives this call, so the PDF is built from the same result as
    // the CSV.
    content.result = &*results_;
    write(paths.pdf, guideReportPdf(content, *snrChart_, *couplingMap_));

    if (!failures.isEmpty()) {
        const QString text =
            translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "报告未能全部保存:\n%1"))
                .arg(failures.join(QLatin1Char('\n')));
        setStatus(text);
        // Any failure is shown both in the status line and in an error box, and the save reports
        // false.
        platform_.boxes->show(BoxIcon::error, text);
        return false;
    }
    setStatus(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "报告已保存: %1, %2, %3"))
                  .arg(paths.pdf, paths.csv, paths.recording));
    return true;
}

QStringList TuningGuideWindow::registerLines() const {
    const SessionState& s = state_;
    const auto* supply = requireChild<QComboBox>(mainWindow_, QStringLiteral("ComboBox2"));
    QStringList thresholds;
    for (int k = 0; k < s.keyCount; ++k)
        thresholds << keyName(k) + QLatin1Char('=') + hexByte(s.keyThreshold(k));
    QStringList image;
    // Takes every register-image byte from index 16 on, one hex byte each, separated by spaces.
    for (std::size_t i = 16; i < s.registerImage.size(); ++i) image << hexByte(s.registerImage[i]);
    auto line = [](const char* name, const QString& value) {
        return translated(name) + QStringLiteral(": ") + value;
    };
    return {
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "工作电压"), supply->currentText()),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "器件地址"), hexByte(s.busAddress)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "全局灵敏度"), QString::number(s.sensitivity)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "工作模式寄存器 (MCON)"), hexByte(s.mconReg)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "按键禁用 (低/高)"),
             hexByte(s.keyDisableLow) + QLatin1Char('/') + hexByte(s.keyDisableHigh)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "GPIO 方向 (低/高)"),
             hexByte(s.gpioDirLow) + QLatin1Char('/') + hexByte(s.gpioDirHigh)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "GPIO 输出 (低/高)"),
             hexByte(s.gpioOutLow) + QLatin1Char('/') + hexByte(s.gpioOutHigh)),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "按键阀值"), thresholds.join(QLatin1Char(' '))),
        line(QT_TRANSLATE_NOOP("TuningGuideWindow", "配置寄存器映像 16..29"),
             image.join(QLatin1Char(' ')))};
}

void TuningGuideWindow::kitMayBeGone() {
    // Acts only while a pass runs and the read handle is gone; a title change with the link still
    // up does nothing. The rows collected so far are kept, analysed by endPass and can still be
    // saved.
    if (!pass_.running() || state_.readHandle != noHandle) return;
    endPass();
    platform_.boxes->show(
        BoxIcon::warning,
        translated(QT_TRANSLATE_NOOP("TuningGuideWindow",
                                     "套件已断开，调谐已停止。\n已采集的 %1 个键值报告保留，"
                                     "结果由它们计算，也可以保存。"))
            .arg(static_cast<qulonglong>(pass_.rows().size())));
}

void TuningGuideWindow::setStatus(const QString& text) {
    // Setting only on change avoids a redraw each time the same status is repeated.
    if (status_->text() != text) status_->setText(text);
}

}  // namespace quor
