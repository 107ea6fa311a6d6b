/*
 * Turns the process's arguments into a CommandLine before any QApplication exists. If the first
 * word after the program does not start with a dash, it names a subcommand, and every later word
 * goes to that subcommand unparsed. Otherwise the model after --virtual-kit is first taken out of
 * the words, and QCommandLineParser reads the rest. Help and version become text to print. The
 * remaining values are checked one by one into RunOptions. Every rejection becomes a single fail
 * result whose text starts with the program's name, through commandLineError.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cmath>
#include <optional>

#include "app/subcommands.h"

namespace quor {
namespace {

// The "CommandLine" context matches the one in each QT_TRANSLATE_NOOP marker in this file, so the
// marked texts are looked up where they were registered.
QString translated(const char* text) {
    return QCoreApplication::translate("CommandLine", text);
}

// Parallel arrays: the name at index i has the code at modelCodes[i], so both must keep the same
// length and order. The last two names share code 6, so the code does not identify a unique name.
const char* const modelNames[] = {"QuorK3A", "QuorK3B", "QuorR5A", "QuorR5B",
                                  "QuorK4A", "QuorK4B", "QuorK2A"};
const std::uint8_t modelCodes[] = {1, 2, 3, 4, 5, 6, 6};

const QString programName = QStringLiteral("quor-touch-tool");
const QString virtualKitOption = QStringLiteral("--virtual-kit");

// Only the action and the prefixed text are filled in; options keep their defaults because a fail
// result ends the process.
CommandLine failure(const QString& message) {
    CommandLine result;
    result.action = CommandLine::Action::fail;
    result.text = commandLineError(message);
    return result;
}

// Starts from the parser's help with the executable placeholder replaced. It then adds one entry
// per registered subcommand (name, usage and translated summary), a hint about per-command help,
// and the list of model names.
QString helpText(QCommandLineParser& parser) {
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), programName);
    text += QLatin1Char('\n') + translated(QT_TRANSLATE_NOOP("CommandLine", "命令：")) + QLatin1Char('\n');
    for (const Subcommand& command : subcommands()) {
        text += QStringLiteral("  %1 %2 %3\n      %4\n")
                    .arg(programName, QLatin1String(command.name), QLatin1String(command.usage),
                         translated(command.summary));
    }
    text += translated(QT_TRANSLATE_NOOP("CommandLine", "  每个命令的选项：%1 <命令> --help"))
                .arg(programName) +
            QLatin1Char('\n');
    text += QLatin1Char('\n') + translated(QT_TRANSLATE_NOOP("CommandLine", "型号：")) + QLatin1Char(' ') +
            chipModelNames().join(QStringLiteral(", ")) + QLatin1Char('\n');
    return text;
}

// The option as the user wrote it, dashes included, for the error line.
QString asTyped(const QStringList& words, const QString& name) {
    // Each word is cut at its first '=' and stripped of leading dashes before comparing. For
    // example, the words {"prog", "-rat=5"} with unknown name "rat" return "-rat", exactly as
    // typed.
    for (const QString& word : words) {
        QString bare = word.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
        // The leading-dash test stops a positional word that happens to equal the option name from
        // being taken for it.
        if (bare == name && word.startsWith(QLatin1Char('-')))
            return word.section(QLatin1Char('='), 0, 0);
    }
    // Used when no word matches, so the error line still names an option.
    return QStringLiteral("--") + name;
}

}  // namespace

// A lone "--" ends the scan and the words after it are copied unchanged. For {"prog",
// "--virtual-kit", "QuorR5B", "--rate", "50"} the result is {"prog", "--virtual-kit", "--rate",
// "50"} with model "QuorR5B". For "--virtual-kit --rate 50", model stays empty. "--virtual-kit="
// sets model to an empty string, which later fails as an unknown model.
QStringList takeVirtualKitModel(const QStringList& arguments, bool& given,
                                std::optional<QString>& model) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QLatin1String("--")) {
            rest += arguments.mid(i);
            break;
        }
        if (word.startsWith(virtualKitOption + QLatin1Char('='))) {
            given = true;
            model = word.mid(virtualKitOption.size() + 1);
            rest << virtualKitOption;
        } else if (word == virtualKitOption) {
            given = true;
            rest << word;
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                model = arguments[++i];
        } else {
            rest << word;
        }
    }
    return rest;
}

// On any rejection, rate is left untouched. For example, "0", "-3", "nan", "inf" and "10000.5" are
// refused, while "10000" is accepted.
bool parseRate(const QString& text, double& rate) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0 || value > maxReportsPerSecond) return false;
    rate = value;
    return true;
}


// This is a linear search; the first name that matches wins. For example, "quork2a" gives 6.
std::uint8_t chipCodeForModel(const QString& model) {
    for (std::size_t i = 0; i < std::size(modelNames); ++i) {
        if (model.compare(QLatin1String(modelNames[i]), Qt::CaseInsensitive) == 0)
            return modelCodes[i];
    }
    return 0;
}

QStringList chipModelNames() {
    QStringList names;
    for (const char* name : modelNames) names << QLatin1String(name);
    return names;
}

QString unknownModelMessage(const QString& model) {
    return translated(QT_TRANSLATE_NOOP("CommandLine", "未知芯片型号 \"%1\"（可用的型号：%2）"))
        .arg(model, chipModelNames().join(QStringLiteral(", ")));
}

QString commandLineError(const QString& message) {
    return programName + QStringLiteral(": ") + message;
}

// Because a subcommand is recognised only in the first position, "--lang en analyze" is parsed as
// a windowed run, and "analyze" is then rejected as an extra argument.
CommandLine parseCommandLine(const QStringList& arguments) {
    // A subcommand is the first word; everything after it belongs to the subcommand.
    if (arguments.size() > 1 && !arguments[1].startsWith(QLatin1Char('-'))) {
        // An unknown first word fails here, before any option is looked at.
        if (findSubcommand(arguments[1]) == nullptr)
            return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "未知命令 %1")).arg(arguments[1]));
        CommandLine result;
        result.action = CommandLine::Action::runSubcommand;
        result.subcommand = arguments[1];
        result.subcommandArguments = arguments.mid(2);
        return result;
    }

    // With the model already removed, the parser sees --virtual-kit only as a flag with no value.
    bool virtualKitGiven = false;
    std::optional<QString> model;
    const QStringList words = takeVirtualKitModel(arguments, virtualKitGiven, model);

    QCommandLineParser parser;
    // This makes "-rate 5" mean the same as "--rate 5" instead of a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(translated(QT_TRANSLATE_NOOP("CommandLine", "触摸芯片调试工具（Quor Touch Tool V2.0）")));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption virtualKit(QStringLiteral("virtual-kit"),
                                        translated(QT_TRANSLATE_NOOP("CommandLine", "不接真实套件，使用虚拟套件；后面可跟芯片型号（默认 "
                                           "QuorK3A），例如 --virtual-kit QuorR5B")));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  translated(QT_TRANSLATE_NOOP("CommandLine", "虚拟套件每秒发送的报告数（默认 100，最多 10000）")),
                                  QStringLiteral("N"));
    const QCommandLineOption language(QStringLiteral("lang"), translated(QT_TRANSLATE_NOOP("CommandLine", "界面语言：en 或 zh")),
                                      QStringLiteral("en|zh"));
    const QCommandLineOption serial(QStringLiteral("serial"), translated(QT_TRANSLATE_NOOP("CommandLine", "只连接此序列号的套件")),
                                    QStringLiteral("SN"));
    const QCommandLineOption board(QStringLiteral("virtual-board"),
                                   translated(QT_TRANSLATE_NOOP("CommandLine", "虚拟套件的面板描述文件（JSON）：各键的空闲值、噪声、信号、焊盘电容、耦合、故障和按键时间表")),
                                   QStringLiteral("FILE"));
    parser.addOptions({virtualKit, rate, language, serial, board});

    // parse fails on unknown options and on options missing their value. Unknown names are
    // reported as the user typed them, and any other failure passes on the parser's own text.
    if (!parser.parse(words)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1")).arg(asTyped(words, unknown.first())));
        return failure(parser.errorText());
    }
    // Help is checked before version and before any value checks, so "--help --rate 0" still
    // prints the help and exits 0.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        CommandLine result;
        result.action = CommandLine::Action::print;
        result.text = helpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.action = CommandLine::Action::print;
        result.text =
            programName + QLatin1Char(' ') + QStringLiteral(QUOR_VERSION) + QLatin1Char('\n');
        return result;
    }
    // Only the first extra word is named in the error.
    if (!parser.positionalArguments().isEmpty())
        return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1")).arg(parser.positionalArguments().first()));

    CommandLine result;
    RunOptions& options = result.options;
    options.virtualKit = virtualKitGiven;
    // Without a model, chipCode keeps the RunOptions default. A model is only possible when
    // --virtual-kit was given.
    if (model) {
        options.chipCode = chipCodeForModel(*model);
        if (options.chipCode == 0) return failure(unknownModelMessage(*model));
    }
    // reportsPerSecond is written only when parseRate accepts the text, so a rejected value never
    // reaches the options.
    if (parser.isSet(rate) && !parseRate(parser.value(rate), options.reportsPerSecond)) {
        return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "--rate 的值 \"%1\" 无效：应为大于 0、不超过 %2 的每秒报告数"))
                           .arg(parser.value(rate))
                           .arg(maxReportsPerSecond));
    }
    if (parser.isSet(language)) {
        options.language = parser.value(language);
        if (options.language != QLatin1String("en") && options.language != QLatin1String("zh"))
            return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "--lang 的值 \"%1\" 无效：应为 en 或 zh")).arg(options.language));
    }
    if (parser.isSet(serial)) {
        options.serial = parser.value(serial);
        // An empty value from "--serial=" would otherwise mean "any kit", so it is refused.
        if (options.serial.isEmpty()) return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "--serial 需要一个序列号")));
    }
    if (parser.isSet(board)) {
        options.boardPath = parser.value(board);
        // The missing virtual kit is reported before an empty file name, so "--virtual-board="
        // without --virtual-kit gets the first message.
        if (!options.virtualKit)
            return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "--virtual-board 只能与 --virtual-kit 一起使用")));
        if (options.boardPath.isEmpty())
            return failure(translated(QT_TRANSLATE_NOOP("CommandLine", "--virtual-board 需要一个文件")));
    }
    // The action stays at its default, runWindows.
    return result;
}

}  // namespace quor
