/*
 * Runs the generate subcommand. Its options are parsed and checked before a headless GUI
 * application is built. Then the main window is driven as a user would: the model is picked in the
 * selector, the project is imported with the open dialog answered, and the result is saved with
 * the save dialog answered. After each step, errors the session collected or an import problem end
 * the run with exit 1. Exceptions from the run become an exit-1 error line too.
 */
#include "app/generate_command.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <exception>

#include "app/command_line.h"
#include "app/headless_session.h"
#include "mainwindow/tform1.h"
#include "registers/core/import_check.h"
#include "registers/file_actions.h"
#include "ui/find_child.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("CommandLine", text);
}

// Newlines are flattened to spaces so a multi-line message stays one error line.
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
    // QCommandLineParser skips the first word as the program name, so "generate" takes that place.
    if (!parser.parse(QStringList{QStringLiteral("generate")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(io, exitUsage,
                        translated(QT_TRANSLATE_NOOP("CommandLine", "未知选项 %1")).arg(QStringLiteral("--") + unknown.first()));
        return fail(io, exitUsage, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "多余的参数 %1")).arg(parser.positionalArguments().first()));
    // At least one of --model and --project is needed. --output is required and must not be empty.
    if (!parser.isSet(model) && !parser.isSet(project))
        return fail(io, exitUsage,
                    translated(QT_TRANSLATE_NOOP("CommandLine", "需要 --model、--project 或两者")));
    if (!parser.isSet(output) || parser.value(output).isEmpty())
        return fail(io, exitUsage, translated(QT_TRANSLATE_NOOP("CommandLine", "需要 --output 指定输出文件")));
    request.model = parser.value(model);
    request.project = parser.value(project);
    request.output = parser.value(output);
    request.compilable = parser.isSet(compilable);
    // The model name is checked before any window exists, so a bad name exits 2 without starting
    // the GUI.
    if (parser.isSet(model) && chipCodeForModel(request.model) == 0)
        return fail(io, exitUsage, unknownModelMessage(request.model));
    return exitOk;
}

// What the import's check found in a file the window loaded without a word.
QString projectProblemText(const QString& path, const registers::ImportProblem& problem) {
    // Any kind other than noConfiguration is reported as a value that is not two hex digits, on
    // the problem's line number.
    if (problem.kind == registers::ImportProblem::Kind::noConfiguration)
        return translated(QT_TRANSLATE_NOOP("CommandLine", "项目文件 %1 格式不对：没有灵敏度数组行或寄存器数据行")).arg(path);
    return translated(QT_TRANSLATE_NOOP("CommandLine",
                                        "项目文件 %1 格式不对：第 %2 行的数值不是两位十六进制数"))
        .arg(path)
        .arg(problem.lineNumber);
}

// Declared ahead so runGenerateCommand can appear before its definition.
int generateHeadless(const GenerateRequest& request, SubcommandStreams& io);

}  // namespace

int runGenerateCommand(const QStringList& arguments, SubcommandStreams& io) {
    GenerateRequest request;
    if (const int code = parseRequest(arguments, request, io); code != exitOk) return code;
    // The GUI application exists only after parsing has succeeded, and it lives for the whole run.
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
    // As a user would: the model first, then the file imported into it.
    if (!request.model.isEmpty()) {
        // The user's choice in the model selector, which runs the model switch.
        QComboBox* selector = requireChild<QComboBox>(mainWindow, QStringLiteral("ComboBox1"));
        // Qt::MatchFixedString compares without regard to case, so "quork3a" finds its row. A name
        // the selector lacks still exits 2 here.
        const int row = selector->findText(request.model, Qt::MatchFixedString);
        if (row < 0) return fail(io, exitUsage, unknownModelMessage(request.model));
        selector->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run what a
        // user's pick runs.
        Q_EMIT selector->activated(row);
    }
    if (!request.project.isEmpty()) {
        // The open dialog's answer is set before the click so the import finds it. A relative path
        // is made absolute first.
        session.answerOpen(QFileInfo(request.project).absoluteFilePath());
        requireChild<QPushButton>(mainWindow, QStringLiteral("Button4"))->click();
        // Collected errors are reported before the import's own problem.
        if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
            return fail(io, exitFailure, errors.first());
        if (const auto& problem = session.app().fileActions().lastImportProblem())
            return fail(io, exitFailure, projectProblemText(request.project, *problem));
    }
    // This also catches errors from the model switch when no project was given.
    if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
        return fail(io, exitFailure, errors.first());

    // The compilable flag is passed to the save answer as 1, or 0 when it is not set.
    session.answerSave(QFileInfo(request.output).absoluteFilePath(), request.compilable ? 1 : 0);
    requireChild<QPushButton>(mainWindow, QStringLiteral("Button5"))->click();
    if (const QStringList errors = session.takeErrors(); !errors.isEmpty())
        return fail(io, exitFailure, errors.first());
    return exitOk;
}

}  // namespace
}  // namespace quor
