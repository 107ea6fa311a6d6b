// Statistics, SNR and the analysis CSV against figures worked out by hand; the data-file reader
// and the `analyze` command on small files; touch margins and suggestions on a table of
// extremes; key-value recordings written, failed and read back.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "recording/waveform_file.h"
#include "tests/support/temp_dir.h"
#include "tuning/core/analyze_command.h"
#include "tuning/core/key_value_recording.h"
#include "tuning/core/span_statistics.h"
#include "tuning/core/touch_margins.h"

namespace quor {
namespace {

// --- statistics -----------------------------------------------------------------------------

TEST(SpanStatistics, MatchesHandComputedFigures) {
    // mean 12; deviations -2 0 2 0 0; population variance 8 / 5 = 1.6.
    const std::vector<std::uint16_t> samples{10, 12, 14, 12, 12};
    // Expected rms 1.2649110640673518 is the square root of the population variance 1.6. An rms of
    // the raw values would be near 12, so this field holds the spread about the mean, not the
    // signal's size.
    const SpanStatistics s = spanStatistics(samples);
    EXPECT_EQ(s.count, 5u);
    EXPECT_DOUBLE_EQ(s.mean, 12.0);
    EXPECT_DOUBLE_EQ(s.min, 10.0);
    EXPECT_DOUBLE_EQ(s.max, 14.0);
    EXPECT_DOUBLE_EQ(s.peakToPeak, 4.0);
    EXPECT_NEAR(s.rms, 1.2649110640673518, 1e-12);
}

// For an empty span only the count is asserted; the other fields are not checked here.
TEST(SpanStatistics, EmptyAndSingleSpans) {
    EXPECT_EQ(spanStatistics({}).count, 0u);
    const std::vector<std::uint16_t> one{777};
    const SpanStatistics s = spanStatistics(one);
    EXPECT_EQ(s.count, 1u);
    EXPECT_DOUBLE_EQ(s.mean, 777.0);
    // A single sample has nothing to spread over: peak-to-peak and rms are both zero, and min, max
    // and mean all equal the sample.
    EXPECT_DOUBLE_EQ(s.peakToPeak, 0.0);
    EXPECT_DOUBLE_EQ(s.rms, 0.0);
}

TEST(SpanStatistics, StaysExactOnALargeOffset) {
    // Summing squares would lose the small spread on top of 60000.
    std::vector<std::uint16_t> samples;
    // Alternating 59999 and 60001 over an even count gives a mean of exactly 60000, and every
    // deviation is exactly ±1, so the exact rms is 1. Both values fit in uint16_t.
    for (int i = 0; i < 100000; ++i)
        samples.push_back(static_cast<std::uint16_t>(i % 2 ? 60001 : 59999));
    const SpanStatistics s = spanStatistics(samples);
    EXPECT_NEAR(s.mean, 60000.0, 1e-9);
    EXPECT_NEAR(s.rms, 1.0, 1e-9);
}

// Taking the vector by value lets tests pass brace lists. The list becomes a named vector that
// lives through the spanStatistics call.
SpanStatistics stats(std::vector<std::uint16_t> v) {
    return spanStatistics(v);
}

TEST(IdleTouchAnalysis, RowsComputedByHand) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> idle;
        std::vector<std::uint16_t> touched;
        double minSnr;
        const char* row;
    };
    // Row fields: name, idle mean, idle peak-to-peak, idle rms, signal as |touched mean − idle
    // mean|, snr as signal / idle peak-to-peak, then pass when snr >= minSnr. With a flat idle
    // (peak-to-peak 0) the snr field is left empty, and the two flat cases show the verdict
    // following whether the signal is nonzero.
    const std::vector<Case> cases{
        // idle mean 100, pp 4, variance (0+4+4+0)/4 = 2; touched mean 145: signal 45, snr 11.25.
        {"clear pass",
         {100, 102, 98, 100},
         {140, 150},
         5,
         "K00,100.0000,4.0000,1.4142,45.0000,11.2500,pass"},
        // A touch that lowers the value counts by its size: |90 - 100| = 10, snr 2.5.
        {"downward touch fails",
         {100, 102, 98, 100},
         {90},
         5,
         "K00,100.0000,4.0000,1.4142,10.0000,2.5000,fail"},
        {"same with a lower minimum",
         {100, 102, 98, 100},
         {90},
         2.5,
         "K00,100.0000,4.0000,1.4142,10.0000,2.5000,pass"},
        // Exactly at the minimum passes: signal 20 / pp 4 = 5.
        {"at the minimum",
         {100, 102, 98, 100},
         {120},
         5,
         "K00,100.0000,4.0000,1.4142,20.0000,5.0000,pass"},
        {"flat idle, touched moves",
         {50, 50, 50},
         {60},
         5,
         "K00,50.0000,0.0000,0.0000,10.0000,,pass"},
        {"flat idle, touched still",
         {50, 50, 50},
         {50, 50},
         5,
         "K00,50.0000,0.0000,0.0000,0.0000,,fail"},
        // idle 1 2 (mean 1.5, pp 1, rms 0.5), touched 2: signal 0.5, snr 0.5.
        {"fractions", {1, 2}, {2}, 5, "K00,1.5000,1.0000,0.5000,0.5000,0.5000,fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole row string is compared, so field order, the four-decimal formatting and the
        // empty snr field are checked along with the numbers.
        EXPECT_EQ(
            analysisCsvRow("K00", analyzeIdleTouch(stats(c.idle), stats(c.touched), c.minSnr)),
            c.row);
    }
}

TEST(SpanStatisticsCsv, RowsWithAndWithoutAnAnalysis) {
    // The analysis header keeps the seven statistics columns and appends six analysis columns, so
    // the two headers share a prefix.
    EXPECT_EQ(spanStatisticsCsvHeader(false), "channel,count,mean,min,max,noise_pp,noise_rms");
    EXPECT_EQ(spanStatisticsCsvHeader(true),
              "channel,count,mean,min,max,noise_pp,noise_rms,"
              "baseline,idle_noise_pp,idle_noise_rms,signal,snr,verdict");
    const SpanStatistics s = stats({10, 12, 14, 12, 12});
    EXPECT_EQ(spanStatisticsCsvRow("K03", s, nullptr),
              "K03,5,12.0000,10.0000,14.0000,4.0000,1.2649");
    // s serves as the idle span here, so the baseline columns repeat its mean, pp and rms. Touched
    // 32 gives signal 32 − 12 = 20 and snr 20 / 4 = 5, which equals the minimum 5 and passes.
    const IdleTouchAnalysis a = analyzeIdleTouch(s, stats({32}), 5);
    EXPECT_EQ(
        spanStatisticsCsvRow("K03", s, &a),
        "K03,5,12.0000,10.0000,14.0000,4.0000,1.2649,12.0000,4.0000,1.2649,20.0000,5.0000,pass");
    // With count 0 every numeric column after the count is empty: "K04,0" followed by five empty
    // fields for mean, min, max, pp and rms.
    EXPECT_EQ(spanStatisticsCsvRow("K04", SpanStatistics{}, nullptr), "K04,0,,,,,");
}

TEST(IdleTouchAnalysis, ChannelNamesFollowTheTwoBanks) {
    // Names use two octal-like digits, index / 8 then index % 8. For example, 8 gives K10 and 15
    // gives 1, 7, so K17. No name ends in 8 or 9.
    EXPECT_EQ(channelName(0), "K00");
    EXPECT_EQ(channelName(7), "K07");
    EXPECT_EQ(channelName(8), "K10");
    EXPECT_EQ(channelName(15), "K17");
}

// --- data files -----------------------------------------------------------------------------

// A data line as the waveform log writes it: 130 hex digits, values at offsets 14 + 4k.
std::string dataLine(const std::vector<std::uint16_t>& values) {
    // The first two digits act as an id: the reader accepts 00, and the DataFileSamples test swaps
    // in 01 to make a line the reader skips.
    std::string line = "003B0000570000";
    for (int k = 0; k < 16; ++k) {
        char field[5];
        // "%04X" writes four uppercase hex digits plus the terminator, which fits the 5-byte
        // buffer for any uint16_t. Keys beyond the given values are written as 0000.
        std::snprintf(
            field, sizeof field, "%04X",
            k < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(k)] : 0);
        line += field;
    }
    // The prefix and 16 fields make 14 + 64 = 78 characters; resize pads 52 zeros to reach the
    // full 130.
    line.resize(130, '0');
    return line;
}

