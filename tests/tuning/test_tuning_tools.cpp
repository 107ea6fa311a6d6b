// The tuning tools on the whole application: key-value recording and touch margins on the main
// window, the recorded set-up beside waveform data, the waveform statistics panel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/application.h"
#include "app/language.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/live_display_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"
#include "tuning/core/analyze_command.h"
#include "tuning/core/key_value_recording.h"
#include "tuning/key_value_recorder.h"
#include "tuning/touch_margins_window.h"
#include "ui/status_line.h"
#include "waveform/tform3.h"
#include "waveform/waveform_setup_bar.h"
#include "waveform/waveform_stats_panel.h"

namespace quor::test {
namespace {

// A key-values report with a raw value per key (keys 0..7) and a touch mask.
std::vector<std::uint8_t> keyValuesReport(const std::vector<std::uint16_t>& raw,
                                          std::uint16_t touchMask) {
    // Builds the report with makeReport, setting bytes 57 and 58 to the touch mask's high and low
    // bytes, with bit k for key k.
    std::vector<std::uint8_t> r =
        AppFixture::makeReport(0x5A, {{57, static_cast<std::uint8_t>(touchMask >> 8)},
                                      {58, static_cast<std::uint8_t>(touchMask & 0xFF)}});
    // Raw values go big-endian in two bytes per key from byte 7, with key 0 at 7 and 8 and key 1
    // at 9 and 10. For example, 300 (0x012C) puts 0x01 at 7 and 0x2C at 8. Keys past raw's size
    // keep what makeReport gave them.
    for (std::size_t k = 0; k < raw.size(); ++k) {
        r[7 + 2 * k] = static_cast<std::uint8_t>(raw[k] >> 8);
        r[8 + 2 * k] = static_cast<std::uint8_t>(raw[k] & 0xFF);
    }
    // The check byte is made last so it covers the raw values just written. It is the low byte of
    // the complement of the sum of bytes 1 to 63; byte 0 is not summed.
    unsigned sum = 0;
    for (std::size_t i = 1; i < 64; ++i) sum += r[i];
    r[64] = static_cast<std::uint8_t>(~sum);
    return r;
}

// Fixture over the whole application whose report() feeds key-values reports on a clock the test
// controls.
class TuningTools : public ::testing::Test {
  protected:
    // Clears frames and boxes left by connecting. It then has the recorder and the set-up bar read
    // the test's clock, so recorded times and the saved rate follow report() rather than real
    // time.
    void SetUp() override {
        fx.clearFrames();
        fx.boxes.shown.clear();  // the connection message
        fx.app->keyValueRecorder().steadySeconds = [this] { return clock; };
        fx.app->waveformSetUp().steadySeconds = [this] { return clock; };
        // Wall-clock milliseconds are a constant base plus the clock in ms; at the starting 100 s
        // that is the base plus 100000.
        fx.app->waveformSetUp().wallClockMs = [this] {
            return qint64{1'800'000'000'000} + static_cast<qint64>(clock * 1000);
        };
    }
    // A report that arrives at the clock's time, 10 ms after the one before.
    void report(const std::vector<std::uint16_t>& raw, std::uint16_t mask) {
        // The report is stamped with the clock's time before the clock moves on, so the first
        // report is at 100.00 s and the next at 100.01 s.
        fx.applyReport(keyValuesReport(raw, mask), steadyAt(clock));
        clock += 0.01;
    }
    TForm1& form1() { return fx.form1(); }
    TForm3& form3() { return fx.form3(); }
    KeyValueRecorder& recorder() { return fx.app->keyValueRecorder(); }
    TouchMarginsWindow& margins() { return fx.app->touchMargins(); }
    WaveformSetUpBar& setUpBar() { return fx.app->waveformSetUp(); }
    // The waveform window's line about its last file action.
    QString fileStatus() { return form3().fileStatusLine().text(); }

    AppFixture fx;
    TempDir dir;
    // Seconds on the steady clock; only report() and the tests move it.
    double clock = 100.0;
};

// --- key-value recording ---------------------------------------------------------------------

TEST_F(TuningTools, RecordingWritesOneRowPerReportWithAVisibleMark) {
    const auto path = dir.path() / "keys.csv";
    // The queued answer accepts the save dialog with that path.
    fx.dialogs.answers.push_back({true, qpath(path)});
    // One button both starts and stops; the first click asks for the file.
    recorder().button()->click();
    ASSERT_TRUE(recorder().recording());
    EXPECT_EQ(fx.dialogs.requests.back().filter, QStringLiteral("*.csv||*.*"));
    EXPECT_EQ(recorder().button()->text(), QStringLiteral("● 停止录制"));

    report({20, 300, 0}, 0x0000);  // 300 shows as 199, 0 as 1
    report({130, 25, 5}, 0x0001);
    recorder().button()->click();
    EXPECT_FALSE(recorder().recording());
    EXPECT_EQ(recorder().button()->text(), QStringLiteral("录制键值"));

    const std::string recorded = fileText(path);
    // One time column, then each key's value and touch bit. Times count from the first row and
    // lines end in CRLF. Keys the report left at zero show as 1, and mask bit 0 sets only
    // K00_touch.
    EXPECT_EQ(recorded,
              "time_s,K00,K00_touch,K01,K01_touch,K02,K02_touch,K03,K03_touch,K04,K04_touch,"
              "K05,K05_touch,K06,K06_touch,K07,K07_touch\r\n"
              "0.000000,20,0,199,0,1,0,1,0,1,0,1,0,1,0,1,0\r\n"
              "0.010000,130,1,25,0,5,0,1,0,1,0,1,0,1,0,1,0\r\n");
    // After stop, a report changes nothing in the file.
    report({20}, 0);  // not recording any more
    EXPECT_EQ(fileText(path), recorded);
}

// Fails from the n-th write on; the bytes before stay in `kept`.
class FailingOutput : public RecordingOutput {
  public:
    // kept is held by reference, so the test reads what was written after the output is gone.
    FailingOutput(std::string& kept, int failFrom) : kept_(kept), failFrom_(failFrom) {}
    bool write(std::string_view bytes) override {
        // The count goes up before the check. With failFrom 3, the first and second writes are
        // kept and the third and every later one fail.
        if (++writes_ >= failFrom_) return false;
        kept_ += bytes;
        return true;
    }
    // Close never fails, so only the write fault is tested.
    bool close() override { return true; }
    // The text the recorder is expected to show in its message.
    std::string error() const override { return "No space left on device"; }

