/*
 * The check subcommand turns its options into a CheckRequest, then runs a headless Application on
 * the real or virtual kit. It imports a project file the way a user would, confirms it by a
 * readback, records idle key values for a set time and, on K chips, reads the pad capacitances.
 * From these it either learns limits into a file or checks them against a limits file, with
 * optional CSV and JUnit reports. BoardSession hooks the dispatch's callbacks to count decoded
 * reports by type and to total key values per key. Its until() pumps events, and each decoded
 * report resets the patience deadline.
 */
#include "app/check_command.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "app/application.h"
#include "app/kit_backend.h"
#include "app/report_dispatch.h"
#include "base/atomic_file.h"
#include "base/regular_file_reader.h"
#include "check/core/board_check.h"
#include "check/core/board_limits.h"
#include "kit/core/decoder.h"
#include "kit/core/frames.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/core/import_check.h"
#include "registers/file_actions.h"
#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

using Clock = std::chrono::steady_clock;

// Newlines become spaces so that each error stays on one line after the "check: " prefix. The code
// is returned, so that callers can write `return fail(...)`.
int fail(SubcommandStreams& io, int code, const QString& message) {
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    io.err << commandLineError(QStringLiteral("check: ") + line) << Qt::endl;
    return code;
}

// On Windows the path goes through wide characters; elsewhere it uses Qt's local file-name
// encoding, so that non-ASCII names reach the filesystem unchanged.
std::filesystem::path localPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Rejects text that is not a number, infinities, NaN and anything above `high`. `lowIncluded`
// chooses between a closed and an open lower bound: with low 0, "0" fails for --seconds (open) but
// passes for --tolerance (closed). `value` is written only on success.
bool parseNumber(const QString& text, double low, double high, bool lowIncluded, double& value) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number > high) return false;
    if (lowIncluded ? number < low : number <= low) return false;
    value = number;
    return true;
}

// Upper bound of --seconds; 3600 is accepted and 3600.5 is refused.
constexpr double maxSeconds = 3600.0;
constexpr double maxTolerancePercent = 100.0;
// A limits file larger than this is refused before it is parsed.
constexpr std::size_t maxLimitsFileBytes = 1024 * 1024;

}  // namespace