std::filesystem::path writeFile(const TempDir& dir, const std::string& name,
                                const std::string& bytes) {
    const std::filesystem::path path = dir.path() / name;
    // Binary mode keeps \r\n and the BOM bytes unchanged. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct Sample {
    std::uint64_t number;
    WaveformValues values;
};

// The samples as `analyze` numbers them: the reader's count of accepted lines at each row.
std::vector<Sample> readSamples(const std::filesystem::path& path, std::string* error = nullptr) {
    std::vector<Sample> out;
    WaveformValues lastValue{};
    // lastValue starts all zero. The test below shows that an invalid value arriving before any
    // good one reads as 0, and a later invalid value keeps the last good one.
    WaveformFileReader reader(lastValue);
    reader.open(path);
    // acceptedLines() is read inside the callback, so each sample carries the reader's count at
    // the moment that row was delivered.
    reader.readAll([&](const WaveformValues& v) { out.push_back({reader.acceptedLines(), v}); });
    // The reader's error is copied out only when the caller passes somewhere to put it.
    if (error) *error = reader.error();
    return out;
}

TEST(DataFileSamples, NumbersAcceptedLinesFromOneWithTheImportsValues) {
    TempDir dir;
    std::string lowerCase = dataLine({0xABC});
    // Every character is lowercased, the prefix included, so the line checks that the id and
    // fields are read case-insensitively.
    for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string badField = dataLine({1});
    // Index 20 lies in the K01 field (offsets 18 to 21). A single non-hex digit anywhere in the
    // fields makes the reader skip the line.
    badField[20] = 'G';
    const std::string bytes = "\xEF\xBB\xBF" + dataLine({0xF123, 5}) + "\r\n" +  // 1: K00 -> 0
                              "//QuorK3A Touch chip\r\n" +                       // text: skipped
                              dataLine({7, 0xF000}) + "\n" +                     // 2: K01 -> 5
                              dataLine({0xFFFF, 9}).substr(0, 77) + "\r" +       // short: skipped
                              dataLine({0xFFFF, 9}) + std::string(71, '0') + "\n" +  // 201: skipped
                              "013B" + dataLine({1}).substr(4) + "\r\n" +  // id 01: skipped
                              badField + "\r\n" +                          // not hex: skipped
                              lowerCase + "\r\n" +                         // 3: either case
                              "\r\n" +                                     // empty: skipped
                              dataLine({0xF001, 0xF001});                  // 4: no line end
    const auto samples = readSamples(writeFile(dir, "a.txt", bytes));
    ASSERT_EQ(samples.size(), 4u);
    // The numbers run 1, 2, 3, 4 with no gaps, so skipped lines never advance the accepted count.
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i].number, i + 1);
    EXPECT_EQ(samples[0].values[0], 0);  // 0xF123 before any good K00 value
    EXPECT_EQ(samples[0].values[1], 5);
    EXPECT_EQ(samples[1].values[0], 7);
    EXPECT_EQ(samples[1].values[1], 5);  // 0xF000 itself is invalid
    EXPECT_EQ(samples[2].values[0], 0xABC);
    // 0xF001 is out of range like 0xF000 and 0xF123, so K00 keeps 0xABC from the lowercase line.
    EXPECT_EQ(samples[3].values[0], 0xABC);
    // The lowercase line carried 0 for K01, padded by dataLine. That 0 replaced the earlier 5, so
    // the invalid 0xF001 now reads as 0.
    EXPECT_EQ(samples[3].values[1], 0);
}

