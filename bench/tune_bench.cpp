// `tune` on a one-hour touch pass against `wc -l` on the same file.
//
// Writes a key-value recording of an hour at 1 000 rows a second with 16 keys (noise, slow
// ramps on some keys, each key pressed in turn with its neighbours answering) to a temporary
// file, reads it once so that it sits in the page cache, then times what `tune` runs (reading,
// finding the presses, the table) and `wc -l` on it, best of three each, and prints key=value
// lines. The goal is tune_vs_wc_1h <= 2.
//
//   bench_tune [SECONDS]     (default 3600)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tuning/core/key_value_recording.h"
#include "tuning/core/touch_pass.h"
#include "tuning/core/tune_command.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int keys = 16;
constexpr double rowsPerSecond = 1000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Run>
double bestOfThree(Run run) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, msSince(start));
    }
    return best;
}

// Writes the pass; returns the presses it holds.
int writePass(const std::filesystem::path& path, double seconds) {
    std::string error;
    quor::KeyValueRecordingWriter writer(quor::openRecordingFile(path, error), keys);
    if (writer.failed() || !error.empty()) {
        std::cerr << "cannot write " << path << ": " << error << writer.error() << "\n";
        std::exit(1);
    }
    std::uint32_t random = 12345;
    const auto next = [&random] {
        random = random * 1664525U + 1013904223U;
        return random >> 16;
    };
    const auto rows = static_cast<std::uint64_t>(seconds * rowsPerSecond);
    // Each key pressed in turn: 5 s of rest first, then every 2 s a press of 0.4 to 0.8 s with
    // 50 ms rise and fall.
    const double firstPress = 5;
    const double period = 2;
    int presses = 0;
    int lastPressed = -1;
    std::vector<std::uint32_t> values(keys);
    for (std::uint64_t r = 0; r < rows; ++r) {
        const double t = static_cast<double>(r) / rowsPerSecond;
        int pressed = -1;
        double share = 0;
        if (t >= firstPress) {
            const auto n = static_cast<std::uint64_t>((t - firstPress) / period);
            const double into = t - firstPress - static_cast<double>(n) * period;
            const double hold = 0.4 + 0.1 * static_cast<double>(n % 5);
            if (into < hold + 0.1) {
                pressed = static_cast<int>(n % keys);
                share = std::min({1.0, into / 0.05, (hold + 0.1 - into) / 0.05});
            }
        }
        if (pressed >= 0 && pressed != lastPressed) ++presses;
        lastPressed = pressed;
        std::uint16_t mask = 0;
        for (int k = 0; k < keys; ++k) {
            double v = 20 + 3 * k + static_cast<double>(next() % 5) - 2;
            if (k % 5 == 0) v += 8 * t / 3600;  // a slow ramp
            const double rise = 40 + 3 * k;
            if (k == pressed) v += rise * share;
            if (pressed >= 0 && (k == pressed - 1 || k == pressed + 1)) v += 0.1 * rise * share;
            if (k == pressed && share >= 0.5) mask = static_cast<std::uint16_t>(mask | (1U << k));
            values[static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(std::clamp(v + 0.5, 1.0, 199.0));
        }
        writer.writeRow(t, values, mask);
    }
    if (const std::string e = writer.finish(); !e.empty()) {
        std::cerr << "cannot write " << path << ": " << e << "\n";
        std::exit(1);
    }
    return presses;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3600;
    char pattern[] = "/tmp/quor-bench-tune-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path dir = pattern;
    const std::filesystem::path file = dir / "pass.csv";

    const auto writing = Clock::now();
    const int written = writePass(file, seconds);
    std::cout << "write_ms=" << msSince(writing) << "\n";
    std::cout << "file_mb=" << static_cast<double>(std::filesystem::file_size(file)) / 1e6 << "\n";

    // Into the page cache, and the figures of one run.
    std::ostringstream table;
    const quor::TuneOutcome outcome = quor::runTune({file.string(), {}, 5, ""}, table);
    if (outcome.problem) {
        std::cerr << "tune failed\n";
        return 1;
    }
    const quor::TouchPassRecording recording = quor::readTouchPassRecording(file);
    const quor::TouchPassResult result = quor::analyzeTouchPass(recording.rows);
    std::size_t counted = 0;
    for (const quor::DetectedPress& p : result.presses) counted += p.counted() ? 1 : 0;
    std::cout << "presses_written=" << written << "\n";
    std::cout << "presses_found=" << result.presses.size() << "\n";
    std::cout << "presses_counted=" << counted << "\n";

    const std::string wc = "wc -l < '" + file.string() + "' > /dev/null";
    const double wcMs = bestOfThree([&] {
        if (std::system(wc.c_str()) != 0) std::exit(1);
    });
    const double readMs = bestOfThree([&] { (void)quor::readTouchPassRecording(file); });
    const double analyzeMs = bestOfThree([&] { (void)quor::analyzeTouchPass(recording.rows); });
    const double tuneMs = bestOfThree([&] {
        std::ostringstream out;
        (void)quor::runTune({file.string(), {}, 5, ""}, out);
    });
    const char* suffix = seconds == 3600 ? "_1h" : "";
    std::cout << "read_ms" << suffix << "=" << readMs << "\n";
    std::cout << "analyze_ms" << suffix << "=" << analyzeMs << "\n";
    std::cout << "tune_ms" << suffix << "=" << tuneMs << "\n";
    std::cout << "wc_ms" << suffix << "=" << wcMs << "\n";
    std::cout << "tune_vs_wc" << suffix << "=" << tuneMs / wcMs << "\n";
    std::filesystem::remove_all(dir);
    return 0;
}
