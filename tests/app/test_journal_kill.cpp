// A recording killed with SIGKILL comes back from its journal: every report logged more than a
// second before the kill, in order and unchanged, and the recovered file is what a save writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/recover_command.h"
#include "recording/journal_file.h"
#include "recording/waveform_log.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

using Clock = std::chrono::steady_clock;

struct Received {
    std::string line;
    Clock::time_point at;
};

// Reads the child's lines until `enough` arrived or the child ended; then the rest after a kill.
class ChildLines {
  public:
    explicit ChildLines(int fd) : fd_(fd) {}
    bool readUntil(std::size_t enough, std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (lines.size() < enough && Clock::now() < deadline) {
            if (!readSome()) return false;
        }
        return lines.size() >= enough;
    }
    void drain() {
        while (readSome()) {
        }
    }
    std::vector<Received> lines;

  private:
    bool readSome() {
        char buffer[65536];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        const auto now = Clock::now();
        pending_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines.push_back({pending_.substr(0, end), now});
            pending_.erase(0, end + 1);
        }
        return true;
    }
    int fd_;
    std::string pending_;
};

TEST(JournalKill, AKilledRecordingComesBackUpToTheLastSecond) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(QUOR_JOURNAL_KILL_CHILD, QUOR_JOURNAL_KILL_CHILD, dir.path().c_str(), nullptr);
        _exit(127);
    }
    ::close(pipeFds[1]);
    ChildLines received(pipeFds[0]);
    // A few seconds of reports, counted on what the child logged, not on a clock.
    const bool enough = received.readUntil(4000, std::chrono::seconds(120));
    const auto killedAt = Clock::now();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    received.drain();
    ::close(pipeFds[0]);
    ASSERT_TRUE(enough) << "the recording process logged " << received.lines.size()
                        << " reports before it ended";
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto journals = journal::abandonedJournals(dir.path());
    ASSERT_EQ(journals.size(), 1u);
    WaveformLog back;
    ASSERT_EQ(back.adoptJournal(journals[0], {}, true), "");

    // The journal holds a prefix of what was logged, and nothing else.
    ASSERT_LE(back.lineCount(), received.lines.size());
    for (std::size_t i = 0; i < back.lineCount(); ++i) {
        ASSERT_EQ(back.line(i), received.lines[i].line) << "line " << i;
    }
    std::size_t loggedBeforeLastSecond = 0;
    while (loggedBeforeLastSecond < received.lines.size() &&
           received.lines[loggedBeforeLastSecond].at <= killedAt - std::chrono::seconds(1)) {
        ++loggedBeforeLastSecond;
    }
    EXPECT_GE(back.lineCount(), loggedBeforeLastSecond);
    EXPECT_GT(loggedBeforeLastSecond, 1000u);
    std::printf("logged %zu reports, %zu of them more than 1 s before the kill; recovered %zu\n",
                received.lines.size(), loggedBeforeLastSecond, back.lineCount());

    // `recover` writes what a save of those lines writes.
    const auto recovered = dir.path() / "recovered.txt";
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SubcommandStreams io{outStream, errStream};
    ASSERT_EQ(runRecoverCommand({QString::fromStdString(journals[0].string()), "--output",
                                 QString::fromStdString(recovered.string())},
                                io),
              0)
        << err.toStdString();
    ASSERT_EQ(back.save(dir.path() / "saved.txt"), "");
    std::ifstream a(recovered, std::ios::binary);
    std::ifstream b(dir.path() / "saved.txt", std::ios::binary);
    const std::string recoveredText{std::istreambuf_iterator<char>(a), {}};
    const std::string savedText{std::istreambuf_iterator<char>(b), {}};
    EXPECT_EQ(recoveredText, savedText);
    std::string expected;
    for (std::size_t i = 0; i < back.lineCount(); ++i) expected += received.lines[i].line + "\r\n";
    EXPECT_EQ(recoveredText, expected);
    // The set-up the recording kept goes beside it.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "recovered.json"));
}

}  // namespace
}  // namespace quor