TEST(DataFileSamples, MissingFileIsAnError) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(readSamples(dir.path() / "none.txt", &error).empty());
    // A file that cannot be opened yields no samples, and the error text names the failure.
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// --- analyze --------------------------------------------------------------------------------

struct CommandRun {
    // problem is empty on success. out is empty whenever parsing already failed.
    std::optional<AnalyzeProblem> problem;
    std::string out;
};

// Parsed and run as the command line runs it.
CommandRun analyze(std::vector<std::string> args) {
    // Parsing yields either a problem or a request. runAnalyze runs only for a request and writes
    // the CSV to the stream.
    const auto parsed = parseAnalyzeArguments(args);
    if (const auto* problem = std::get_if<AnalyzeProblem>(&parsed)) return {*problem, {}};
    std::ostringstream out;
    const auto problem = runAnalyze(std::get<AnalyzeRequest>(parsed), out);
    return {problem, out.str()};
}

class AnalyzeCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // K00: idle 100 102 98 100, touched 140 150. K01 constant 50. K17 idle 10 12, with an
        // invalid value in the touched span that reads as the last good value 12.
        const std::vector<std::vector<std::uint16_t>> rows{
            {100, 50}, {102, 50}, {98, 50}, {100, 50}, {140, 50}, {150, 50},
        };
        // The leading text line is skipped by the import, so sample 1 is the first data line.
        std::string bytes = "//a project line the import skips\r\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::vector<std::uint16_t> v = rows[i];
            v.resize(16, 0);
            // Column 15 is K17: rows 0 and 1 get 10 and 12, and rows 2 to 5 get the invalid
            // 0xF000, which reads as 12. Idle 1:4 is therefore 10 12 12 12, and touched 5:6 is 12
            // 12.
            v[15] = i < 2 ? static_cast<std::uint16_t>(10 + 2 * i) : 0xF000;
            bytes += dataLine(v) + "\r\n";
        }
        file = writeFile(dir, "rec.txt", bytes).string();
    }
    TempDir dir;
    std::string file;
};

