// The recording process the journal kill test starts and kills: the whole application on a
// virtual kit streaming waveform reports at 1 000 reports/s into a journal in the folder given
// as the first argument. Each report the waveform log takes is also written to standard output
// as its line (hex), so that the test knows what was logged and when.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <string>

#include "app/recording_journal.h"
#include "app/report_dispatch.h"
#include "mainwindow/tform1.h"
#include "tests/support/app_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    quor::test::AppFixture fx;
    fx.app->recordingJournal().useFolder(argv[1]);
    quor::WaveformLog& log = fx.form1().waveformLog();
    quor::ReportDispatch& dispatch = fx.app->dispatch();
    const auto metered = dispatch.waveformLogged;
    dispatch.waveformLogged = [&] {
        metered();
        std::string line = log.line(log.lineCount() - 1) + "\n";
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(1, line.data() + done, line.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<std::size_t>(n);
        }
    };
    fx.form1().findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    fx.kit.setReportsPerSecond(1000);
    fx.kit.setStreaming(true);
    return QApplication::exec();
}