  private:
    std::string& kept_;
    int failFrom_;
    int writes_ = 0;
};

TEST_F(TuningTools, AWriteErrorStopsTheRecordingKeepsItsRowsAndSaysSo) {
    std::string kept;
    // Replaces how the recorder opens its file, so the path passed to start is never touched.
    recorder().openOutput = [&kept](const QString&, std::string&) {
        return std::make_unique<FailingOutput>(kept, 3);  // header, one row, then the fault
    };
    // The header is the first write, so start succeeds.
    ASSERT_TRUE(recorder().start(QStringLiteral("/somewhere/keys.csv")));
    // The first row is the second write and still goes through, with no message.
    report({20}, 0);
    EXPECT_TRUE(recorder().recording());
    EXPECT_TRUE(fx.boxes.shown.empty());
    // The second row is the third write. It fails, the recording stops, and one message gives the
    // cause, the error text and the one row kept.
    report({21}, 0);
    EXPECT_FALSE(recorder().recording());
    EXPECT_EQ(recorder().button()->text(), QStringLiteral("录制键值"));
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("录制已停止")));
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("No space left on device")));
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("1 行")));
    // Two line ends: the header and the one row.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2);
}

TEST_F(TuningTools, AnUnwritableRecordingPathIsReportedAndNothingStarts) {
    // The folder does not exist, so opening fails at start and no recording begins.
    EXPECT_FALSE(recorder().start(qpath(dir.path() / "no-such-folder" / "keys.csv")));
    EXPECT_FALSE(recorder().recording());
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.startsWith(QStringLiteral("无法写入文件")));
}

// The reader stamps each report as it hands it over; reports that then wait and are shown in one
// run keep those times in the recording, not the time they were drawn.
TEST_F(TuningTools, RowsOfReportsShownTogetherKeepTheTimesTheyArrivedAt) {
    auto ticks = std::make_shared<std::atomic<int>>(0);
    // Each report is stamped 7 ms after the one before, starting from 1000.007 s, unlike the
    // fixture's 10 ms.
    fx.link().setArrivalClock([ticks] { return steadyAt(1000.0 + 0.007 * ++*ticks); });
    fx.link().connect();  // a reader takes the clock when it starts
    ASSERT_TRUE(fx.settle());
    // The recorder's own clock is frozen at 1000 s, so any spacing in the file can come only from
    // the arrival stamps.
    recorder().steadySeconds = [] { return 1000.0; };
    const auto path = dir.path() / "keys.csv";
    ASSERT_TRUE(recorder().start(qpath(path)));

    // With decoding off, the reports wait unread in the link.
    fx.link().setDecodingEnabled(false);
    fx.kit.step(5);
    // Waits until all five are waiting, so they are handed over in one run.
    ASSERT_TRUE(fx.settleUntil([this] { return fx.link().pendingReports() == 5; }));
    fx.link().setDecodingEnabled(true);  // all five in one run
    // Turning decoding back on handed all five over inside that call.
    EXPECT_EQ(fx.link().pendingReports(), 0u);
    recorder().stop();

    std::vector<double> times;
    const RecordingReadResult read =
        readKeyValueRecording(path, [&](double seconds, std::span<const std::uint32_t>,
                                        std::uint16_t) { times.push_back(seconds); });
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(times.size(), 5u);
    // Times count from the frozen start at 1000 s, and the reports arrived after it.
    EXPECT_GT(times[0], 0.0);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.007, 1e-9);
}

// --- touch margins ---------------------------------------------------------------------------