TEST_F(AnalyzeCommand, PrintsOneRowPerChannelInChannelOrder) {
    // Ranges are 1-based and inclusive: idle 1:4 covers 100 102 98 100, and touch 5:6 covers 140
    // 150.
    const CommandRun run = analyze({file, "--idle", "1:4", "--touch", "5:6"});
    ASSERT_FALSE(run.problem);
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The output is one header line plus one row per channel, K00 to K07 and K10 to K17.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "channel,baseline,noise_pp,noise_rms,signal,snr,verdict");
    EXPECT_EQ(lines[1], "K00,100.0000,4.0000,1.4142,45.0000,11.2500,pass");
    // K01 is 50 in both spans: signal 0, pp 0, snr empty, and the verdict fails.
    EXPECT_EQ(lines[2], "K01,50.0000,0.0000,0.0000,0.0000,,fail");
    // K10 is column 8, which every row leaves at 0.
    EXPECT_EQ(lines[9], "K10,0.0000,0.0000,0.0000,0.0000,,fail");
    // K17 idle 10 12 12 12: mean 11.5, pp 2, rms sqrt(0.75); touched 12: signal 0.5, snr 0.25.
    EXPECT_EQ(lines[16], "K17,11.5000,2.0000,0.8660,0.5000,0.2500,fail");
}

TEST_F(AnalyzeCommand, MinimumSnrAndOverlappingRanges) {
    // --touch comes before --idle, so options are taken in any order. Sample 4 (value 100) is
    // counted in both spans.
    const CommandRun run = analyze({file, "--touch", "4:6", "--idle", "1:4", "--min-snr", "0.2"});
    ASSERT_FALSE(run.problem);
    // touched 100 140 150: mean 130, signal 30, snr 7.5. K17 touched 12: snr 0.25 >= 0.2.
    EXPECT_NE(run.out.find("K00,100.0000,4.0000,1.4142,30.0000,7.5000,pass\n"), std::string::npos);
    EXPECT_NE(run.out.find("K17,11.5000,2.0000,0.8660,0.5000,0.2500,pass\n"), std::string::npos);
}

