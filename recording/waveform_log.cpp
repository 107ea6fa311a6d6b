#include "recording/waveform_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/atomic_file.h"
#include "base/background_file_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recording/spill_file.h"

namespace quor {

namespace {

// Reports are written to the spill file in batches of this size.
constexpr std::size_t spillBatchBytes = 64 * 1024;
// Records read back per step of a save.
constexpr std::size_t saveRecordsPerStep = 4096;
// The save hands its text to the file in pieces of about this size.
constexpr std::size_t saveWriteBytes = 1024 * 1024;

// The two upper-case hex digits of every byte value.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits{} {
        constexpr char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = hex[b >> 4];
            digits[b][1] = hex[b & 0x0F];
        }
    }
};
constexpr HexPairs hexPairs;

// Sixteen bytes at a time where SSE2 is there (every x86-64): a save formats hundreds of
// megabytes, four times faster so than through the table.
char* writeHex(char* out, const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zeroDigit = _mm_set1_epi8('0');
    const __m128i pastNine = _mm_set1_epi8('A' - '9' - 1);
    // '0' + n, and the gap up to 'A' where n > 9.
    auto digits = [&](__m128i n) {
        const __m128i gap = _mm_and_si128(_mm_cmpgt_epi8(n, nine), pastNine);
        return _mm_add_epi8(_mm_add_epi8(n, zeroDigit), gap);
    };
    for (; i + 16 <= count; i += 16, out += 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), lowNibble);
        const __m128i low = _mm_and_si128(v, lowNibble);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         digits(_mm_unpackhi_epi8(high, low)));
    }
#endif
    for (; i < count; ++i, out += 2) std::memcpy(out, hexPairs.digits[bytes[i]], 2);
    return out;
}

void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + 2 * count);
    writeHex(out.data() + at, bytes, count);
}

std::string describe(std::string_view action, const std::filesystem::path& path, int error) {
    std::string text(action);
    text += " \"";
    text += path.string();
    text += "\": ";
    text += std::strerror(error);
    return text;
}

// The writer's reason for a failure on `path`.
std::string describe(const std::filesystem::path& path, std::string_view reason) {
    std::string text = "\"" + path.string() + "\": ";
    text += reason;
    return text;
}

}  // namespace

WaveformLog::WaveformLog(std::filesystem::path spillDirectory)
    : spillDirectory_(std::move(spillDirectory)) {}

WaveformLog::~WaveformLog() = default;

bool WaveformLog::isSampleReport(std::span<const std::uint8_t> report) {
    // Two hex digits per byte: the sixteen values end at character 78 of the line.
    constexpr std::size_t bytesThroughLastValue = 39;
    return report.size() >= bytesThroughLastValue && report[0] == 0;
}

bool WaveformLog::takes(std::size_t bytes) const {
    return spillError_.empty() || pending_.size() + bytes <= heldAfterSpillFailure;
}

std::optional<std::uint64_t> WaveformLog::nextSampleNumber(
    std::span<const std::uint8_t> report) const {
    if (!isSampleReport(report) || !takes(report.size())) return std::nullopt;
    return sampleCount_ + 1;
}

bool WaveformLog::appendReport(std::span<const std::uint8_t> report) {
    if (!takes(report.size())) {
        ++droppedReports_;
        return false;
    }
    if (runs_.empty() || !runs_.back().isReport || runs_.back().recordLength != report.size()) {
        runs_.push_back(Run{lineCount_, 0, true, report.size(), flushedBytes_ + pending_.size()});
    }
    pending_.insert(pending_.end(), report.begin(), report.end());
    ++runs_.back().lineCount;
    ++lineCount_;
    if (isSampleReport(report)) ++sampleCount_;
    if (pending_.size() >= spillBatchBytes && spillError_.empty()) flushPending();
    return true;
}

void WaveformLog::appendText(std::string_view text) {
    auto addLine = [this](std::string_view part) {
        if (runs_.empty() || runs_.back().isReport) {
            runs_.push_back(Run{lineCount_, 0, false, 0, texts_.size()});
        }
        texts_.emplace_back(part);
        ++runs_.back().lineCount;
        ++lineCount_;
    };
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        addLine(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    addLine(text.substr(begin));
}

void WaveformLog::clear() {
    runs_.clear();
    runs_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    lineCount_ = 0;
    sampleCount_ = 0;
    spill_.reset();
    droppedReports_ = 0;
    flushedBytes_ = 0;
    pending_.clear();
    pending_.shrink_to_fit();
    spillError_.clear();
}

const WaveformLog::Run& WaveformLog::runOf(std::size_t line) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), line,
                               [](std::size_t l, const Run& run) { return l < run.firstLine; });
    return *(it - 1);
}