TEST_F(TuningTools, LiveMarginsAndASuggestionAppliedLikeATypedThreshold) {
    // Drops any live figures gathered before, so only the four reports below count.
    margins().resetLive();
    // Touched state comes from the mask. K00 is untouched in the first two reports and touched in
    // the last two; K01 is touched only in the last.
    report({20, 100}, 0x0000);
    report({30, 110}, 0x0000);
    report({130, 100}, 0x0001);
    report({120, 105}, 0x0003);
    // K00: untouched up to 30, touched from 120; marker 8 x 4 = 32. Middle 75: step 9 (72).
    KeyMargin m = margins().margin(0);
    EXPECT_EQ(m.marker, 32);
    // Smallest touched value minus the marker: 120 - 32 = 88.
    EXPECT_EQ(m.detectionMargin, 88);
    // The marker minus the largest untouched value: 32 - 30 = 2.
    EXPECT_EQ(m.falseMargin, 2);
    // 75 / 8 = 9.375, which rounds to 9.
    EXPECT_EQ(m.suggestedThreshold, 9);
    // K01: touched 105 lies below the untouched 110.
    EXPECT_EQ(margins().margin(1).separation, Separation::overlap);
    margins().refresh();
    EXPECT_EQ(margins().table()->rowCount(), 8);
    // Column 7 carries each key's verdict or suggestion.
    EXPECT_TRUE(margins().table()->item(1, 7)->text().contains(QStringLiteral("重叠")));
    EXPECT_EQ(margins().table()->item(0, 7)->text(), QStringLiteral("建议阀值 9"));

    // The frames of the normal path: 9 typed into Edit18 and Enter.
    typeAndEnter(form1().Edit(18), QStringLiteral("9"));
    const auto typed = fx.frames();
    ASSERT_FALSE(typed.empty());
    typeAndEnter(form1().Edit(18), QStringLiteral("4"));
    fx.clearFrames();

    // Each row's Apply button is a child of the table, named ApplyButton followed by the key
    // number.
    auto* apply = margins().table()->findChild<QPushButton*>(QStringLiteral("ApplyButton0"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_EQ(fx.frames(), typed);
    // The box shows the value as typed, and the state holds it.
    EXPECT_EQ(form1().Edit(18)->text(), QStringLiteral("9"));
    EXPECT_EQ(fx.state().keyThreshold(0), 9);
    // Threshold 9 gives a marker of 8 x 9 = 72, and the false margin becomes 72 - 30 = 42.
    EXPECT_EQ(margins().margin(0).marker, 72);
    EXPECT_EQ(margins().margin(0).falseMargin, 42);
}

TEST_F(TuningTools, ApplyAllTakesEverySuggestionAndSkipsKeysWithout) {
    margins().resetLive();
    report({10, 10, 10}, 0x0000);
    report({100, 60, 11}, 0x0007);
    // K00 middle 55 -> 7; K01 middle 35 -> 4 (already 4, still written); K02 no step in 10..11.
    EXPECT_EQ(margins().applyAll(), 2);
    EXPECT_EQ(fx.state().keyThreshold(0), 7);
    EXPECT_EQ(fx.state().keyThreshold(1), 4);
    // K02 keeps 4 because it had no suggestion.
    EXPECT_EQ(fx.state().keyThreshold(2), 4);
    // A written box shows the typed form, "4"; K02's box, not written, keeps "04H".
    EXPECT_EQ(form1().Edit(19)->text(), QStringLiteral("4"));
    EXPECT_EQ(form1().Edit(20)->text(), QStringLiteral("04H"));
    const auto frames = fx.frames();
    ASSERT_EQ(frames.size(), 2u);
    // One register write per suggestion, in key order: register 0x00 with 7, then 0x01 with 4.
    EXPECT_TRUE(isRegisterWrite(frames[0], 0x00, 7));
    EXPECT_TRUE(isRegisterWrite(frames[1], 0x01, 4));
}

TEST_F(TuningTools, MarginsFromARecordingAndABadRecording) {
    const auto path = dir.path() / "rec.csv";
    {
        std::string error;
        // The writer lives only in this block, so the file is complete before it is loaded.
        KeyValueRecordingWriter w(openRecordingFile(path, error), 2);
        const std::vector<std::uint32_t> idle{40, 50};
        const std::vector<std::uint32_t> touched{160, 150};
        w.writeRow(0, idle, 0);
        // The touched row is 10 ms later, with both mask bits set.
        w.writeRow(0.01, touched, 0x3);
    }
    ASSERT_TRUE(margins().loadRecording(qpath(path)));
    // Two keys, as the writer was given; the margins now come from the file's rows.
    EXPECT_EQ(margins().keyCount(), 2);
    EXPECT_EQ(margins().margin(0).suggestedThreshold, 13);  // middle 100 -> 12.5 -> 13
    EXPECT_EQ(margins().margin(1).suggestedThreshold, 13);  // middle 100
    // The source label names the loaded file.
    EXPECT_TRUE(margins().sourceLabel()->text().contains(QStringLiteral("rec.csv")));
    report({20}, 0);  // live reports do not change a recording's margins
    // Threshold 4 gives a marker of 32, so K00's margin is still its recorded 160 minus 32.
    EXPECT_EQ(margins().margin(0).detectionMargin, 160 - 32);

    // A header that is not a recording's makes the load fail.
    std::ofstream(dir.path() / "bad.csv") << "channel,baseline\r\n";
    EXPECT_FALSE(margins().loadRecording(qpath(dir.path() / "bad.csv")));
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.startsWith(QStringLiteral("无法读取录制文件")));
    EXPECT_EQ(margins().keyCount(), 2);  // the loaded recording stays
}

// The virtual kit's finger presses K00, then K01, each with a smooth rise and fall, and the chip
// sets and clears their touch bits with its hysteresis (above 32, below 24 at threshold 4). A
// recording of that, loaded into the margins, suggests a threshold for both keys: the values the
// bit's edges put on the wrong side do not count.
TEST_F(TuningTools, ARecordedCleanPressGetsASuggestion) {
    // The finger is on in this fixture, and 50 steps before start put the recording's first rows
    // inside K00's press.
    fx.kit.step(50);  // the recording starts while K00 is held
    ASSERT_TRUE(fx.settle());
    const auto path = dir.path() / "press.csv";
    ASSERT_TRUE(recorder().start(qpath(path)));
    // Twenty chunks of ten reports, settling after each so the recorder writes every one.
    for (int i = 0; i < 20; ++i) {
        fx.kit.step(10);
        ASSERT_TRUE(fx.settle());
    }
    recorder().stop();

    ASSERT_TRUE(margins().loadRecording(qpath(path)));
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        const KeyMargin m = margins().margin(key);
        // Both keys come out separated despite the rows at the bit's edges.
        EXPECT_EQ(m.separation, Separation::separated);
        ASSERT_TRUE(m.suggestedThreshold.has_value());
        // The table's column 7 carries the same suggestion.
        EXPECT_EQ(margins().table()->item(key, 7)->text(),
                  QStringLiteral("建议阀值 %1").arg(*m.suggestedThreshold));
    }
}