// Each fault is told by its kind and what the message needs (the option, the range, the
// file's sample count, the word, the read failure), and no CSV is printed.
TEST_F(AnalyzeCommand, BadRangesAndArgumentsAreToldAsProblems) {
    using Kind = AnalyzeProblem::Kind;
    struct Case {
        std::vector<std::string> args;
        Kind kind;
        const char* option = "";
        const char* word = "";
        SampleRange range{};
        std::uint64_t sampleCount = 0;
    };
    // Traced cases: 0:4 starts before sample 1 and 4:3 ends before it starts, so both are empty.
    // 5:7 and 7:7 reach past the file's 6 samples and report that count. A dash, a leading sign or
    // a missing word is not a range. A non-number, a negative value or a missing word is not a
    // minimum SNR. Range and sampleCount stay zero wherever a case leaves them out.
    const std::vector<Case> cases{
        {{file, "--idle", "0:4", "--touch", "5:6"}, Kind::emptyRange, "--idle", "", {0, 4}},
        {{file, "--idle", "1:4", "--touch", "4:3"}, Kind::emptyRange, "--touch", "", {4, 3}},
        {{file, "--idle", "1:4", "--touch", "5:7"},
         Kind::rangeOutsideFile,
         "--touch",
         "",
         {5, 7},
         6},
        {{file, "--idle", "7:7", "--touch", "5:6"},
         Kind::rangeOutsideFile,
         "--idle",
         "",
         {7, 7},
         6},
        {{file, "--idle", "1-4", "--touch", "5:6"}, Kind::rangeExpected, "--idle"},
        {{file, "--idle", "1:4", "--touch", "+5:6"}, Kind::rangeExpected, "--touch"},
        {{file, "--idle", "1:4", "--touch"}, Kind::rangeExpected, "--touch"},
        {{file, "--idle", "1:4"}, Kind::missingArguments},
        {{"--idle", "1:4", "--touch", "5:6"}, Kind::missingArguments},
        {{file, "--idle", "1:4", "--touch", "5:6", "--min-snr", "x"}, Kind::minSnrExpected},
        {{file, "--idle", "1:4", "--touch", "5:6", "--min-snr", "-1"}, Kind::minSnrExpected},
        {{file, "--idle", "1:4", "--touch", "5:6", "--min-snr"}, Kind::minSnrExpected},
        {{file, "extra", "--idle", "1:4", "--touch", "5:6"}, Kind::unexpectedArgument, "", "extra"},
        {{file, "--idle", "1:4", "--touch", "5:6", "--fast"}, Kind::unknownOption, "", "--fast"},
        {{file + ".missing", "--idle", "1:4", "--touch", "5:6"}, Kind::unreadableFile},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The joined arguments label each failing case in the test output.
        for (const std::string& word : c.args) shown += word + " ";
        SCOPED_TRACE(shown);
        const CommandRun run = analyze(c.args);
        ASSERT_TRUE(run.problem);
        EXPECT_EQ(run.problem->kind, c.kind);
        EXPECT_EQ(run.problem->option, c.option);
        EXPECT_EQ(run.problem->word, c.word);
        EXPECT_EQ(run.problem->range.first, c.range.first);
        EXPECT_EQ(run.problem->range.last, c.range.last);
        EXPECT_EQ(run.problem->sampleCount, c.sampleCount);
        // Only argument faults count as usage problems. Empty ranges, ranges outside the file and
        // unreadable files, which concern the data itself, do not.
        EXPECT_EQ(run.problem->isUsage(), c.kind != Kind::emptyRange &&
                                              c.kind != Kind::rangeOutsideFile &&
                                              c.kind != Kind::unreadableFile);
        EXPECT_TRUE(run.out.empty());
    }
    // The missing-file case is run again to check that the read error keeps both the failure kind
    // and the system errno.
    const CommandRun missing = analyze({file + ".missing", "--idle", "1:4", "--touch", "5:6"});
    EXPECT_EQ(missing.problem->readError.failure, ReadFailure::openFailed);
    EXPECT_EQ(missing.problem->readError.errorNumber, ENOENT);
}

