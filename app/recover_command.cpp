/*
 * Runs the recover subcommand. It parses one journal path and --output, and refuses an output or
 * sidecar that is the journal itself. A WaveformLog adopts the journal and saves its data file.
 * When the journal held a set-up, that set-up is written atomically as the sidecar of the output.
 * Messages go to the error stream, prefixed with "recover:", and the usage, failure or success
 * exit code is returned.
 */
#include "app/recover_command.h"

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "base/atomic_file.h"
#include "base/os_file.h"
#include "recording/waveform_log.h"
#include "waveform/waveform_setup.h"

namespace quor {
namespace {

// The log and the journal word their errors in UTF-8, paths included.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path pathOf(const QString& argument) {
    // The argument passes through UTF-8, so a non-ASCII path reaches the file system in the form
    // os::pathFromUtf8 takes.
    return os::pathFromUtf8(argument.toUtf8().toStdString());
}

void tell(SubcommandStreams& io, const QString& message) {
    io.err << commandLineError(QStringLiteral("recover: ") + message) << Qt::endl;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // When either path does not exist, equivalent sets ec and returns false, so a new output file
    // counts as a different file.
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int runRecoverCommand(const QStringList& arguments, SubcommandStreams& io) {
    QString journalArgument;
    QString outputArgument;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--output") && i + 1 < arguments.size()) {
            outputArgument = arguments[++i];
        } else if (!arguments[i].startsWith(QLatin1String("--")) && journalArgument.isEmpty()) {
            journalArgument = arguments[i];
        } else {
            tell(io, commandLineText(QT_TRANSLATE_NOOP("CommandLine", "无法识别的参数 %1"))
                         .arg(arguments[i]));
            return exitUsage;
        }
    }
    if (journalArgument.isEmpty() || outputArgument.isEmpty()) {
        tell(io, commandLineText(QT_TRANSLATE_NOOP(
                     "CommandLine", "recover 需要一个波形记录文件和 --output FILE")));
        return exitUsage;
    }
    const std::filesystem::path journal = pathOf(journalArgument);
    const std::filesystem::path output = pathOf(outputArgument);
    const QString sidecarName = sidecarPath(outputArgument);
    const std::filesystem::path sidecar = pathOf(sidecarName);
    // Both the data file and its sidecar are checked, so neither of them can overwrite the journal
    // being read.
    if (sameFile(journal, output) || sameFile(journal, sidecar)) {
        tell(io, commandLineText(QT_TRANSLATE_NOOP("CommandLine", "输出文件不能是波形记录本身")));
        return exitUsage;
    }

    WaveformLog log;
    if (const std::string error = log.adoptJournal(journal, {}, true); !error.empty()) {
        // The log's message is already worded in UTF-8, paths included, and is printed as it
        // stands.
        tell(io, fromUtf8(error));
        return exitFailure;
    }
    if (const std::string error = log.save(output); !error.empty()) {
        tell(io, fromUtf8(error));
        return exitFailure;
    }
    // No sidecar is written when the journal held no set-up.
    if (!log.setUp().empty()) {
        std::string error;
        if (!writeFileAtomically(sidecar, log.setUp(), error)) {
            tell(io, commandLineText(QT_TRANSLATE_NOOP("CommandLine", "设置文件 %1 无法写入：%2"))
                         .arg(sidecarName, fromUtf8(error)));
            return exitFailure;
        }
    }
    // The summary of what was recovered goes to the error stream, like the errors.
    io.err << commandLineText(
                  QT_TRANSLATE_NOOP("CommandLine", "已恢复 %1 行，其中 %2 个波形样本，写入 %3"))
                  .arg(QString::number(log.lineCount()), QString::number(log.sampleCount()),
                       outputArgument)
           << Qt::endl;
    return exitOk;
}

}  // namespace quor