// --- recorded set-up ---------------------------------------------------------------------------

TEST_F(TuningTools, SavingWritesTheSidecarAndImportShowsItWithoutChangingAnything) {
    SessionState& s = fx.state();
    // 101 reports with values cycling through 100, 101 and 102, each 10 ms after the one before.
    // That spacing gives the sidecar's rate of 100 per second.
    for (int i = 0; i < 101; ++i) {
        fx.applyReport(waveformReportAll(static_cast<std::uint16_t>(100 + i % 3)));
        clock += 0.01;
    }
    // Set in the state only, with no frame, so the sidecar records the state as it stands.
    s.keyThreshold(3) = 12;
    // Snapshot of the image with K03 at 12, to compare with what the import brings back.
    const std::array<std::uint8_t, 30> savedImage = s.registerImage;
    const auto data = dir.path() / "VuveZaruzChanel.txt";
    fx.dialogs.answers.push_back({true, qpath(data)});
    // Button(3) saves, and the queued answer gives the path.
    form3().Button(3)->click();

    // The data file stays the log's lines, the sidecar sits beside it.
    const std::string bytes = fileText(data);
    // One line per report.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 101);
    EXPECT_EQ(bytes.substr(0, 4), "003B");
    // The sidecar takes the data file's name with .json.
    QFile json(qpath(dir.path() / "VuveZaruzChanel.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(o.value(QStringLiteral("chipModel")).toString(), QStringLiteral("QuorK3A"));
    EXPECT_EQ(o.value(QStringLiteral("chipCode")).toInt(), 1);
    EXPECT_EQ(o.value(QStringLiteral("busAddress")).toInt(), 0xAC);
    EXPECT_EQ(o.value(QStringLiteral("sensitivity")).toInt(), 2);
    // Index 3 holds the threshold set above.
    EXPECT_EQ(o.value(QStringLiteral("thresholds")).toArray().at(3).toInt(), 12);
    EXPECT_EQ(o.value(QStringLiteral("programVersion")).toString(), QStringLiteral("2.0"));
    // 100 per second, from the 10 ms spacing of the clock.
    EXPECT_NEAR(o.value(QStringLiteral("reportRate")).toDouble(), 100.0, 1e-6);
    EXPECT_EQ(o.value(QStringLiteral("startTime")).toString(),
              QStringLiteral("2027-01-15T08:01:40.000Z"));
    EXPECT_TRUE(fileStatus().endsWith(QStringLiteral("设置保存在 ") +
                                      qpath(dir.path() / "VuveZaruzChanel.json")))
        << fileStatus().toStdString();

    // Importing shows the set-up, uses its rate on the time axis, and changes nothing.
    s.keyThreshold(3) = 5;
    fx.clearFrames();
    fx.dialogs.answers.push_back({true, qpath(data)});
    // Button(4) imports, and the same data file is chosen.
    form3().Button(4)->click();
    ASSERT_TRUE(setUpBar().importedSetUp());
    EXPECT_EQ(setUpBar().importedSetUp()->registerImage, savedImage);
    EXPECT_EQ(s.keyThreshold(3), 5);
    // The import sends no frame.
    EXPECT_TRUE(fx.frames().empty());
    EXPECT_TRUE(setUpBar().statusLine()->text().contains(QStringLiteral("QuorK3A")));
    EXPECT_TRUE(setUpBar().statusLine()->text().contains(QStringLiteral("100.0/秒")));
    // The Apply button appears once a set-up is shown.
    EXPECT_FALSE(setUpBar().applyButton()->isHidden());
    // With a rate known, the x axis is in seconds.
    EXPECT_EQ(form3().Chart1->xAxis->label(), QStringLiteral("时间 (秒)"));

    // Applying goes the way of a project import: boxes, then the whole image in one frame.
    setUpBar().applyButton()->click();
    EXPECT_EQ(s.keyThreshold(3), 12);
    // Edit(21), K03's box, shows 12 in hex form.
    EXPECT_EQ(form1().Edit(21)->text(), QStringLiteral("0CH"));
    const auto frames = fx.frames();
    ASSERT_FALSE(frames.empty());
    const auto& last = frames.back();
    EXPECT_EQ(last[4], 0xAF);
    // The last frame carries the whole 30-byte image from byte 7.
    EXPECT_TRUE(std::equal(savedImage.begin(), savedImage.end(), last.begin() + 7));
}

TEST_F(TuningTools, AMissingOrMalformedSidecarChangesNothingAndSaysSo) {
    const auto data = dir.path() / "rec.txt";
    // One line of 130 zeros serves as the data file; its content does not matter here.
    std::ofstream(data, std::ios::binary) << std::string(130, '0') << "\r\n";
    // A valid sidecar of the current set-up at 100 per second, the base that every case changes.
    QJsonObject good =
        QJsonDocument::fromJson(sidecarJson(currentSetUp(fx.state(), 100.0, {}))).object();
    // Copies the good object and replaces one field, so each case has exactly one fault.
    auto with = [&good](const char* field, const QJsonValue& value) {
        QJsonObject o = good;
        o[QString::fromLatin1(field)] = value;
        return QJsonDocument(o).toJson();
    };
    QJsonArray shortImage{1, 2, 3};
    struct Case {
        const char* name;
        std::optional<QByteArray> sidecar;  // none: no file
        const char* says;
    };
    // Each case names its fault and a text the status must contain; "too large" is 2 MiB of
    // spaces.
    const std::vector<Case> cases{
        {"missing", std::nullopt, "未找到设置文件"},
        {"not json", QByteArray("{\"chipCode\": 1,"), "格式错误"},
        {"an array", QByteArray("[1, 2]"), "格式错误"},
        {"unknown chip", with("chipCode", 9), "chipCode"},
        {"model and code disagree", with("chipModel", QStringLiteral("QuorK4B")), "chipModel"},
        {"short image", with("registerImage", shortImage), "registerImage"},
        {"threshold off the image",
         with("thresholds", QJsonArray{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}),
         "thresholds"},
        {"byte out of range", with("busAddress", 256), "busAddress"},
        {"rate of zero", with("reportRate", 0), "reportRate"},
        {"bad time", with("startTime", QStringLiteral("yesterday")), "startTime"},
        {"other format", with("format", QStringLiteral("x")), "format"},
        {"too large", QByteArray(2 * 1024 * 1024, ' '), "过大"},
    };
    // Snapshot to show that no case changes the register image.
    const std::array<std::uint8_t, 30> image = fx.state().registerImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time, so the missing case finds no file and every other case finds a fresh
        // one.
        QFile::remove(qpath(dir.path() / "rec.json"));
        if (c.sidecar) {
            QFile f(qpath(dir.path() / "rec.json"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.sidecar);
        }
        fx.clearFrames();
        fx.dialogs.answers.push_back({true, qpath(data)});
        form3().Button(4)->click();
        // No set-up is taken, and Apply stays hidden.
        EXPECT_FALSE(setUpBar().importedSetUp());
        EXPECT_TRUE(setUpBar().applyButton()->isHidden());
        const QString status = setUpBar().statusLine()->text();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.says))) << status.toStdString();
        // Every failure ends with the same closing text on the status line.
        EXPECT_TRUE(status.endsWith(QStringLiteral("芯片设置未更改"))) << status.toStdString();
        EXPECT_EQ(fx.state().registerImage, image);
        EXPECT_TRUE(fx.frames().empty());
    }
}