TEST(AnalyzeCommandFile, AnEmptyFileHasNoSamples) {
    TempDir dir;
    // 1:1 is a valid range, but an empty file has 0 samples, so it lies outside the file. This
    // shows the range is checked against the file's real length.
    const CommandRun run =
        analyze({writeFile(dir, "e.txt", "").string(), "--idle", "1:1", "--touch", "1:1"});
    ASSERT_TRUE(run.problem);
    EXPECT_EQ(run.problem->kind, AnalyzeProblem::Kind::rangeOutsideFile);
    EXPECT_EQ(run.problem->sampleCount, 0u);
}

// --- touch margins --------------------------------------------------------------------------

TEST(TouchMargins, TableOfRecordings) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> lowestTouched;
        std::optional<std::uint32_t> highestUntouched;
        int threshold;
        std::optional<int> detection;
        std::optional<int> falseDetection;
        Separation separation;
        std::optional<int> suggestion;
    };
    // Traced rules: marker = 8 × threshold; detection = lowestTouched − marker; false = marker −
    // highestUntouched. A suggestion t needs 8t strictly between highestUntouched and
    // lowestTouched and is the step nearest the middle. For example, 199 and 150 give a middle of
    // 174.5; 176 (step 22) is nearer than 168 (step 21).
    const std::vector<Case> cases{
        // marker 32 sits below the noise: detection 120 - 32, false 32 - 40; middle 80 = step 10.
        {"wide gap, marker too low", 120, 40, 4, 88, -8, Separation::separated, 10},
        {"marker already in the gap", 120, 40, 10, 40, 40, Separation::separated, 10},
        // middle 52 lies between steps 6 (48) and 7 (56): the higher one.
        {"tie takes the higher step", 60, 44, 4, 28, -12, Separation::separated, 7},
        // only 48 lies strictly between 47 and 49.
        {"one step just fits", 49, 47, 6, 1, 1, Separation::separated, 6},
        // 48 and 56 are both outside (49, 55).
        {"gap without a whole step", 55, 49, 6, 7, -1, Separation::noStepInGap, std::nullopt},
        // a step on the lowest touched value would not be crossed by it.
        {"step on the touched value", 56, 49, 6, 8, -1, Separation::noStepInGap, std::nullopt},
        {"overlap", 50, 60, 6, 2, -12, Separation::overlap, std::nullopt},
        {"touching values equal", 50, 50, 6, 2, -2, Separation::overlap, std::nullopt},
        {"never touched", std::nullopt, 30, 4, std::nullopt, 2, Separation::notEnoughData,
         std::nullopt},
        {"never untouched", 150, std::nullopt, 4, 118, std::nullopt, Separation::notEnoughData,
         std::nullopt},
        // display values stop at 199: the suggestion stays below the chart's top.
        {"top of the scale", 199, 150, 4, 167, -118, Separation::separated, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the two extremes are set; the report counts stay at their defaults, which do not
        // affect these margins.
        KeyExtremes e;
        e.lowestTouched = c.lowestTouched;
        e.highestUntouched = c.highestUntouched;
        const KeyMargin m = touchMargin(e, c.threshold);
        // Every row checks the marker as 8 × threshold, whatever the extremes.
        EXPECT_EQ(m.marker, 8 * c.threshold);
        EXPECT_EQ(m.detectionMargin, c.detection);
        EXPECT_EQ(m.falseMargin, c.falseDetection);
        EXPECT_EQ(m.separation, c.separation);
        EXPECT_EQ(m.suggestedThreshold, c.suggestion);
    }
}

