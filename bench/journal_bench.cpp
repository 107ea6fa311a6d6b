// The recording journal at the kit's full rate: 16 noisy channels at 1 000 waveform reports/s,
// the day the waveform benchmark records, fed to the waveform log on a clock that moves 1 ms a
// report, so that blocks are cut as they are at the real rate.
//
//   journal_bytes_per_sample_24h  journal size over the day's samples (16 a report)
//   baseline_spill_bytes_per_sample_24h  the nameless spill it replaces: whole 65-byte records
//   journal_core_pct_wave16_1000  CPU time (all threads) of logging the first hour, as percent
//                                 of a core at the real rate
//   baseline_spill_core_pct_wave16_1000  the same hour through the spill: 64 KB batches of
//                                 records written to an unnamed temporary file
//
//   bench_journal [--hours H]   (default 24; the CPU figures use the first hour)
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/spill_file.h"
#include "recording/waveform_log.h"

namespace {

constexpr std::size_t reportsPerSecond = 1000;
constexpr std::size_t channelCount = 16;
constexpr std::size_t reportLength = 65;

double cpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The waveform benchmark's day: a slow drift per channel, 5 bits of noise, now and then a touch.
class Day {
  public:
    const std::array<std::uint8_t, reportLength>& report(std::size_t r) {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 7;
        noise_ ^= noise_ << 17;
        for (std::size_t k = 0; k < channelCount; ++k) {
            const bool touched = (r / 1500 + k) % 23 == 0;
            const auto v =
                static_cast<std::uint16_t>(1200 + 40 * k + (r / 997 + k * 50) % 300 +
                                           ((noise_ >> (4 * k)) & 31) + (touched ? 900 : 0));
            bytes_[7 + 2 * k] = static_cast<std::uint8_t>(v >> 8);
            bytes_[8 + 2 * k] = static_cast<std::uint8_t>(v & 0xFF);
        }
        return bytes_;
    }
    Day() {
        bytes_[1] = 0x3B;
        bytes_[4] = 0x57;
    }

  private:
    std::uint64_t noise_ = 88172645463325252ULL;
    std::array<std::uint8_t, reportLength> bytes_{};
};

// The old path: records gathered and written in 64 KB batches to a nameless file.
double spillCpuSeconds(std::size_t reports, const std::filesystem::path& folder) {
    Day day;
    quor::SpillFile spill(folder);
    std::vector<std::uint8_t> pending;
    std::uint64_t written = 0;
    const double start = cpuSeconds();
    for (std::size_t r = 0; r < reports; ++r) {
        const auto& report = day.report(r);
        pending.insert(pending.end(), report.begin(), report.end());
        if (pending.size() >= 64 * 1024) {
            spill.write(written, pending.data(), pending.size());
            written += pending.size();
            pending.clear();
        }
    }
    return cpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 24;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hours") == 0) hours = std::atof(argv[i + 1]);
    }
    const auto folder = std::filesystem::temp_directory_path() / "quor-bench-journal";
    std::filesystem::create_directories(folder);
    const std::size_t hour = 3600 * reportsPerSecond;
    const auto total = static_cast<std::size_t>(hours * static_cast<double>(hour));
    const std::size_t cpuReports = std::min(total, hour);

    const double spillCpu = spillCpuSeconds(cpuReports, folder);

    Day day;
    std::int64_t nowMs = 0;
    double journalCpu = 0;
    std::uint64_t journalBytes = 0;
    {
        quor::WaveformLog log(folder);
        log.setClockForTesting([&nowMs] { return nowMs; });
        const double start = cpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (std::size_t r = 0; r < total; ++r, ++nowMs) {
            log.appendReport(day.report(r));
            if (r + 1 == cpuReports) journalCpu = cpuSeconds() - start;
            if ((r + 1) % hour == 0) {
                std::printf(
                    "hour %zu: journal %.1f MB, %.1f s\n", (r + 1) / hour,
                    static_cast<double>(log.journalBytes()) / 1e6,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart)
                        .count());
                std::fflush(stdout);
            }
        }
        log.flushJournal();
        journalBytes = log.journalBytes();
        if (!log.spillError().empty()) std::printf("journal error: %s\n", log.spillError().c_str());
    }
    std::filesystem::remove_all(folder);

    const double samples = static_cast<double>(total) * channelCount;
    const double recordedSeconds = static_cast<double>(cpuReports) / reportsPerSecond;
    const char* span = hours == 24 ? "24h" : "run";
    std::printf("reports=%zu hours=%.2f\n", total, hours);
    std::printf("journal_bytes_per_sample_%s=%.3f\n", span,
                static_cast<double>(journalBytes) / samples);
    std::printf("baseline_spill_bytes_per_sample_%s=%.3f\n", span,
                static_cast<double>(reportLength) / channelCount);
    std::printf("journal_mb_%s=%.1f\n", span, static_cast<double>(journalBytes) / 1e6);
    std::printf("journal_core_pct_wave16_1000=%.3f\n", 100 * journalCpu / recordedSeconds);
    std::printf("baseline_spill_core_pct_wave16_1000=%.3f\n", 100 * spillCpu / recordedSeconds);
    std::printf("journal_extra_core_points_wave16_1000=%.3f\n",
                100 * (journalCpu - spillCpu) / recordedSeconds);
    return 0;
}