// A pipe without a writer named like the sidecar would hold the import until someone wrote to
// it; it and a folder of that name are refused at once and the import goes on without them.
TEST_F(TuningTools, ASidecarThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const auto data = dir.path() / "rec.txt";
    std::ofstream(data, std::ios::binary) << std::string(130, '0') << "\r\n";
    const auto sidecar = dir.path() / "rec.json";
    struct Case {
        const char* name;
        std::function<int()> make;
        const char* says;
    };
    // The pipe case exists only off Windows, where mkfifo is available; each make returns 0 on
    // success.
    const std::vector<Case> cases{
#ifndef _WIN32
        {"pipe", [&] { return ::mkfifo(sidecar.c_str(), 0600); }, "not a regular file"},
#endif
        {"folder", [&] { return std::filesystem::create_directory(sidecar) ? 0 : -1; },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears a file, pipe or folder left by the case before.
        std::filesystem::remove_all(sidecar);
        ASSERT_EQ(c.make(), 0);
        fx.dialogs.answers.push_back({true, qpath(data)});
        form3().Button(4)->click();
        EXPECT_FALSE(setUpBar().importedSetUp());
        const QString status = setUpBar().statusLine()->text();
        EXPECT_TRUE(status.contains(QStringLiteral("无法读取设置文件"))) << status.toStdString();
        // The status carries the system's reason for the refusal.
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.says))) << status.toStdString();
    }
}

// A data file and its sidecar never disagree. The folder holds an earlier recording with its
// sidecar (made on another chip); a save over it either brings a new sidecar, or removes the old
// one and says so, or - when the old one could neither be replaced nor removed - writes nothing
// and says so. A folder that refuses new files and renames (read-only) is injected, since root
// may write into read-only folders.
struct SidecarCase {
    const char* name;
    // The old sidecar is made read-only.
    bool sidecarReadOnly;
    // The folder refuses new files, renames and removals, through the calls injected below.
    bool folderReadOnly;
    // The old data file is made read-only.
    bool dataReadOnly;
    long sidecarDiskSpace;  // bytes of the new sidecar that fit; -1: all
    // Whether the data file is expected to hold the three new lines.
    bool dataWritten;
    // What the sidecar path must hold afterwards: the new set-up, the old bytes, or nothing.
    enum { newOne, oldOne, none } sidecarAfter;
    // Icon of the single box expected. Without one, no box may appear and the text is looked for
    // on the status line.
    std::optional<BoxIcon> box;
    const char* says;  // in the box, else on the window's file status line
};

