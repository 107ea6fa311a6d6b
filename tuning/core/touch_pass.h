#pragma once
// A touch pass: the panel left alone for a while, then its keys pressed one at a time, in any
// order, each once or more. From the key values and touch bits of such a pass this finds the
// presses by itself and reads every key: idle baseline and noise, signal and SNR, whether its
// touch bit follows the finger, how much it answers other keys' presses, and the threshold that
// sits best between its pressed and unpressed values.
//
// The `tune` command and the tuning guide window share this, so a pass gives one table whether
// it is read from a recording or watched live.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tuning/core/key_value_recording.h"
#include "tuning/core/span_statistics.h"
#include "tuning/core/touch_runs.h"

namespace quor {

// The rows of a pass, held compactly: display values are 1..199, so a byte a value (larger
// values are held as 255).
class TouchPassRows {
  public:
    explicit TouchPassRows(int keyCount);

    // Values beyond the key count are left out, missing ones are 0.
    void add(double seconds, std::span<const std::uint32_t> values, std::uint16_t touchMask);
    void clear();
    // Room for this many rows, so that a long pass is not copied as it grows.
    void reserve(std::size_t rows);

    int keyCount() const { return keyCount_; }
    std::size_t size() const { return seconds_.size(); }
    double seconds(std::size_t row) const { return seconds_[row]; }
    std::uint8_t value(std::size_t row, int key) const {
        return values_[row * static_cast<std::size_t>(keyCount_) + static_cast<std::size_t>(key)];
    }
    std::uint16_t touchMask(std::size_t row) const { return touchMasks_[row]; }
    // The values of one row, keyCount() of them.
    const std::uint8_t* row(std::size_t row) const {
        return values_.data() + row * static_cast<std::size_t>(keyCount_);
    }

  private:
    int keyCount_;
    std::vector<double> seconds_;
    std::vector<std::uint8_t> values_;
    std::vector<std::uint16_t> touchMasks_;
};

// A key-value recording read into rows, by the recording's reader and its rules (rows with a
// missing value or a malformed line skipped and counted in `read`).
struct TouchPassRecording {
    TouchPassRows rows{0};
    RecordingReadResult read;
};
TouchPassRecording readTouchPassRecording(const std::filesystem::path& path);

// One press found in the pass. Rows are [firstRow, endRow); the steady part leaves out the
// finger's rise and fall.
struct DetectedPress {
    enum class Kind {
        counted,
        twoKeys,     // another key was pressed at the same time: `otherKey`
        outsideSet,  // a key the pass was not asked to tune
        partial,     // already going when the rows start: its rise is not in the rows (or
                     // still rising when they end)
    };
    int key = -1;
    std::size_t firstRow = 0;
    std::size_t endRow = 0;
    SteadySpan steady;  // row indices
    Kind kind = Kind::counted;
    int otherKey = -1;
    bool counted() const { return kind == Kind::counted; }
};

// One key's reading, in display units.
struct KeyTuning {
    int key = -1;  // index in the rows
    double baseline = 0;
    double noisePp = 0;
    std::optional<double> signal;  // none: never pressed
    std::optional<double> snr;     // none: never pressed, or no noise to compare with
    bool pass = false;
    int presses = 0;
    bool touchSeen = false;
    std::uint64_t falseTouches = 0;
    double couplingMax = 0;
    int coupledKey = -1;                    // -1: none
    std::optional<int> suggestedThreshold;  // none: never pressed, or overlap
    bool overlap = false;
};

struct TouchPassOptions {
    // The idle span in seconds of the rows' time, inclusive; none: the part before the first
    // press, less a guard before its rise.
    std::optional<std::pair<double, double>> idle;
    double minSnr = defaultMinSnr;
    // Keys the pass tunes; a press of another key is found but not counted.
    std::uint16_t keySet = 0xFFFF;
};

struct TouchPassResult {
    std::string error;  // "" or why the rows do not make a pass (no idle span, no press)
    // The same as a value, for messages in the user's language.
    enum class Problem { none, noIdleSpan, noPress };
    Problem problem = Problem::none;
    std::size_t idleBegin = 0;
    std::size_t idleEnd = 0;             // rows [idleBegin, idleEnd)
    std::vector<DetectedPress> presses;  // in time order
    std::vector<KeyTuning> keys;         // one per key of the rows, in their order
    // coupling[pressed][responding]: the responding key's mean rise over its baseline during
    // the pressed key's steady presses, as a fraction of the pressed key's signal; 0 when the
    // pressed key was never pressed.
    std::vector<std::vector<double>> coupling;
};

TouchPassResult analyzeTouchPass(const TouchPassRows& rows, const TouchPassOptions& options = {});

// "pass", "fail" or "not pressed".
std::string verdictText(const KeyTuning& key);

// The table as CSV: the header
// "key,baseline,noise_pp,signal,snr,verdict,presses,touch_seen,false_touches,coupling_max,
// coupled_key,suggested_threshold" and one row per key, numbers with four decimals. Lines carry
// no line end.
std::string touchPassCsvHeader();
// Keys are named as channelName() names them.
std::string touchPassCsvRow(const KeyTuning& key);
// Header and rows, each line ended as `analyze` ends its lines: what `tune` prints or writes.
std::string touchPassCsv(const TouchPassResult& result);

}  // namespace quor