TEST(TouchMargins, TrackerSplitsReportsByTouchBit) {
    // Bit k of the mask marks key k as touched. A touched value can lower the key's lowestTouched,
    // and any other value can raise its highestUntouched.
    TouchMarginTracker t;
    const std::vector<std::uint32_t> a{20, 100, 5};
    const std::vector<std::uint32_t> b{25, 90, 7};
    const std::vector<std::uint32_t> c{130, 30, 6};
    t.addReport(a, 0x0002);
    t.addReport(b, 0x0002);
    t.addReport(c, 0x0001 | 0x8000);  // bit 15 beyond the three keys given: ignored
    // Key 0 is untouched for 20 and 25 and touched for 130. Key 1 is touched for 100 and 90 and
    // untouched for 30. Key 2 is never touched, so its lowestTouched stays empty.
    EXPECT_EQ(t.key(0).highestUntouched, 25u);
    EXPECT_EQ(t.key(0).lowestTouched, 130u);
    EXPECT_EQ(t.key(1).lowestTouched, 90u);
    EXPECT_EQ(t.key(1).highestUntouched, 30u);
    EXPECT_EQ(t.key(1).touchedReports, 2u);
    EXPECT_EQ(t.key(2).lowestTouched, std::nullopt);
    EXPECT_EQ(t.key(2).highestUntouched, 7u);
    // Key 15 got no values, since the reports held three, yet it can still be asked for and shows
    // zero counts.
    EXPECT_EQ(t.key(15).untouchedReports, 0u);
    t.reset();
    EXPECT_EQ(t.key(0).highestUntouched, std::nullopt);
}

// --- key-value recordings -------------------------------------------------------------------

// An output that fails from its n-th write on, keeping what came before.
class FailingOutput : public RecordingOutput {
  public:
    FailingOutput(std::string& sink, int failFrom) : sink_(sink), failFrom_(failFrom) {}
    bool write(std::string_view bytes) override {
        // The counter rises before the check. With failFrom 4, writes 1 to 3 land in the sink and
        // write 4 and later return false without adding their bytes.
        if (++writes_ >= failFrom_) return false;
        sink_ += bytes;
        return true;
    }
    bool close() override {
        // closes is static and shared by every instance, so each test using it sets it back to 0
        // first.
        ++closes;
        return true;
    }
    std::string error() const override { return "No space left on device"; }
    static inline int closes = 0;

  private:
    std::string& sink_;
    int failFrom_;
    int writes_ = 0;
};

TEST(KeyValueRecording, RowsAndHeader) {
    const std::vector<std::uint32_t> values{12, 187, 1};
    EXPECT_EQ(keyValueCsvHeader(3), "time_s,K00,K00_touch,K01,K01_touch,K02,K02_touch");
    // Time is rounded to six decimals. Mask 0x0002 sets only key 1's touch column, and each key
    // takes a value column followed by its touch column.
    EXPECT_EQ(keyValueCsvRow(1.2345678, values, 0x0002), "1.234568,12,0,187,1,1,0");
    // Reports the reader took in one pass, a fraction of a millisecond apart, stay apart.
    EXPECT_EQ(keyValueCsvRow(0.0010004, values, 0).substr(0, 9), "0.001000,");
    EXPECT_EQ(keyValueCsvRow(0.0014, values, 0).substr(0, 9), "0.001400,");
    EXPECT_EQ(keyValueCsvHeader(10).substr(0, 16 * 1), "time_s,K00,K00_t");
    // With ten keys, indices 8 and 9 are named K10 and K11, following channelName's banks.
    EXPECT_NE(keyValueCsvHeader(10).find(",K11,K11_touch"), std::string::npos);
}

TEST(KeyValueRecording, AWriteErrorStopsAndKeepsWhatWasWritten) {
    std::string written;
    FailingOutput::closes = 0;
    // The header and the first two rows take the three writes that succeed, so the third row is
    // the first to fail.
    KeyValueRecordingWriter w(std::make_unique<FailingOutput>(written, 4), 2);
    const std::vector<std::uint32_t> values{10, 20};
    EXPECT_TRUE(w.writeRow(0.0, values, 0));
    EXPECT_TRUE(w.writeRow(0.01, values, 1));
    EXPECT_FALSE(w.writeRow(0.02, values, 3));
    EXPECT_TRUE(w.failed());
    EXPECT_EQ(w.error(), "No space left on device");
    // The writer closes its output as soon as a write fails, before finish is called.
    EXPECT_EQ(FailingOutput::closes, 1);
    // After a failure every later row is refused, and rowCount counts only the rows written before
    // it.
    EXPECT_FALSE(w.writeRow(0.03, values, 0));
    EXPECT_EQ(w.rowCount(), 2u);
    EXPECT_EQ(written,
              "time_s,K00,K00_touch,K01,K01_touch\r\n0.000000,10,0,20,0\r\n0.010000,10,1,20,0\r\n");
    EXPECT_EQ(w.finish(), "No space left on device");
}