// gtest prints the parameter by its name in failure output instead of as raw bytes.
void PrintTo(const SidecarCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each SidecarCase with TuningTools' fixture.
class SidecarSaves : public TuningTools, public ::testing::WithParamInterface<SidecarCase> {};

TEST_P(SidecarSaves, DataAndSidecarNeverDisagree) {
    const SidecarCase& c = GetParam();
    const auto data = dir.path() / "VuveZaruzChanel.txt";
    const auto json = dir.path() / "VuveZaruzChanel.json";
    const std::string oldData = "00OLD\r\n";
    // An earlier set-up of another chip, code 6 and model QuorK4B, so the old sidecar can be told
    // apart from the new one, which reads QuorK3A.
    WaveformSetUp earlier = currentSetUp(fx.state(), 50.0, {});
    earlier.chipCode = 6;
    earlier.chipModel = QStringLiteral("QuorK4B");
    const QByteArray oldSidecar = sidecarJson(earlier);
    std::ofstream(data, std::ios::binary) << oldData;
    std::ofstream(json, std::ios::binary) << oldSidecar.toStdString();
    // Owner and group may read; nobody may write.
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
    if (c.sidecarReadOnly) std::filesystem::permissions(json, readOnly);
    if (c.dataReadOnly) std::filesystem::permissions(data, readOnly);

    // Starts from the real calls and overrides open and write for the sidecar writer.
    FileSystemCalls writer = FileSystemCalls::system();
    writer.open = [&](const os::PathChar* path, int flags, int mode) {
        // A read-only folder is imitated by failing with EACCES every open that would create a
        // file. Opening an existing file without O_CREAT passes.
        if (c.folderReadOnly && (flags & O_CREAT) != 0) {
            errno = EACCES;
            return -1;
        }
        return os::open(path, flags, mode);
    };
    writer.write = [&](int fd, const void* bytes, std::size_t count) -> std::int64_t {
        // With sidecarDiskSpace 0, any non-empty write fails with ENOSPC; with -1, every write
        // goes through.
        if (c.sidecarDiskSpace >= 0 && static_cast<long>(count) > c.sidecarDiskSpace) {
            errno = ENOSPC;
            return -1;
        }
        return os::write(fd, bytes, count);
    };
    // Renames and removals in a read-only folder fail with EACCES; otherwise the real call runs.
    auto refusedInReadOnlyFolder = [&c](auto call) {
        if (!c.folderReadOnly) return call();
        errno = EACCES;
        return -1;
    };
    SidecarFileCalls& calls = setUpBar().sidecarFileCalls;
    // The bar keeps a pointer to this local writer, which is why the calls are reset right after
    // the save.
    calls.writer = &writer;
    calls.rename = [&](const os::PathChar* from, const os::PathChar* to) {
        return refusedInReadOnlyFolder([&] { return os::rename(from, to); });
    };
    calls.unlink = [&](const os::PathChar* path) {
        return refusedInReadOnlyFolder([&] { return os::unlink(path); });
    };

    // Three reports, so a written data file has three lines.
    for (int i = 0; i < 3; ++i) fx.applyReport(waveformReportAll(0x123));
    fx.dialogs.answers.push_back({true, qpath(data)});
    form3().Button(3)->click();
    // The hooks capture locals by reference, and resetting them here keeps them from outliving
    // this test.
    setUpBar().sidecarFileCalls = {};

    const std::string dataAfter = fileText(data);
    if (c.dataWritten) {
        EXPECT_EQ(std::count(dataAfter.begin(), dataAfter.end(), '\n'), 3);
    } else {
        EXPECT_EQ(dataAfter, oldData);
    }
    switch (c.sidecarAfter) {
        case SidecarCase::newOne:
            // readSidecar's result must hold a set-up, and the new one carries the current model.
            EXPECT_EQ(std::get<WaveformSetUp>(readSidecar(qpath(json))).chipModel,
                      QStringLiteral("QuorK3A"));
            break;
        case SidecarCase::oldOne:
            // The old sidecar, byte for byte.
            EXPECT_EQ(QByteArray::fromStdString(fileText(json)), oldSidecar);
            break;
        case SidecarCase::none:
            EXPECT_FALSE(std::filesystem::exists(json));
            break;
    }
    // Nothing is left behind beside them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the data file and, when one should remain, the sidecar; no temporary or half-written
    // file.
    std::vector<std::string> expected{"VuveZaruzChanel.txt"};
    if (c.sidecarAfter != SidecarCase::none)
        expected.insert(expected.begin(), "VuveZaruzChanel.json");
    EXPECT_EQ(names, expected);

    const QString says = QString::fromUtf8(c.says);
    // A box, when expected, must be the only one and carry the text; otherwise the file status
    // line carries it.
    if (c.box) {
        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.boxes.shown[0].icon, *c.box);
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(says)) << fx.boxes.shown[0].text.toStdString();
    } else {
        EXPECT_TRUE(fx.boxes.shown.empty());
        EXPECT_TRUE(fileStatus().contains(says)) << fileStatus().toStdString();
    }
}

