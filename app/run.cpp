#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <shellapi.h>
#endif

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/command_line.h"
#include "app/headless_session.h"
#include "app/kit_backend.h"
#include "app/language.h"
#include "app/recording_journal.h"
#include "app/remembered_kit_choice.h"
#include "app/subcommands.h"
#include "app/user_settings.h"
#include "mainwindow/tform1.h"
#include "recording/journal_file.h"
#include "ui/kit_chooser_dialog.h"
#include "ui/local_path.h"
#include "ui/real_platform.h"

namespace quor {
namespace {

void showError(const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Quor Touch Tool"), message);
}

// An exception escaping a window behaviour ends the run the same way as one escaping start-up:
// an error box with its message, then exit code 0.
class GuardedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            showError(QString::fromUtf8(error.what()));
        } catch (...) {
            showError(QString());
        }
        QApplication::exit(0);
        return false;
    }
};

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
#ifdef _WIN32
    // argv holds the words in the 8-bit code page, which cannot spell every file name; the
    // system keeps the command line as typed.
    int count = 0;
    if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(words[i]);
        LocalFree(words);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runWindows(int argc, char** argv, const RunOptions& options,
               const virtualkit::BoardDescription& board) {
    const std::unique_ptr<QApplication> qtApp = makeGuiApplication(argc, argv);
    installLanguage(*qtApp, options.language);  // before any window
    try {
        RealMessageBoxes boxes;
        RealFileDialogs dialogs;
        RealPause pause;
        const KitBackend kit = makeKitBackend(options, board);
        KitChooserDialog chooserDialog;
        const std::unique_ptr<QSettings> settings = openUserSettings();
        RememberedKitChoice kitChoice(chooserDialog, *settings, options.serial.toStdString());
        Platform platform{kit.hid.get(),           &boxes,    &dialogs, &pause,
                          kit.deviceChanges.get(), &kitChoice};
        Application app(platform);
        app.recordingJournal().useFolder(journal::userFolder());
        app.form1().show();
        // Once the main window is up: what a run that did not end normally left behind.
        const int keepDays =
            settings->value(QStringLiteral("recordings/keepDays"), RecordingJournal::defaultKeepDays)
                .toInt();
        QTimer::singleShot(0, &app.form1(),
                           [&app, keepDays] { app.recordingJournal().offerLeftBehind(keepDays); });
        QApplication::exec();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
    return exitOk;
}

}  // namespace

// No application display name is set: the platform would append it to every window title.
std::unique_ptr<QApplication> makeGuiApplication(int& argc, char** argv) {
    return std::make_unique<GuardedApplication>(argc, argv);
}

std::optional<virtualkit::BoardDescription> loadVirtualBoard(const RunOptions& options,
                                                             QTextStream& err) {
    if (options.boardPath.isEmpty()) return virtualkit::defaultBoard();
    const std::filesystem::path path = localPath(options.boardPath);
    const virtualkit::BoardResult result = virtualkit::readBoardFile(path);
    if (result.board) return result.board;
    err << commandLineError(options.boardPath + QStringLiteral(": ") +
                            QString::fromLocal8Bit(result.error.data(),
                                                   static_cast<qsizetype>(result.error.size())))
        << Qt::endl;
    return std::nullopt;
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::print:
            out << line.text;
            out.flush();
            return exitOk;
        case CommandLine::Action::fail:
            err << line.text << Qt::endl;
            return exitUsage;
        case CommandLine::Action::runSubcommand: {
            SubcommandStreams io{out, err};
            const int code =
                runSubcommand(*findSubcommand(line.subcommand), line.subcommandArguments, io);
            out.flush();
            err.flush();
            return code;
        }
        case CommandLine::Action::runWindows:
            // A board file that cannot be used stops the run before any window.
            if (!loadVirtualBoard(line.options, err)) return exitUsage;
            break;
    }
    return -1;
}

// The command line is read before any QApplication exists: help, version, errors and the
// subcommands need no display. Only a windowed run makes the application and its windows.
int runApplication(int argc, char** argv) {
    const QStringList arguments = argumentList(argc, argv);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::runSubcommand) {
        // The application carries the translation of the subcommand's messages; one that drives
        // the windows gets an offscreen one. A subcommand's --lang is for this run only.
        std::optional<HeadlessGuiApplication> gui;
        std::optional<QCoreApplication> core;
        if (findSubcommand(line.subcommand)->needsWindows)
            gui.emplace();
        else
            core.emplace(argc, argv);
        installLanguage(*QCoreApplication::instance(), requestedLanguage(arguments),
                        LanguageRequest::thisRunOnly);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runCommandLine(arguments, out, err);
    }
    if (line.action != CommandLine::Action::runWindows) {
        // Help, version and errors need no display; a core application carries the translation
        // (the line is parsed again below, now translated).
        QCoreApplication coreApp(argc, argv);
        installLanguage(coreApp, requestedLanguage(arguments));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runCommandLine(arguments, out, err);
    }
    QTextStream err(stderr);
    const std::optional<virtualkit::BoardDescription> board = loadVirtualBoard(line.options, err);
    if (!board) return exitUsage;
    return runWindows(argc, argv, line.options, *board);
}

}  // namespace quor