std::string WaveformLog::line(std::size_t i) const {
    if (i >= lineCount_) return {};
    const Run& run = runOf(i);
    const std::size_t index = i - run.firstLine;
    if (!run.isReport) return texts_[run.start + index];

    std::vector<std::uint8_t> bytes(run.recordLength);
    if (!readRecords(run.start + index * run.recordLength, bytes.size(), bytes.data())) return {};
    std::string text;
    text.reserve(2 * bytes.size());
    appendHex(text, bytes.data(), bytes.size());
    return text;
}

bool WaveformLog::readRecords(std::uint64_t offset, std::size_t bytes, std::uint8_t* out) const {
    if (offset < flushedBytes_) {
        const std::size_t fromFile =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes, flushedBytes_ - offset));
        if (!spill_ || !spill_->read(offset, out, fromFile)) return false;
        out += fromFile;
        offset += fromFile;
        bytes -= fromFile;
    }
    if (bytes == 0) return true;
    const std::uint64_t inPending = offset - flushedBytes_;
    if (inPending + bytes > pending_.size()) return false;
    std::memcpy(out, pending_.data() + inPending, bytes);
    return true;
}

void WaveformLog::flushPending() {
    if (!spill_) spill_ = std::make_unique<SpillFile>(spillDirectory_);
    if (!spill_->write(flushedBytes_, pending_.data(), pending_.size())) {
        // Records not fully on disk stay in memory; later ones join them there, up to a bound.
        spillError_ = spill_->error();
        return;
    }
    flushedBytes_ += pending_.size();
    pending_.clear();
}

std::string WaveformLog::save(const std::filesystem::path& path,
                              const ProgressCallback& progress) const {
    AtomicFileWriter file(path);
    std::string failure;
    if (!file.open(failure)) return describe(path, failure);
    // Formatting the next piece while the last one is copied into the system.
    BackgroundFileWriter writer(file);

    const std::size_t total = lineCount_;
    std::string out;
    out.reserve(2 * saveWriteBytes);
    std::vector<std::uint8_t> records;

    auto flushOut = [&] {
        if (!failure.empty() || out.empty()) return;
        std::string reason;
        if (!writer.hand(out, reason)) failure = describe(path, reason);
        out.reserve(2 * saveWriteBytes);
    };

    std::size_t next = 0;
    while (next < total && failure.empty()) {
        if (lineCount_ < total) {
            failure = describe("cannot write", path, ECANCELED) + " (the log was cleared)";
            break;
        }
        const Run run = runOf(next);
        const std::size_t index = next - run.firstLine;
        const std::size_t runEnd = std::min(run.firstLine + run.lineCount, total);
        if (!run.isReport) {
            for (std::size_t i = index; next < runEnd; ++i, ++next) {
                out += texts_[run.start + i];
                out += "\r\n";
                if (out.size() >= saveWriteBytes) flushOut();
            }
        } else {
            const std::size_t count = std::min(runEnd - next, saveRecordsPerStep);
            records.resize(count * run.recordLength);
            if (!readRecords(run.start + index * run.recordLength, records.size(),
                             records.data())) {
                failure = "cannot read the waveform log's temporary file";
                break;
            }
            const std::size_t at = out.size();
            out.resize(at + count * (2 * run.recordLength + 2));
            char* p = out.data() + at;
            for (std::size_t r = 0; r < count; ++r) {
                p = writeHex(p, records.data() + r * run.recordLength, run.recordLength);
                *p++ = '\r';
                *p++ = '\n';
            }
            next += count;
            if (out.size() >= saveWriteBytes) flushOut();
        }
        if (progress) progress(next, total);
    }
    flushOut();

    std::string reason;
    if (failure.empty() && !writer.finish(reason)) failure = describe(path, reason);
    if (failure.empty() && !file.commit(reason)) failure = describe(path, reason);
    return failure;
}

std::uint64_t WaveformLog::reportsLeftInMemory() const {
    if (spillError_.empty() || pending_.size() >= heldAfterSpillFailure) return 0;
    const auto lastReports =
        std::find_if(runs_.rbegin(), runs_.rend(), [](const Run& run) { return run.isReport; });
    if (lastReports == runs_.rend() || lastReports->recordLength == 0) return 0;
    return (heldAfterSpillFailure - pending_.size()) / lastReports->recordLength;
}

std::size_t WaveformLog::memoryBytes() const {
    std::size_t bytes = runs_.capacity() * sizeof(Run) + texts_.capacity() * sizeof(std::string) +
                        pending_.capacity();
    for (const std::string& text : texts_) {
        if (text.capacity() > std::string().capacity()) bytes += text.capacity() + 1;
    }
    return bytes;
}

}  // namespace quor