TEST(KeyValueRecording, AFullDeviceIsReportedAtTheLatestOnFinish) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string error;
    // /dev/full opens fine but rejects writes. A buffered output may report this only when its
    // buffer is flushed, so the loop keeps writing until a row fails.
    auto output = openRecordingFile("/dev/full", error);
    ASSERT_TRUE(output) << error;
    KeyValueRecordingWriter w(std::move(output), 16);
    const std::vector<std::uint32_t> values(16, 199);
    bool failedEarly = false;
    for (int i = 0; i < 2000 && !failedEarly; ++i) failedEarly = !w.writeRow(i, values, 0xFFFF);
    EXPECT_TRUE(failedEarly);  // 2000 rows are more than the buffer holds
    // finish still returns the error, so a failure that no row reported cannot go unseen.
    EXPECT_FALSE(w.finish().empty());
}

TEST(KeyValueRecording, ReadsBackWhatWasWrittenAndSkipsACutRow) {
    TempDir dir;
    const auto path = dir.path() / "keys.csv";
    std::string error;
    {
        KeyValueRecordingWriter w(openRecordingFile(path, error), 3);
        const std::vector<std::uint32_t> a{10, 150, 3};
        const std::vector<std::uint32_t> b{11, 160, 4};
        w.writeRow(0, a, 0x2);
        w.writeRow(0.5, b, 0x3);
        EXPECT_EQ(w.finish(), "");
    }
    // A row far too long, then one cut short by a failed write.
    std::ofstream(path, std::ios::binary | std::ios::app)
        << "0.600," << std::string(5000, '1') << ",0,1,0,1,0\r\n0.750,12,1,17";
    std::vector<std::pair<std::vector<std::uint32_t>, std::uint16_t>> rows;
    const RecordingReadResult r = readKeyValueRecording(
        path, [&](double, std::span<const std::uint32_t> v, std::uint16_t mask) {
            // Each row's values are copied out of the span while the callback runs.
            rows.emplace_back(std::vector<std::uint32_t>(v.begin(), v.end()), mask);
        });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.rows, 2u);
    EXPECT_EQ(r.skippedRows, 2u);
    ASSERT_EQ(rows.size(), 2u);
    // The second written row comes back unchanged with its mask 0x3, showing that values and touch
    // bits round-trip.
    EXPECT_EQ(rows[1].first, (std::vector<std::uint32_t>{11, 160, 4}));
    EXPECT_EQ(rows[1].second, 0x3);
}

TEST(KeyValueRecording, RejectsFilesThatAreNotRecordings) {
    TempDir dir;
    // Cases: an empty file, another CSV's header, a header without K00_touch, and a header
    // starting at K01 instead of K00. Each yields a non-empty error.
    for (const char* bytes :
         {"", "channel,baseline\r\n", "time_s,K00\r\n1,2\r\n", "time_s,K01,K01_touch\r\n"}) {
        SCOPED_TRACE(bytes);
        const RecordingReadResult r =
            readKeyValueRecording(writeFile(dir, "x.csv", bytes), [](auto, auto, auto) {});
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_FALSE(
        readKeyValueRecording(dir.path() / "missing.csv", [](auto, auto, auto) {}).error.empty());
}

#ifndef _WIN32
// A pipe without a writer would hold the reading until someone wrote to it.
TEST(KeyValueRecording, RefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    const auto pipe = dir.path() / "keys.csv";
    // mkfifo creates a pipe with no writer attached.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // /dev/zero never ends. Both paths must be refused by their file type before any row is read,
    // so rows stays 0.
    for (const std::filesystem::path& path : {pipe, std::filesystem::path("/dev/zero")}) {
        const RecordingReadResult r = readKeyValueRecording(path, [](auto, auto, auto) {});
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
        EXPECT_EQ(r.rows, 0u);
    }
}
#endif

}  // namespace
}  // namespace quor
