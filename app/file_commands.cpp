/*
 * Connects the file subcommands' plain C++ code to the Qt command line. The arguments become
 * std::string words. Each command writes through a TextStreamBuffer into io.out. Each result or
 * problem kind is then turned into one translated error line on io.err and an exit code. For usage
 * problems, analyze and tune also print the subcommand's usage text.
 */
#include "app/file_commands.h"

#include <QCoreApplication>
#include <optional>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "base/regular_file_reader.h"
#include "recording/waveform_csv.h"
#include "tuning/core/analyze_command.h"
#include "tuning/core/tune_command.h"

namespace quor {
namespace {

// A std::ostream's bytes into a QTextStream, so that the plain C++ commands write to the same
// streams as the rest of the command line (and to strings in tests) without holding the output.
// A failed write (a full disk, a closed pipe) shows in the QTextStream's status only, so it is
// passed on as a failure of the std::ostream, which the commands check.
class TextStreamBuffer : public std::streambuf {
  public:
    // Only a reference is kept, so the QTextStream must outlive the buffer.
    explicit TextStreamBuffer(QTextStream& target) : target_(target) {}
    // Bytes written without a final flush still reach the target on destruction, but a failure at
    // that point is not reported to anyone.
    ~TextStreamBuffer() override { flushPending(); }

  protected:
    // With no put area set, the stream calls this for each single character. It queues the
    // character and returns eof only when a threshold flush fails, which makes the std::ostream
    // set badbit.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            pending_.push_back(static_cast<char>(c));
            if (pending_.size() >= flushAt && !flushPending()) return traits_type::eof();
        }
        return traits_type::not_eof(c);
    }
    // Whole blocks are queued at once. Returning 0 after a failed flush tells the stream that
    // nothing was written.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= flushAt && !flushPending()) return 0;
        return n;
    }
    // Reached through std::ostream::flush. It empties the queue, flushes the QTextStream, and
    // reports the target's status as the stream's result.
    int sync() override {
        if (!flushPending()) return -1;
        target_.flush();
        return target_.status() == QTextStream::Ok ? 0 : -1;
    }

  private:
    // 64 KiB: the most text held before it is handed on, which bounds memory for large outputs.
    static constexpr std::size_t flushAt = 64 * 1024;
    // The status is checked even when nothing is queued, so a failure left by an earlier write is
    // still seen.
    bool flushPending() {
        if (!pending_.empty()) {
            target_ << QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size()));
            pending_.clear();
        }
        return target_.status() == QTextStream::Ok;
    }
    QTextStream& target_;
    std::string pending_;
};

// On Windows the words are converted with toStdString (UTF-8). Elsewhere they use the local 8-bit
// encoding. These are the byte strings the commands receive as paths and options.
std::vector<std::string> utf8Words(const QStringList& arguments) {
    std::vector<std::string> words;
#ifdef _WIN32
    for (const QString& word : arguments) words.push_back(word.toStdString());
#else
    for (const QString& word : arguments) words.push_back(word.toLocal8Bit().toStdString());
#endif
    return words;
}

// One error line, named after the subcommand as every error line of the command line is.
void tell(SubcommandStreams& io, const char* command, const QString& message) {
    // The line reads program name, then the subcommand, then the message, for example
    // "quor-touch-tool: export-csv: …".
    io.err << commandLineError(QLatin1String(command) + QStringLiteral(": ") + message) << Qt::endl;
}

// The system's own error texts are passed on as the system gives them.
QString readErrorText(const std::string& path, const ReadError& error) {
    // Folders and non-regular files get their own texts. Every other failure uses the system's
    // reason, and openFailed selects the "cannot open" wording over "cannot read".
    QString reason;
    switch (error.failure) {
        case ReadFailure::folder:
            reason = commandLineText(QT_TRANSLATE_NOOP("CommandLine", "这是一个文件夹"));
            break;
        case ReadFailure::notRegularFile:
            reason =
                commandLineText(QT_TRANSLATE_NOOP("CommandLine", "这不是普通文件（是设备或管道）"));
            break;
        default:
            reason = systemText(error.reason());
            break;
    }
    const char* text = error.failure == ReadFailure::openFailed
                           ? QT_TRANSLATE_NOOP("CommandLine", "无法打开 \"%1\"：%2")
                           : QT_TRANSLATE_NOOP("CommandLine", "无法读取 \"%1\"：%2");
    return commandLineText(text).arg(systemText(path), reason);
}

