/*
 * Holds the table of subcommands and the code that prints their help and runs them. runSubcommand
 * scans the words after the subcommand's name, answers --help with subcommandHelp, rejects a bad
 * --lang value, and passes the remaining words to the row's run function. Help text is built from
 * each row's usage, summary and option list. Names are padded to one column, descriptions are
 * translated at print time in the CommandLine context, and the model list is added for rows with a
 * --model option.
 */
#include "app/subcommands.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

#include "app/check_command.h"
#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/generate_command.h"
#include "app/recover_command.h"

namespace quor {
namespace {

// Texts are only marked for translation here; commandLineText translates them when help is
// printed, so the run's language applies.
const SubcommandOption generateOptions[] = {
    {"--model MODEL", QT_TRANSLATE_NOOP("CommandLine", "先在型号列表中选择此芯片型号（型号见下）")},
    {"--project FILE",
     QT_TRANSLATE_NOOP("CommandLine", "导入此项目文件或程序文件，与窗口的“导入项目文件”相同")},
    {"--output FILE", QT_TRANSLATE_NOOP("CommandLine", "要写入的程序文件（必需）")},
    {"--compilable",
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "写可编译的 C99 程序文件（编译时需定义七个引脚操作，如 -DQUOR_SDA_HIGH=...）")},
};

const SubcommandOption exportCsvOptions[] = {
    {"IN", QT_TRANSLATE_NOOP("CommandLine", "波形数据文件")},
    {"OUT", QT_TRANSLATE_NOOP("CommandLine", "要写入的 CSV 文件；- 为标准输出")},
};

const SubcommandOption analyzeOptions[] = {
    {"FILE", QT_TRANSLATE_NOOP("CommandLine", "波形数据文件")},
    {"--idle A:B",
     QT_TRANSLATE_NOOP("CommandLine",
                       "未触摸时的样本范围，从 1 起计数，含两端（与 export-csv 的编号相同）")},
    {"--touch C:D", QT_TRANSLATE_NOOP("CommandLine", "触摸时的样本范围，计数同上")},
    {"--min-snr X", QT_TRANSLATE_NOOP("CommandLine", "合格的最低信噪比（默认 5）")},
};

const SubcommandOption checkOptions[] = {
    {"--project FILE",
     QT_TRANSLATE_NOOP("CommandLine",
                       "导入此项目文件或程序文件并写入芯片，与窗口的“导入项目文件”相同")},
    {"--limits FILE", QT_TRANSLATE_NOOP("CommandLine", "按此限值文件（JSON）检查电路板")},
    {"--learn FILE", QT_TRANSLATE_NOOP("CommandLine", "从这块好板学习限值，写入此文件")},
    {"--seconds N",
     QT_TRANSLATE_NOOP("CommandLine", "无人触摸时记录键值的秒数（默认 3，可为小数）")},
    {"--tolerance PCT",
     QT_TRANSLATE_NOOP("CommandLine", "学习时 PAD 电容的允许偏差，百分数（默认 15）")},
    {"--csv FILE", QT_TRANSLATE_NOOP("CommandLine", "把每个按键每项检查的结果写成 CSV")},
    {"--junit FILE", QT_TRANSLATE_NOOP("CommandLine", "把结果写成 JUnit XML")},
    {"--serial SN", QT_TRANSLATE_NOOP("CommandLine", "只使用此序列号的套件")},
    {"--virtual-kit [MODEL]",
     QT_TRANSLATE_NOOP("CommandLine", "不接真实套件，使用虚拟套件（无人触摸）；可跟芯片型号")},
    {"--rate N", QT_TRANSLATE_NOOP("CommandLine", "虚拟套件每秒发送的报告数（默认 100）")},
    {"--virtual-board FILE",
     QT_TRANSLATE_NOOP("CommandLine",
                       "虚拟套件的电路板文件（JSON：各按键的数值、噪声、PAD 电容和故障）")},
};

const SubcommandOption tuneOptions[] = {
    {"RECORDING",
     QT_TRANSLATE_NOOP("CommandLine",
                       "键值记录文件（“录制键值”写的 CSV）：先空闲一段时间，再逐个按键")},
    {"--idle A:B",
     QT_TRANSLATE_NOOP("CommandLine",
                       "空闲时段，以记录的 time_s 秒计，含两端（默认：第一次按键之前的部分）")},
    {"--min-snr X", QT_TRANSLATE_NOOP("CommandLine", "合格的最低信噪比（默认 5）")},
    {"--output FILE", QT_TRANSLATE_NOOP("CommandLine", "把 CSV 写入此文件，而不是标准输出")},
};

const SubcommandOption recoverOptions[] = {
    {"JOURNAL", QT_TRANSLATE_NOOP(
                    "CommandLine",
                    "波形记录文件（.qtj，录制时写在 ~/.local/share/quor-touch-tool/recordings/）")},
    {"--output FILE",
     QT_TRANSLATE_NOOP("CommandLine", "要写入的波形数据文件；设置文件写在旁边（同名 .json）")},
};

// Each row gives the name, usage, summary, options, whether the subcommand needs a QApplication
// for headless windows, and its function; only generate and check set that flag.
const Subcommand table[] = {
    {"generate", "[--model MODEL] [--project FILE] --output FILE [--compilable]",
     QT_TRANSLATE_NOOP("CommandLine",
                       "不开窗口生成程序文件（.c）：只给 --model 时用该型号；只给 --project "
                       "时把文件导入启动时的型号；两者都给时先选型号再导入"),
     generateOptions, true, runGenerateCommand},
    {"check",
     "--project FILE (--limits FILE | --learn FILE) [--seconds N] [--tolerance PCT] [--csv FILE] "
     "[--junit FILE] [--serial SN] [--virtual-kit [MODEL]] [--rate N] [--virtual-board FILE]",
     QT_TRANSLATE_NOOP("CommandLine",
                       "不开窗口检查装好的电路板：导入项目写入芯片，记录无人触摸时的键值并测量 PAD "
                       "电容，与限值比较；退出码 0 合格、1 不合格或无法测量、2 参数或文件错误、3 "
                       "没有套件"),
     checkOptions, true, runCheckCommand},
    {"export-csv", "IN OUT",
     QT_TRANSLATE_NOOP("CommandLine", "把波形数据文件导出为 CSV（OUT 为 - 时写到标准输出）"),
     exportCsvOptions, false, runExportCsvSubcommand},
    {"analyze", "FILE --idle A:B --touch C:D [--min-snr X]",
     QT_TRANSLATE_NOOP("CommandLine", "计算每个通道的噪声、信号和信噪比（CSV）"), analyzeOptions,
     false, runAnalyzeSubcommand},
    {"tune", "RECORDING [--idle A:B] [--min-snr X] [--output FILE]",
     QT_TRANSLATE_NOOP("CommandLine",
                       "从键值记录中找出各次按键，给出每个按键的基线、噪声、信号、信噪比、误触、"
                       "耦合和建议门槛值（CSV）"),
     tuneOptions, false, runTuneSubcommand},
    {"recover", "JOURNAL --output FILE",
     QT_TRANSLATE_NOOP("CommandLine",
                       "从程序异常结束时留下的波形记录写出波形数据文件，与“保存数据”写的相同"),
     recoverOptions, false, runRecoverCommand},
};

// Shown as help lines after every subcommand's own options; runSubcommand does the actual
// handling.
const char* const languageOption = "--lang en|zh";
const char* const helpOption = "-h, --help";

// Accepts -help too, beside -h and --help.
bool isHelp(const QString& word) {
    return word == QLatin1String("--help") || word == QLatin1String("-h") ||
           word == QLatin1String("-help");
}

}  // namespace