// Test names come from each case's name, so these use only letters and underscores. A read-only
// sidecar in a writable folder is removed with a warning, while a read-only folder with a writable
// sidecar takes the new one in place. When both are read-only, the whole save is refused with an
// error. A read-only data file keeps both old files, and no room for the new sidecar removes the
// old one with a warning.
INSTANTIATE_TEST_SUITE_P(
    Folders, SidecarSaves,
    ::testing::Values(SidecarCase{"writable", false, false, false, -1, true, SidecarCase::newOne,
                                  std::nullopt, "设置保存在"},
                      SidecarCase{"read_only_sidecar_is_removed", true, false, false, -1, true,
                                  SidecarCase::none, BoxIcon::warning, "已将它删除"},
                      SidecarCase{"read_only_folder_sidecar_written_in_place", false, true, false,
                                  -1, true, SidecarCase::newOne, std::nullopt, "设置保存在"},
                      SidecarCase{"read_only_folder_and_sidecar_refuse_the_save", true, true, false,
                                  -1, false, SidecarCase::oldOne, BoxIcon::error, "数据未保存"},
                      SidecarCase{"data_not_written_keeps_the_old_sidecar", true, false, true, -1,
                                  false, SidecarCase::oldOne, BoxIcon::error, "read-only"},
                      SidecarCase{"full_disk_under_the_new_sidecar_removes_the_old", false, false,
                                  false, 0, true, SidecarCase::none, BoxIcon::warning,
                                  "已将它删除"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an old sidecar, a folder that takes no new file leaves the data file without one.
TEST_F(TuningTools, AFolderThatTakesNoNewFileSavesTheDataWithoutASidecarAndSaysSo) {
    const auto data = dir.path() / "rec.txt";
    std::ofstream(data, std::ios::binary) << "00OLD\r\n";
    FileSystemCalls writer = FileSystemCalls::system();
    // Every create fails with EACCES, and there is no old sidecar to write in place.
    writer.open = [](const os::PathChar* path, int flags, int mode) {
        if ((flags & O_CREAT) != 0) {
            errno = EACCES;
            return -1;
        }
        return os::open(path, flags, mode);
    };
    // Only the writer is replaced; rename and unlink stay the bar's defaults.
    setUpBar().sidecarFileCalls.writer = &writer;
    fx.applyReport(waveformReportAll(0x123));
    fx.dialogs.answers.push_back({true, qpath(data)});
    form3().Button(3)->click();
    setUpBar().sidecarFileCalls = {};
    // The data file is still written through its own path.
    EXPECT_EQ(fileText(data).substr(0, 4), "003B");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "rec.json"));
    EXPECT_TRUE(fx.boxes.shown.empty());
    // The status says there is no settings file, and no box is shown.
    EXPECT_TRUE(fileStatus().contains(QStringLiteral("没有设置文件")))
        << fileStatus().toStdString();
}

TEST(WaveformSetUpFile, RoundTripsAndNamesTheSidecar) {
    WaveformSetUp s;
    s.programVersion = QStringLiteral("2.0");
    s.chipCode = 4;
    s.chipModel = QStringLiteral("QuorR5B");
    // i * 9 is cast to a byte, so the last entries wrap: i = 29 gives 261, stored as 5.
    for (std::size_t i = 0; i < 30; ++i) s.registerImage[i] = static_cast<std::uint8_t>(i * 9);
    s.multiKeyMode = true;
    s.sensitivity = 3;
    s.busAddress = 0xAE;
    s.reportRate = 987.25;
    s.startTime = QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5, 678), Qt::UTC);
    // Serialise and parse again; every field must come back equal.
    const auto parsed = parseSidecar(sidecarJson(s));
    ASSERT_TRUE(std::holds_alternative<WaveformSetUp>(parsed));
    EXPECT_EQ(std::get<WaveformSetUp>(parsed), s);
    // With both optional fields empty, they must come back empty too.
    s.reportRate.reset();
    s.startTime.reset();
    EXPECT_EQ(std::get<WaveformSetUp>(parseSidecar(sidecarJson(s))), s);

    // The last extension is replaced with .json.
    EXPECT_EQ(sidecarPath(QStringLiteral("/a/VuveZaruzChanel.txt")),
              QStringLiteral("/a/VuveZaruzChanel.json"));
    // A dot in a folder name is not an extension, so the name without one gets .json added.
    EXPECT_EQ(sidecarPath(QStringLiteral("/a.b/data")), QStringLiteral("/a.b/data.json"));
    // Only the last extension is replaced, whatever its case.
    EXPECT_EQ(sidecarPath(QStringLiteral("/a/rec.2.TXT")), QStringLiteral("/a/rec.2.json"));
    // Data saved under a .json name keeps it: the sidecar never replaces the data file.
    EXPECT_EQ(sidecarPath(QStringLiteral("/a/rec.json")), QStringLiteral("/a/rec.json.json"));
    // A .json name in any case is kept, and .json is added to it.
    EXPECT_EQ(sidecarPath(QStringLiteral("/a/rec.JSON")), QStringLiteral("/a/rec.JSON.json"));
}

// --- statistics panel --------------------------------------------------------------------------

