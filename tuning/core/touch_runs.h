#pragma once
// A key's reports fall into runs: stretches in which its touch bit stays set (a press) or stays
// clear (idle). Each run starts with the value still moving from the other state's level (the
// finger's rise into a press, or the fall after it) and may end with the value already moving
// towards the next one. The chip sets its bit at 8 x threshold and clears it at 6 x, so the
// values of those edges sit on both sides of any threshold: only the steady middle of each run
// tells how far pressed and idle values really stay apart.
//
// The steady part of a run runs from its first to its last value within the run's own band: its
// level (median) and spread (median absolute deviation, at least one display unit), and for a
// press every value no lower than level - 3 x spread, for idle every value no higher than
// level + 3 x spread. A dip or spike in the middle of a run stays in the steady part; only the
// edges are left out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quor {

// Indices [begin, end) of a run's steady part; empty only for an empty run.
struct SteadySpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin >= end; }
    friend bool operator==(const SteadySpan&, const SteadySpan&) = default;
};

SteadySpan steadySpan(std::span<const std::uint32_t> run, bool touched);

// What the steady parts of one key's runs showed, and how many reports each state had in all.
struct KeyExtremes {
    std::optional<std::uint32_t> lowestTouched;     // lowest steady value of any press
    std::optional<std::uint32_t> highestUntouched;  // highest steady value while idle
    std::uint64_t touchedReports = 0;
    std::uint64_t untouchedReports = 0;
};

// Follows one key, report by report, in bounded memory.
class SteadyExtremesTracker {
  public:
    void add(std::uint32_t value, bool touched);
    // The runs so far; the one still going counts with its steady part up to now, so values that
    // have just started to move towards the other state are left out until it is clear whether
    // the run goes on.
    KeyExtremes extremes() const;

    // A run longer than this is judged in parts: its older half is settled with the band of the
    // values held, so that an hour-long idle run costs no more than a short one.
    static constexpr std::size_t heldValues = 4096;

  private:
    void endRun();
    void settleOlderHalf();
    SteadySpan spanOfHeld() const;

    KeyExtremes settled_;
    std::vector<std::uint32_t> run_;
    bool runTouched_ = false;
    // The run's start was settled already: what is held continues its steady part.
    bool runStartSettled_ = false;
};

}  // namespace quor