// Called only when the export did not succeed. done and standardOutputFailed both end in the
// standard output message.
QString exportCsvProblemText(const ExportCsvResult& result, const std::string& inPath,
                             const QString& outPath) {
    using Outcome = ExportCsvResult::Outcome;
    switch (result.outcome) {
        case Outcome::unreadableInput:
            return readErrorText(inPath, result.readError);
        case Outcome::outputIsInput:
            // outPath is the argument as the user gave it, not its converted bytes.
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" 就是输入文件"))
                .arg(outPath);
        case Outcome::unwritableOutput:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法写入 \"%1\"：%2"))
                .arg(outPath, systemText(result.reason));
        case Outcome::standardOutputFailed:
        case Outcome::done:
            break;
    }
    return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法写入标准输出"));
}

// For example, first 3 and last 7 give "3:7".
QString rangeText(SampleRange range) {
    return QStringLiteral("%1:%2").arg(range.first).arg(range.last);
}

QString analyzeProblemText(const AnalyzeProblem& problem, const std::string& file) {
    using Kind = AnalyzeProblem::Kind;
    const QString option = QString::fromStdString(problem.option);
    switch (problem.kind) {
        case Kind::rangeExpected:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "%1 需要一个范围 A:B"))
                .arg(option);
        case Kind::minSnrExpected:
            return commandLineText(
                QT_TRANSLATE_NOOP("CommandLine", "--min-snr 需要一个不小于 0 的数"));
        case Kind::unknownOption:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1"))
                .arg(systemText(problem.word));
        case Kind::unexpectedArgument:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1"))
                .arg(systemText(problem.word));
        case Kind::missingArguments:
            return commandLineText(
                QT_TRANSLATE_NOOP("CommandLine", "需要 FILE、--idle 和 --touch"));
        case Kind::emptyRange:
            return commandLineText(
                       QT_TRANSLATE_NOOP("CommandLine", "%1 的范围 %2 为空或在样本 1 之前开始"))
                .arg(option, rangeText(problem.range));
        case Kind::rangeOutsideFile:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine",
                                                     "%1 的范围 %2 超出了文件，文件只有 %3 个样本"))
                .arg(option, rangeText(problem.range), QString::number(problem.sampleCount));
        case Kind::unreadableFile:
            break;
    }
    // unreadableFile falls out of the switch and is described from the file path and its read
    // error.
    return readErrorText(file, problem.readError);
}

QString tuneProblemText(const TuneProblem& problem, const TuneRequest& request) {
    using Kind = TuneProblem::Kind;
    // request.file is converted once here and used by the messages that name the recording.
    const QString file = systemText(request.file);
    switch (problem.kind) {
        case Kind::idleExpected:
            return commandLineText(
                QT_TRANSLATE_NOOP("CommandLine", "--idle 需要一个以秒计的时段 A:B（A 不大于 B）"));
        case Kind::minSnrExpected:
            return commandLineText(
                QT_TRANSLATE_NOOP("CommandLine", "--min-snr 需要一个不小于 0 的数"));
        case Kind::outputExpected:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "--output 需要一个文件"));
        case Kind::unknownOption:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1"))
                .arg(systemText(problem.word));
        case Kind::unexpectedArgument:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1"))
                .arg(systemText(problem.word));
        case Kind::missingRecording:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "需要 RECORDING"));
        case Kind::unreadableFile:
            return readErrorText(request.file, problem.readError);
        case Kind::emptyFile:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" 是空文件")).arg(file);
        case Kind::notARecording:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" 不是键值记录文件"))
                .arg(file);
        case Kind::noIdleSpan:
            // The text depends on whether --idle was given. For example, an idle span of 0.5 to 2
            // is shown as "0.5:2".
            if (request.idle) {
                return commandLineText(
                           QT_TRANSLATE_NOOP("CommandLine",
                                             "\"%1\" 在 --idle 的时段 %2 秒内没有记录行"))
                    .arg(
                        file,
                        QStringLiteral("%1:%2").arg(request.idle->first).arg(request.idle->second));
            }
            return commandLineText(
                       QT_TRANSLATE_NOOP("CommandLine",
                                         "\"%1\" 在第一次按键之前没有空闲时段（可用 --idle 指定）"))
                .arg(file);
        case Kind::noPress:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" 中找不到按键"))
                .arg(file);
        case Kind::outputIsInput:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" 就是输入文件"))
                .arg(systemText(request.output));
        case Kind::unwritableOutput:
            return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法写入 \"%1\"：%2"))
                .arg(systemText(request.output), systemText(problem.reason));
        case Kind::standardOutputFailed:
            break;
    }
    return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法写入标准输出"));
}

}  // namespace