// Uses the CommandLine context, the one every text in this file is marked with.
QString commandLineText(const char* text) {
    return QCoreApplication::translate("CommandLine", text);
}

// On Windows the bytes are taken as UTF-8; elsewhere the locale's 8-bit encoding decodes them.
QString systemText(const std::string& text) {
#ifdef _WIN32
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#else
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

// A view over the static table, valid for the whole run.
std::span<const Subcommand> subcommands() {
    return table;
}

// A linear search by exact name; an unknown name gives nullptr.
const Subcommand* findSubcommand(const QString& name) {
    for (const Subcommand& command : table) {
        if (name == QLatin1String(command.name)) return &command;
    }
    return nullptr;
}

namespace {

// A help line before formatting: the name as written in the table and its translated description.
struct OptionLine {
    QString name;
    QString description;
};

// Only the row's own options, in table order, with their descriptions translated now.
std::vector<OptionLine> ownOptionLines(const Subcommand& command) {
    std::vector<OptionLine> lines;
    for (const SubcommandOption& option : command.options)
        lines.push_back({QLatin1String(option.name), commandLineText(option.description)});
    return lines;
}

// Pads each name to the longest one: with IN and OUT the width is 3, so IN gets one extra space
// before the two separating spaces.
QString optionText(const std::vector<OptionLine>& lines) {
    qsizetype width = 0;
    for (const OptionLine& line : lines) width = std::max(width, line.name.size());
    QString text;
    for (const OptionLine& line : lines)
        text += QStringLiteral("  %1  %2\n").arg(line.name.leftJustified(width), line.description);
    return text;
}

// The translated label, then the program name, the subcommand name and the usage string on one
// line.
QString usageLine(const Subcommand& command) {
    return commandLineText(QT_TRANSLATE_NOOP("CommandLine", "用法：")) +
           QStringLiteral(" quor-touch-tool %1 %2\n")
               .arg(QLatin1String(command.name), QLatin1String(command.usage));
}

}  // namespace

// Appending --lang and --help before formatting lines them up in the same column as the
// subcommand's options.
QString subcommandHelp(const Subcommand& command) {
    std::vector<OptionLine> lines = ownOptionLines(command);
    lines.push_back(
        {QLatin1String(languageOption),
         commandLineText(QT_TRANSLATE_NOOP("CommandLine", "本次输出的语言（不保存）"))});
    lines.push_back({QLatin1String(helpOption),
                     commandLineText(QT_TRANSLATE_NOOP("CommandLine", "显示此帮助"))});

    QString text = usageLine(command) + commandLineText(command.summary) + QStringLiteral("\n\n");
    text += commandLineText(QT_TRANSLATE_NOOP("CommandLine", "选项：")) + QLatin1Char('\n');
    text += optionText(lines);
    // The model list is added only for a row with an option starting with --model, which in this
    // table is generate.
    if (std::any_of(command.options.begin(), command.options.end(), [](const auto& option) {
            return QLatin1String(option.name).startsWith(QLatin1String("--model"));
        })) {
        text += QLatin1Char('\n') + commandLineText(QT_TRANSLATE_NOOP("CommandLine", "型号：")) +
                QLatin1Char(' ') + chipModelNames().join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return text;
}

// Unlike the full help, this has no summary and no --lang or --help lines.
QString subcommandUsage(const Subcommand& command) {
    return usageLine(command) + optionText(ownOptionLines(command));
}

int runSubcommand(const Subcommand& command, const QStringList& arguments, SubcommandStreams& io) {
    QStringList rest;
    bool help = false;
    const QLatin1String lang("--lang");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // A -- ends option scanning: it and every word after it go to the subcommand untouched,
        // even words like --help.
        if (word == QLatin1String("--")) {
            rest += arguments.mid(i);
            break;
        }
        // Only noted here: help is printed after the scan, wherever the word stood, unless a bad
        // --lang value ended the run.
        if (isHelp(word)) {
            help = true;
            continue;
        }
        // The language was installed from these words before the subcommand ran; it is only
        // checked here, so that a bad value is reported like any other.
        if (word == lang || word.startsWith(lang + QLatin1Char('='))) {
            QString value;
            // In --lang=zh the value starts after the equals sign, at index 7; a bare --lang takes
            // the next word, or an empty value when none follows.
            if (word != lang)
                value = word.mid(lang.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            // Anything but en or zh, the empty value included, is a usage error naming the
            // subcommand.
            if (value != QLatin1String("en") && value != QLatin1String("zh")) {
                io.err << commandLineError(
                              QLatin1String(command.name) + QStringLiteral(": ") +
                              commandLineText(
                                  QT_TRANSLATE_NOOP("CommandLine",
                                                    "--lang 的值 \"%1\" 无效：应为 en 或 zh"))
                                  .arg(value))
                       << Qt::endl;
                return exitUsage;
            }
            continue;
        }
        // Every other word is kept in order for the subcommand.
        rest << word;
    }
    if (help) {
        io.out << subcommandHelp(command);
        return exitOk;
    }
    // The subcommand never sees --help or --lang unless they follow --.
    return command.run(rest, io);
}

}  // namespace quor