TEST_F(TuningTools, StatisticsPanelOverTheVisibleSpanAndMarkedSpansMatchAnalyze) {
    // K00: 100 102 98 100 | 140 150; K01: constant 50.
    const auto data = dir.path() / "rec.txt";
    {
        // Six reports in which K00 takes the listed values and K01 stays at 50; the other channels
        // are zero.
        WaveformLog log;
        for (std::uint16_t v : {100, 102, 98, 100, 140, 150}) {
            std::array<std::uint16_t, 16> values{};
            values[0] = v;
            values[1] = 50;
            log.appendReport(waveformReport(values));
        }
        // save returns an empty error text on success.
        ASSERT_EQ(log.save(data), "");
    }
    fx.dialogs.answers.push_back({true, qpath(data)});
    form3().Button(4)->click();
    // Two channels are shown, which gives the table its two rows.
    form3().CheckBox(1)->setChecked(true);
    form3().CheckBox(2)->setChecked(true);

    WaveformStatsPanel& panel = fx.app->waveformStats();
    QCPAxis* x = form3().Chart1->xAxis;
    // Samples sit at x = 1, 2 and so on, so 0.5 to 4.2 holds samples 1 to 4: 100, 102, 98 and 100.
    x->setRange(0.5, 4.2);  // samples 1..4
    panel.refresh();
    QTableWidget* table = panel.table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("K00"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("4"));
    // The mean is 100. Column 5 is the peak to peak, 102 - 98 = 4, and column 6 the RMS noise,
    // sqrt((0 + 4 + 4 + 0) / 4) = 1.4142.
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("100.0000"));
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("4.0000"));
    EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("1.4142"));
    // The visible span becomes the idle one; then 5 to 6, samples 140 and 150, is marked as
    // touched.
    panel.markIdle();
    x->setRange(5, 6);
    panel.markTouched();
    // For K00, touched mean 145 minus idle mean 100 is 45, and 45 over the idle peak to peak of 4
    // gives 11.25, above the minimum of 5.
    EXPECT_EQ(table->item(0, 10)->text(), QStringLiteral("通过"));
    // K01 never changes, so it fails.
    EXPECT_EQ(table->item(1, 10)->text(), QStringLiteral("未通过"));
    // A pass cell is green.
    EXPECT_EQ(table->item(0, 10)->background().color(), QColor(0, 160, 0));
    panel.setMinSnr(20);
    // 11.25 is below 20.
    EXPECT_EQ(table->item(0, 10)->text(), QStringLiteral("未通过"));
    panel.setMinSnr(5);

    // The same figures as the command line's.
    std::ostringstream out;
    // Idle samples 1 to 4, touched samples 5 to 6, minimum 5; a false result means no error.
    ASSERT_FALSE(runAnalyze({data.string(), {1, 4}, {5, 6}, 5}, out));
    EXPECT_NE(out.str().find("K00,100.0000,4.0000,1.4142,45.0000,11.2500,pass"), std::string::npos);
    const QString csv = panel.csvText();
    // Touched figures come first, then idle mean and noise, signal, SNR and verdict. The K00 row
    // has count 2, 145, 140, 150, peak to peak 10 and RMS 5, then 100, 4, 1.4142, 45 and 11.25.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("channel,count,mean,min,max,noise_pp,noise_rms,")));
    EXPECT_TRUE(
        csv.contains(QStringLiteral("K00,2,145.0000,140.0000,150.0000,10.0000,5.0000,100.0000,4."
                                    "0000,1.4142,45.0000,11.2500,pass\r\n")))
        << csv.toStdString();

    const auto saved = dir.path() / "stats.csv";
    fx.dialogs.answers.push_back({true, qpath(saved)});
    panel.findChild<QPushButton*>(QStringLiteral("SaveStatsButton"))->click();
    // The saved file is the panel's CSV text, byte for byte.
    EXPECT_EQ(QString::fromStdString(fileText(saved)), csv);
    // A read-only file is refused and kept, for root too.
    std::filesystem::permissions(saved, std::filesystem::perms::owner_read);
    // Saving again onto the read-only file must fail, keep its content and name the file in one
    // box.
    fx.boxes.shown.clear();
    fx.dialogs.answers.push_back({true, qpath(saved)});
    panel.findChild<QPushButton*>(QStringLiteral("SaveStatsButton"))->click();
    EXPECT_EQ(QString::fromStdString(fileText(saved)), csv);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(qpath(saved)));

    // The waveform window's StatsButton opens the panel.
    auto* open = form3().findChild<QPushButton*>(QStringLiteral("StatsButton"));
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_TRUE(panel.isVisible());
    panel.hide();
}

// Both tables show every header whole, in either language, and say what their figures mean.
TEST(TuningTables, HeadersFitTheirTextsAndExplainTheFigures) {
    QTemporaryDir settingsHome;  // the language choice is kept there, not in the user's own
    ASSERT_TRUE(settingsHome.isValid());
    // Both formats are redirected, so nothing is written to the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
    for (const char* language : {chineseLanguage, englishLanguage}) {
        SCOPED_TRACE(language);
        ASSERT_EQ(installLanguage(*qApp, QString::fromLatin1(language)),
                  QString::fromLatin1(language));
        // A fresh application per language, so every text is built in that language.
        AppFixture fx;
        TouchMarginsWindow& margins = fx.app->touchMargins();
        WaveformStatsPanel& stats = fx.app->waveformStats();
        margins.show();
        stats.show();
        // Shows both windows and processes events so the headers are laid out before their sizes
        // are read.
        QCoreApplication::processEvents();
        for (QTableWidget* table : {margins.table(), stats.table()}) {
            QHeaderView* header = table->horizontalHeader();
            // A header section's text has a margin on each side.
            const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString text = table->horizontalHeaderItem(c)->text();
                // Each section must be at least its text's width plus both margins.
                EXPECT_GE(header->sectionSize(c),
                          header->fontMetrics().horizontalAdvance(text) + padding)
                    << text.toStdString();
            }
        }
        const bool chinese = QLatin1String(language) == QLatin1String(chineseLanguage);
        // Column 9's tooltip explains the SNR in the installed language.
        const QString snr = stats.table()->horizontalHeaderItem(9)->toolTip();
        EXPECT_EQ(snr, chinese ? QStringLiteral("信噪比：触摸段平均值减空闲段平均值（取绝对值），"
                                                "除以空闲段的噪声峰峰值")
                               : QStringLiteral("Signal-to-noise ratio: mean touched minus mean "
                                                "idle (absolute value), over the idle noise "
                                                "peak-to-peak"));
        for (int c : {3, 4})
            EXPECT_FALSE(margins.table()->horizontalHeaderItem(c)->toolTip().isEmpty());
        margins.hide();
        stats.hide();
    }
    // Chinese is put back for the tests after this one.
    installLanguage(*qApp, QString::fromLatin1(chineseLanguage));
}

}  // namespace
}  // namespace quor::test