// Exactly two words are required; any other count exits 2 before anything is read.
int runExportCsvSubcommand(const QStringList& arguments, SubcommandStreams& io) {
    if (arguments.size() != 2) {
        io.err << commandLineError(QCoreApplication::translate(
                      "CommandLine", "export-csv 需要两个参数：输入文件和输出文件（- 为标准输出）"))
               << Qt::endl;
        return exitUsage;
    }
    const std::vector<std::string> words = utf8Words(arguments);
    ExportCsvResult result;
    {
        TextStreamBuffer outBuffer(io.out);
        std::ostream out(&outBuffer);
        result = exportCsv(words[0], words[1], out);
        out.flush();
    }
    if (!result.ok()) {
        tell(io, "export-csv", exportCsvProblemText(result, words[0], arguments[1]));
        return exitFailure;
    }
    // Skipped lines are reported, but the export still exits 0.
    if (result.skippedLines > 0) {
        tell(io, "export-csv",
             commandLineText(
                 QT_TRANSLATE_NOOP("CommandLine", "已跳过 %1 行不符合波形数据格式的内容"))
                 .arg(result.skippedLines));
    }
    return exitOk;
}

int runAnalyzeSubcommand(const QStringList& arguments, SubcommandStreams& io) {
    const auto parsed = parseAnalyzeArguments(utf8Words(arguments));
    // Parse problems and run problems end in the same reporting path. For a parse problem, file
    // stays empty.
    std::optional<AnalyzeProblem> problem;
    std::string file;
    if (const auto* request = std::get_if<AnalyzeRequest>(&parsed)) {
        file = request->file;
        TextStreamBuffer outBuffer(io.out);
        std::ostream out(&outBuffer);
        problem = runAnalyze(*request, out);
        out.flush();
    } else {
        problem = std::get<AnalyzeProblem>(parsed);
    }
    if (!problem) return exitOk;
    tell(io, "analyze", analyzeProblemText(*problem, file));
    // The usage text follows the error line.
    if (problem->isUsage()) io.err << subcommandUsage(*findSubcommand(QStringLiteral("analyze")));
    // Only an unreadable file gives exit 1. Every other problem kind, including a range outside
    // the file, gives exit 2.
    return problem->kind == AnalyzeProblem::Kind::unreadableFile ? exitFailure : exitUsage;
}

int runTuneSubcommand(const QStringList& arguments, SubcommandStreams& io) {
    const auto parsed = parseTuneArguments(utf8Words(arguments));
    TuneOutcome outcome;
    // The request is copied out so the error text can name its file, idle span and output. After a
    // parse failure it stays default-built.
    TuneRequest request;
    if (const auto* given = std::get_if<TuneRequest>(&parsed)) {
        request = *given;
        TextStreamBuffer outBuffer(io.out);
        std::ostream out(&outBuffer);
        outcome = runTune(request, out);
        out.flush();
    } else {
        outcome.problem = std::get<TuneProblem>(parsed);
    }
    if (!outcome.problem) {
        // As with export-csv, skipped rows are a warning, not a failure.
        if (outcome.skippedRows > 0) {
            tell(io, "tune",
                 commandLineText(
                     QT_TRANSLATE_NOOP("CommandLine", "已跳过 %1 行缺少数值或格式不对的行"))
                     .arg(outcome.skippedRows));
        }
        return exitOk;
    }
    tell(io, "tune", tuneProblemText(*outcome.problem, request));
    if (outcome.problem->isUsage())
        io.err << subcommandUsage(*findSubcommand(QStringLiteral("tune")));
    // Here isUsage alone chooses between 2 and 1, whereas analyze looks at the problem kind.
    return outcome.problem->isUsage() ? exitUsage : exitFailure;
}

}  // namespace quor