// Returns exitOk, or exitUsage after exactly one error line. Fields of `request` set before a
// failing rule stay set, so callers must use the request only when exitOk comes back.
int parseCheckRequest(const QStringList& arguments, CheckRequest& request, SubcommandStreams& io) {
    bool virtualKitGiven = false;
    std::optional<QString> model;
    const QStringList words = takeVirtualKitModel(arguments, virtualKitGiven, model);

    // Single-dash words such as -project read as long options rather than as bundles of letters.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption project(QStringLiteral("project"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption limits(QStringLiteral("limits"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption learn(QStringLiteral("learn"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QString(), QStringLiteral("N"));
    const QCommandLineOption tolerance(QStringLiteral("tolerance"), QString(),
                                       QStringLiteral("PCT"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption junit(QStringLiteral("junit"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption serial(QStringLiteral("serial"), QString(), QStringLiteral("SN"));
    // Declared so that the parser accepts the flag; whether it was given comes from
    // takeVirtualKitModel's out-parameter, not from the parser.
    const QCommandLineOption virtualKit(QStringLiteral("virtual-kit"), QString());
    const QCommandLineOption rate(QStringLiteral("rate"), QString(), QStringLiteral("N"));
    const QCommandLineOption board(QStringLiteral("virtual-board"), QString(),
                                   QStringLiteral("FILE"));
    parser.addOptions(
        {project, limits, learn, seconds, tolerance, csv, junit, serial, virtualKit, rate, board});
    // QCommandLineParser takes the first element as the program name, hence the leading "check".
    // An unknown option is named by its first occurrence with "--" in front; any other parse
    // error, such as a missing value, uses the parser's own text.
    if (!parser.parse(QStringList{QStringLiteral("check")} + words)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(io, exitUsage,
                        commandLineText(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1"))
                            .arg(QStringLiteral("--") + unknown.first()));
        return fail(io, exitUsage, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(io, exitUsage,
                    commandLineText(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1"))
                        .arg(parser.positionalArguments().first()));
    // An option that is absent and an option given with an empty value both read as an empty
    // string. The checks below rely on this: an empty --project or --limits counts as not given.
    auto fileOf = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? parser.value(option) : QString();
    };
    request.project = fileOf(project);
    request.limits = fileOf(limits);
    request.learn = fileOf(learn);
    request.csv = fileOf(csv);
    request.junit = fileOf(junit);
    if (request.project.isEmpty())
        return fail(
            io, exitUsage,
            commandLineText(QT_TRANSLATE_NOOP("CommandLine", "需要 --project 指定项目文件")));
    // Exactly one mode: equal emptiness means that both were given or that neither was.
    if (request.limits.isEmpty() == request.learn.isEmpty())
        return fail(io, exitUsage,
                    commandLineText(QT_TRANSLATE_NOOP(
                        "CommandLine", "需要 --limits 或 --learn 之一（不能两者都给）")));
    if (!request.learn.isEmpty() && (parser.isSet(csv) || parser.isSet(junit)))
        return fail(io, exitUsage,
                    commandLineText(
                        QT_TRANSLATE_NOOP("CommandLine", "--csv 和 --junit 只用于 --limits 检查")));
    if (!request.limits.isEmpty() && parser.isSet(tolerance))
        return fail(
            io, exitUsage,
            commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--tolerance 只用于 --learn")));
    // Needed because fileOf hides an empty file name; `isSet` tells "--csv ''" apart from no --csv
    // at all.
    if ((parser.isSet(csv) && request.csv.isEmpty()) ||
        (parser.isSet(junit) && request.junit.isEmpty()))
        return fail(
            io, exitUsage,
            commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--csv 和 --junit 需要文件名")));
    // A number option outside its range: the message names the value and the bound.
    auto outOfRange = [&](const QCommandLineOption& option, const char* message, double bound) {
        return fail(io, exitUsage, commandLineText(message).arg(parser.value(option)).arg(bound));
    };
    // --seconds must lie in (0, 3600]. When it is not set, request.seconds keeps the value
    // CheckRequest starts with.
    if (parser.isSet(seconds) &&
        !parseNumber(parser.value(seconds), 0.0, maxSeconds, false, request.seconds))
        return outOfRange(seconds,
                          QT_TRANSLATE_NOOP("CommandLine",
                                            "--seconds 的值 \"%1\" 无效：应为大于 0、不超过 "
                                            "%2 的秒数"),
                          maxSeconds);
    // --tolerance accepts 0 through 100 inclusive, as a percentage.
    if (parser.isSet(tolerance) && !parseNumber(parser.value(tolerance), 0.0, maxTolerancePercent,
                                                true, request.tolerancePercent))
        return outOfRange(tolerance,
                          QT_TRANSLATE_NOOP("CommandLine",
                                            "--tolerance 的值 \"%1\" 无效：应为 0 到 %2 "
                                            "的百分数"),
                          maxTolerancePercent);

    RunOptions& kit = request.kit;
    kit.virtualKit = virtualKitGiven;
    // A chip code of 0 means that chipCodeForModel does not know the model.
    if (model) {
        kit.chipCode = chipCodeForModel(*model);
        if (kit.chipCode == 0) return fail(io, exitUsage, unknownModelMessage(*model));
    }
    // A malformed rate is reported before the virtual-kit rule, so "--rate x" without
    // --virtual-kit names the bad value first.
    if (parser.isSet(rate) && !parseRate(parser.value(rate), kit.reportsPerSecond))
        return fail(
            io, exitUsage,
            commandLineText(
                QT_TRANSLATE_NOOP("CommandLine",
                                  "--rate 的值 \"%1\" 无效：应为大于 0、不超过 %2 的每秒报告数"))
                .arg(parser.value(rate))
                .arg(maxReportsPerSecond));
    if (parser.isSet(rate) && !virtualKitGiven)
        return fail(
            io, exitUsage,
            commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--rate 只用于 --virtual-kit")));
    // boardPath is stored before the checks; this does not matter on failure, because the request
    // is then not used.
    if (parser.isSet(board)) {
        kit.boardPath = parser.value(board);
        if (!virtualKitGiven)
            return fail(io, exitUsage,
                        commandLineText(QT_TRANSLATE_NOOP(
                            "CommandLine", "--virtual-board 只能与 --virtual-kit 一起使用")));
        if (kit.boardPath.isEmpty())
            return fail(
                io, exitUsage,
                commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--virtual-board 需要一个文件")));
    }
    if (parser.isSet(serial)) {
        kit.serial = parser.value(serial);
        if (kit.serial.isEmpty())
            return fail(
                io, exitUsage,
                commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--serial 需要一个序列号")));
    }
    return exitOk;
}

// The virtual board file is loaded before any GUI object exists, so an unusable board file costs
// only an error line and exit 2. Any std::exception thrown from the check becomes exitFailure with
// its message.
int runCheckCommand(const QStringList& arguments, SubcommandStreams& io) {
    CheckRequest request;
    if (const int code = parseCheckRequest(arguments, request, io); code != exitOk) return code;
    // A board file that cannot be used is a bad command line, as for the windowed run.
    const std::optional<virtualkit::BoardDescription> board = loadVirtualBoard(request.kit, io.err);
    if (!board) return exitUsage;
    HeadlessGuiApplication gui;
    KitBackend backend = makeKitBackend(request.kit, *board);
    if (backend.virtualKit != nullptr) {
        // Nobody is at the panel of a board under test.
        backend.virtualKit->setFingerEnabled(false);
    }
    CheckKit kit;
    kit.kit.hid = backend.hid.get();
    kit.kit.deviceChanges = backend.deviceChanges.get();
    kit.kit.serial = request.kit.serial.toStdString();
    try {
        return runBoardCheck(request, kit, io);
    } catch (const std::exception& error) {
        return fail(io, exitFailure, QString::fromUtf8(error.what()));
    }
}

namespace {

// Keys each model scans, by the selector's name.
int modelKeyCount(const QString& model) {
    // An unknown model maps to 0 keys, which makes enabledKeys empty and leaves nothing to record.
    static const std::map<QString, int> counts{
        {QStringLiteral("QuorK3A"), 8}, {QStringLiteral("QuorK3B"), 16},
        {QStringLiteral("QuorR5A"), 8}, {QStringLiteral("QuorR5B"), 12},
        {QStringLiteral("QuorK4A"), 8}, {QStringLiteral("QuorK4B"), 16},
        {QStringLiteral("QuorK2A"), 5}};
    const auto found = counts.find(model);
    return found == counts.end() ? 0 : found->second;
}

// Keys the configuration in the session scans: below the model's count and, on K chips, not
// switched off in the key-disable registers.
std::vector<int> enabledKeys(const SessionState& s, const QString& model) {
    std::vector<int> keys;
    // Two key-disable registers form a 16-bit mask. For example, low 0x05 and high 0x01 give
    // 0x0105, so keys 0, 2 and 8 are skipped. Non-K chips use no mask.
    const unsigned disabled = isKChip(s.chipCode)
                                  ? (s.registerImage[slot::keyDisableLow] |
                                     (unsigned{s.registerImage[slot::keyDisableHigh]} << 8))
                                  : 0u;
    for (int k = 0; k < modelKeyCount(model); ++k)
        if (((disabled >> k) & 1u) == 0) keys.push_back(k);
    return keys;
}

// Running totals for one key over the recording: sample count, sum for the mean, minimum, maximum,
// and the rows whose touch bit was set.
struct KeyRecord {
    std::size_t rows = 0;
    double sum = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::size_t touchRows = 0;
};

// What the check needs of the running program: the answers it waits for and the key values of
// the recording.
class BoardSession {
  public:
    // Chains the key-values callback already installed, so the windows still see the reports, and
    // appends its own recording. reportDecoded is replaced outright. The handle is taken now, so a
    // later reconnection counts as the kit having gone.
    BoardSession(HeadlessSession& session, const CheckKit& kit)
        : session_(session), app_(session.app()), kit_(kit), handle_(app_.state().readHandle) {
        ReportDispatch& dispatch = app_.dispatch();
        keyValuesShown_ = dispatch.keyValuesShown;
        dispatch.keyValuesShown = [this](std::uint16_t mask, ReportDispatch::ArrivalTime arrival) {
            if (keyValuesShown_) keyValuesShown_(mask, arrival);
            onKeyValues(mask, arrival);
        };
        dispatch.reportDecoded = [this](std::uint8_t type) { onReport(type); };
        // A 20 ms timer keeps WaitForMoreEvents from blocking forever when the kit sends nothing,
        // so that the deadline in until() is still checked.
        tick_.setInterval(20);
        tick_.start();
    }
    // In runBoardCheck the session is declared after the HeadlessSession, so it is destroyed first
    // and restores the callbacks while the application still exists.
    ~BoardSession() {
        app_.dispatch().keyValuesShown = keyValuesShown_;
        app_.dispatch().reportDecoded = nullptr;
    }
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    enum class Wait { done, kitGone, silent };

    // Runs the event loop (or the test's steps) until done() holds, the kit goes or nothing
    // comes for kitPatience.
    Wait until(const std::function<bool()>& done) {
        // The deadline moves forward each time decoded_ grows, so only a gap longer than
        // kitPatience with no decoded report counts as silence. A test's `waiting` hook replaces
        // event processing.
        auto deadline = Clock::now() + kitPatience;
        std::uint64_t seen = decoded_;
        while (!done()) {
            if (gone()) return Wait::kitGone;
            if (kit_.waiting)
                kit_.waiting(app_);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                QEventLoop::WaitForMoreEvents);
            if (decoded_ != seen) {
                seen = decoded_;
                deadline = Clock::now() + kitPatience;
            } else if (Clock::now() > deadline) {
                // Even after a timeout, a disconnection takes precedence over silence.
                return gone() ? Wait::kitGone : Wait::silent;
            }
        }
        // A condition that became true in the same pass as a disconnection is still reported as
        // kitGone.
        return gone() ? Wait::kitGone : Wait::done;
    }

    // Also true when the session began with no kit at all.
    bool gone() const { return app_.state().readHandle != handle_ || handle_ == noHandle; }

    std::size_t answers(std::uint8_t type) const {
        const auto found = answers_.find(type);
        return found == answers_.end() ? 0 : found->second;
    }
    // The boxes the n-th readback answer (from 0) brought up.
    QStringList readbackMessages(std::size_t n) const {
        return n < readbackMessages_.size() ? readbackMessages_[n] : QStringList();
    }

    // From the next key-values report on: settleSeconds skipped, then `seconds` recorded.
    void startRecording(double seconds, const std::vector<int>& keys) {
        recordSeconds_ = seconds;
        keys_ = keys;
        records_.assign(keys.size(), KeyRecord{});
        phase_ = Phase::waitingForFirst;
    }
    bool recordingDone() const { return phase_ == Phase::done; }
    // Seconds of key-value reports seen so far, on their arrival times.
    double streamSeconds() const { return firstArrival_ ? lastArrival_ - *firstArrival_ : 0.0; }
    const std::vector<KeyRecord>& records() const { return records_; }

  private:
    enum class Phase { off, waitingForFirst, settling, recording, done };

    // Every decoded report counts toward the patience deadline. Each readback answer takes the
    // messages the session collected up to that moment, so readbackMessages(n) holds what the n-th
    // readback brought up.
    void onReport(std::uint8_t type) {
        ++decoded_;
        ++answers_[type];
        if (type == report::readback) readbackMessages_.push_back(session_.takeMessages());
    }

    // First and last arrival times are tracked in every phase, so streamSeconds also measures
    // reports that came before startRecording.
    void onKeyValues(std::uint16_t mask, ReportDispatch::ArrivalTime arrival) {
        const double t = std::chrono::duration<double>(arrival.time_since_epoch()).count();
        if (!firstArrival_) firstArrival_ = t;
        lastArrival_ = t;
        switch (phase_) {
            case Phase::off:
            case Phase::done:
                return;
            // The first report after startRecording is never recorded; it only fixes the start
            // time. A first report at time t means reports from t+settleSeconds up to, but not
            // including, t+settleSeconds+seconds are recorded.
            case Phase::waitingForFirst:
                recordFrom_ = t + settleSeconds;
                phase_ = Phase::settling;
                return;
            case Phase::settling:
                if (t < recordFrom_) return;
                phase_ = Phase::recording;
                break;
            case Phase::recording:
                // The report that reaches the end time is not recorded.
                if (t >= recordFrom_ + recordSeconds_) {
                    phase_ = Phase::done;
                    return;
                }
                break;
        }
        const SessionState& s = app_.state();
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const int k = keys_[i];
            const std::uint32_t value = s.keyValue[static_cast<std::size_t>(k)];
            KeyRecord& r = records_[i];
            // The first row seeds the minimum and maximum, so the zero they start at never counts
            // as a value.
            r.low = r.rows == 0 ? value : std::min(r.low, value);
            r.high = r.rows == 0 ? value : std::max(r.high, value);
            r.sum += value;
            ++r.rows;
            // The touch bit is taken by key number k, not by position i, since disabled keys leave
            // gaps.
            if ((mask >> k) & 1u) ++r.touchRows;
        }
    }

    HeadlessSession& session_;
    Application& app_;
    const CheckKit& kit_;
    const KitHandle handle_;
    std::function<void(std::uint16_t, ReportDispatch::ArrivalTime)> keyValuesShown_;
    QTimer tick_;  // wakes the event loop so that a silent kit is noticed
    std::uint64_t decoded_ = 0;
    std::map<std::uint8_t, std::size_t> answers_;
    std::vector<QStringList> readbackMessages_;
    Phase phase_ = Phase::off;
    double recordSeconds_ = 0;
    double recordFrom_ = 0;
    std::optional<double> firstArrival_;
    double lastArrival_ = 0;
    std::vector<int> keys_;
    std::vector<KeyRecord> records_;
};

QString keyNames(const std::vector<int>& keys) {
    QStringList names;
    for (const int k : keys) names << QString::fromStdString(channelName(k));
    return names.join(QStringLiteral(", "));
}

QString projectProblemText(const QString& path, const registers::ImportProblem& problem) {
    if (problem.kind == registers::ImportProblem::Kind::noConfiguration)
        return commandLineText(
                   QT_TRANSLATE_NOOP("CommandLine",
                                     "项目文件 %1 格式不对：没有灵敏度数组行或寄存器数据行"))
            .arg(path);
    return commandLineText(
               QT_TRANSLATE_NOOP("CommandLine",
                                 "项目文件 %1 格式不对：第 %2 行的数值不是两位十六进制数"))
        .arg(path)
        .arg(problem.lineNumber);
}

QString waitFailure(BoardSession::Wait wait) {
    return wait == BoardSession::Wait::kitGone
               ? commandLineText(QT_TRANSLATE_NOOP("CommandLine", "检查中套件断开了"))
               : commandLineText(QT_TRANSLATE_NOOP("CommandLine", "套件 %1 秒内没有应答"))
                     .arg(std::chrono::duration<double>(kitPatience).count());
}

// "12.345pF" as the name box shows it; nothing for "--pF" or a key name.
std::optional<double> shownPicofarads(const QString& text) {
    if (!text.endsWith(QLatin1String("pF"))) return std::nullopt;
    bool ok = false;
    const double value = text.chopped(2).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The report is written atomically, so a failed write leaves no partial file under the name. On
// failure one error line is printed and false is returned; the caller then returns exitFailure.
bool writeReport(const QString& path, const std::string& text, SubcommandStreams& io) {
    std::string error;
    if (writeFileAtomically(localPath(path), text, error)) return true;
    fail(io, exitFailure,
         commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法写入 %1：%2"))
             .arg(path, systemText(error)));
    return false;
}

}  // namespace

// The steps run in a fixed order: limits file, connection, start-up readback, import, model and
// key checks, confirming readback, recording, pads, then the learn or check output. Each step that
// fails returns at once with its exit code.
int runBoardCheck(const CheckRequest& request, const CheckKit& kit, SubcommandStreams& io) {
    // The limits first: a file that cannot be used stops the check before the kit is touched.
    std::optional<BoardLimits> limits;
    if (!request.limits.isEmpty()) {
        std::string text;
        // The file is read with a size cap before parsing, so an oversized file is refused rather
        // than loaded.
        const ReadError read = readSmallFile(localPath(request.limits), maxLimitsFileBytes, text);
        if (!read.ok())
            return fail(io, exitUsage,
                        commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法读取限值文件 %1：%2"))
                            .arg(request.limits, systemText(read.reason())));
        auto parsed = parseLimits(text);
        if (const auto* error = std::get_if<std::string>(&parsed))
            return fail(io, exitUsage,
                        commandLineText(QT_TRANSLATE_NOOP("CommandLine", "限值文件 %1 有错：%2"))
                            .arg(request.limits, systemText(*error)));
        limits = std::get<BoardLimits>(std::move(parsed));
    }

    // Building the session makes the application, whose start-up tries the first connection; no
    // handle afterwards means no kit was found.
    HeadlessSession session(kit.kit);
    Application& app = session.app();
    TForm1& mainWindow = app.form1();
    if (app.state().readHandle == noHandle) {
        if (kit.kit.serial.empty())
            return fail(io, exitNoKit,
                        commandLineText(QT_TRANSLATE_NOOP("CommandLine", "没有找到套件")));
        return fail(io, exitNoKit,
                    commandLineText(QT_TRANSLATE_NOOP("CommandLine", "没有找到序列号为 %1 的套件"))
                        .arg(QString::fromStdString(kit.kit.serial)));
    }
    // A UTC wall-clock time stamps the JUnit report, while the steady clock measures its duration.
    const auto started = QDateTime::currentDateTimeUtc();
    const auto startedSteady = Clock::now();
    BoardSession board(session, kit);

    // The start-up readback is answered first, so that the next answer is the check's own. It
    // may have been decoded as the windows were made, before the check listened: a kit that
    // answers in order has answered it once settleSeconds of key values have come since.
    if (const auto wait = board.until([&] {
            return board.answers(report::readback) >= 1 || board.streamSeconds() >= settleSeconds;
        });
        wait != BoardSession::Wait::done)
        return fail(io, exitFailure, waitFailure(wait));
    // Messages from start-up and the first readback are dropped, so the errors and readback
    // messages below belong to the check only.
    session.takeMessages();

    // As a user would: the file imported through the import's open dialog.
    session.answerOpen(QFileInfo(request.project).absoluteFilePath());
    mainWindow.Button(4)->click();
    if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
        return fail(io, exitUsage, errors.first());
    if (const auto& problem = app.fileActions().lastImportProblem())
        return fail(io, exitUsage, projectProblemText(request.project, *problem));
    // The model is read from the selector after the import, which sets it from the project.
    const QString model = mainWindow.ComboBox1->currentText();
    const std::vector<int> keys = enabledKeys(app.state(), model);

    if (limits) {
        // Models are compared case-insensitively. Keys present in the limits but not enabled are
        // allowed; only enabled keys that lack limits are an error.
        if (QString::fromStdString(limits->model).compare(model, Qt::CaseInsensitive) != 0)
            return fail(io, exitFailure,
                        commandLineText(
                            QT_TRANSLATE_NOOP("CommandLine", "限值文件 %1 是 %2 的，项目是 %3 的"))
                            .arg(request.limits, QString::fromStdString(limits->model), model));
        std::vector<int> missing;
        for (const int k : keys)
            if (limits->keys.count(k) == 0) missing.push_back(k);
        if (!missing.empty())
            return fail(
                io, exitUsage,
                commandLineText(QT_TRANSLATE_NOOP("CommandLine", "限值文件 %1 缺少已启用的按键 %2"))
                    .arg(request.limits, keyNames(missing)));
    }

    // The configuration read back, as the model selector asks for it: the chip answers for its
    // own model only, and its answer comes after every frame of the import.
    const std::size_t readbacks = board.answers(report::readback);
    sendCommand(app.state(), command::readback);
    if (const auto wait = board.until([&] { return board.answers(report::readback) > readbacks; });
        wait != BoardSession::Wait::done)
        return fail(io, exitFailure, waitFailure(wait));
    // A readback that brought up any message means that the chip did not accept the project's
    // model; the first message is quoted.
    if (const QStringList said = board.readbackMessages(readbacks); !said.isEmpty())
        return fail(
            io, exitFailure,
            commandLineText(QT_TRANSLATE_NOOP("CommandLine", "芯片没有确认项目的型号 %1：%2"))
                .arg(model, said.first()));

    board.startRecording(request.seconds, keys);
    if (const auto wait = board.until([&] { return board.recordingDone(); });
        wait != BoardSession::Wait::done)
        return fail(io, exitFailure, waitFailure(wait));

    // The pads through the main window's button; the answer is shown in the key name boxes.
    std::vector<std::optional<double>> pads(keys.size());
    // Pads are read only on K chips. A silent kit leaves them empty without failing the check, but
    // a disconnected kit fails it. Edit(2 + k) is the name box for key k.
    if (isKChip(app.state().chipCode)) {
        const std::size_t before = board.answers(report::padCapacitance);
        mainWindow.Button(8)->click();
        const auto wait =
            board.until([&] { return board.answers(report::padCapacitance) > before; });
        if (wait == BoardSession::Wait::kitGone) return fail(io, exitFailure, waitFailure(wait));
        if (wait == BoardSession::Wait::done) {
            for (std::size_t i = 0; i < keys.size(); ++i)
                pads[i] = shownPicofarads(mainWindow.Edit(2 + keys[i])->text());
        }
    }

    std::vector<KeyMeasurement> measured;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyRecord& r = board.records()[i];
        KeyMeasurement m;
        m.key = keys[i];
        m.rows = r.rows;
        // A key with no rows gets a mean of 0 rather than dividing by zero.
        m.idleMean = r.rows == 0 ? 0.0 : r.sum / static_cast<double>(r.rows);
        m.idleMin = r.low;
        m.idleMax = r.high;
        m.touchRows = r.touchRows;
        m.padPf = pads[i];
        measured.push_back(m);
    }
    // Every recorded report adds one row to every key, so checking the first key is enough to
    // detect an empty recording.
    if (!keys.empty() && board.records().front().rows == 0)
        return fail(io, exitFailure,
                    commandLineText(QT_TRANSLATE_NOOP("CommandLine", "记录时间内没有收到键值")));

    // Learning refuses any board on which a key reported a touch during the recording, since its
    // idle values would not be clean.
    if (!limits) {
        std::vector<int> touched;
        for (const KeyMeasurement& m : measured)
            if (m.touchRows != 0) touched.push_back(m.key);
        if (!touched.empty())
            return fail(
                io, exitFailure,
                commandLineText(
                    QT_TRANSLATE_NOOP("CommandLine", "无人触摸时按键 %1 报告了触摸：不从此板学习"))
                    .arg(keyNames(touched)));
        const BoardLimits learnt =
            learnLimits(model.toStdString(), measured, request.tolerancePercent);
        if (!writeReport(request.learn, limitsJson(learnt), io)) return exitFailure;
        io.out << commandLineText(QT_TRANSLATE_NOOP("CommandLine", "已把 %1 个按键的限值写入 %2"))
                      .arg(measured.size())
                      .arg(request.learn)
               << Qt::endl;
        return exitOk;
    }

    const BoardCheck check = checkBoard(measured, *limits);
    // Duration from just after the connection check to the end of measuring, used for the JUnit
    // time.
    const double seconds = std::chrono::duration<double>(Clock::now() - startedSteady).count();
    if (!request.csv.isEmpty() && !writeReport(request.csv, boardCheckCsv(check), io))
        return exitFailure;
    if (!request.junit.isEmpty()) {
        // The JUnit suite is named after the serial when one was given, else after the project
        // file's base name.
        const QString suite = kit.kit.serial.empty() ? QFileInfo(request.project).completeBaseName()
                                                     : QString::fromStdString(kit.kit.serial);
        const std::string xml = boardCheckJUnit(check, suite.toStdString(), seconds,
                                                started.toString(Qt::ISODate).toStdString());
        if (!writeReport(request.junit, xml, io)) return exitFailure;
    }
    io.out << QString::fromStdString(boardCheckSummary(check)) << Qt::endl;
    // The summary is printed whatever the outcome; the exit code alone tells pass from fail.
    return check.pass() ? exitOk : exitFailure;
}

}  // namespace quor
