#include "app/generate_command.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <exception>

#include "app/command_line.h"
#include "app/headless_session.h"
#include "mainwindow/tform1.h"
#include "registers/core/import_check.h"
#include "registers/core/import_parser.h"
#include "ui/find_child.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("CommandLine", text);
}

int fail(SubcommandStreams& io, int code, const QString& message) {
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    io.err << commandLineError(QStringLiteral("generate: ") + line) << Qt::endl;
    return code;
}

struct GenerateRequest {
    QString model;
    QString project;
    QString output;
    bool compilable = false;
};

// Exit code 0 and the request, or the exit code of a bad command line.
int parseRequest(const QStringList& arguments, GenerateRequest& request, SubcommandStreams& io) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("MODEL"));
    const QCommandLineOption project(QStringLiteral("project"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption compilable(QStringLiteral("compilable"), QString());
    parser.addOptions({model, project, output, compilable});
    if (!parser.parse(QStringList{QStringLiteral("generate")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(io, exitUsage,
                        translated(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1")).arg(QStringLiteral("--") + unknown.first()));
        return fail(io, exitUsage, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1")).arg(parser.positionalArguments().first()));
    if (parser.isSet(model) == parser.isSet(project))
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "需要 --model 或 --project 中的一个")));
    if (!parser.isSet(output) || parser.value(output).isEmpty())
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "需要 --output 指定输出文件")));
    request.model = parser.value(model);
    request.project = parser.value(project);
    request.output = parser.value(output);
    request.compilable = parser.isSet(compilable);
    if (parser.isSet(model) && chipCodeForModel(request.model) == 0)
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "未知芯片型号 \"%1\"")).arg(request.model));
    return exitOk;
}

// The same reading as the window's import, plus the checks a script needs: the file can be
// read and holds a configuration whose values are all hex digits.
QString projectProblem(const QString& path) {
    if (QFileInfo(path).isDir()) return translated(QT_TRANSLATE_NOOP("CommandLine", "无法读取项目文件 %1：这是一个文件夹")).arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return translated(QT_TRANSLATE_NOOP("CommandLine", "无法读取项目文件 %1：%2")).arg(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return translated(QT_TRANSLATE_NOOP("CommandLine", "无法读取项目文件 %1：%2")).arg(path, file.errorString());
    std::vector<std::string> lines;
    for (const std::string& line : registers::splitLines(
             std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        const QByteArray latin1 = QString::fromUtf8(line).toLatin1();
        lines.emplace_back(latin1.constData(), static_cast<std::size_t>(latin1.size()));
    }
    const auto problem = registers::findImportProblem(lines);
    if (!problem) return QString();
    if (problem->kind == registers::ImportProblem::Kind::noConfiguration)
        return translated(QT_TRANSLATE_NOOP("CommandLine", "项目文件 %1 格式不对：没有灵敏度数组行或寄存器数据行")).arg(path);
    return translated(QT_TRANSLATE_NOOP("CommandLine", "项目文件 %1 格式不对：第 %2 行的数值不是两位十六进制数"))
        .arg(path)
        .arg(problem->lineNumber);
}

int generateHeadless(const GenerateRequest& request, SubcommandStreams& io);

}  // namespace

int runGenerateCommand(const QStringList& arguments, SubcommandStreams& io) {
    GenerateRequest request;
    if (const int code = parseRequest(arguments, request, io); code != exitOk) return code;
    if (!request.project.isEmpty()) {
        if (const QString problem = projectProblem(request.project); !problem.isEmpty())
            return fail(io, exitFailure, problem);
    }
    HeadlessGuiApplication gui;
    try {
        return generateHeadless(request, io);
    } catch (const std::exception& error) {
        return fail(io, exitFailure, QString::fromUtf8(error.what()));
    }
}

namespace {

int generateHeadless(const GenerateRequest& request, SubcommandStreams& io) {
    HeadlessSession session;
    TForm1& mainWindow = session.app().form1();
    if (!request.model.isEmpty()) {
        // The user's choice in the model selector, which runs the model switch.
        QComboBox* selector = requireChild<QComboBox>(mainWindow, QStringLiteral("ComboBox1"));
        const int row = selector->findText(request.model, Qt::MatchFixedString);
        if (row < 0) return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "未知芯片型号 \"%1\"")).arg(request.model));
        selector->setCurrentIndex(row);
        Q_EMIT selector->activated(row);
    } else {
        session.answerOpen(QFileInfo(request.project).absoluteFilePath());
        requireChild<QPushButton>(mainWindow, QStringLiteral("Button4"))->click();
    }
    if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
        return fail(io, exitFailure, errors.first());

    session.answerSave(QFileInfo(request.output).absoluteFilePath(), request.compilable ? 1 : 0);
    requireChild<QPushButton>(mainWindow, QStringLiteral("Button5"))->click();
    if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
        return fail(io, exitFailure, errors.first());
    return exitOk;
}

}  // namespace
}  // namespace quor
