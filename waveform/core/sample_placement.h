#pragma once
// Where the points of one channel line stand in the recording. A line counts its points itself
// (x, see ChannelSeries); the recording counts waveform reports, one position per report for all
// channels. A line's points are one report apart except where the line was not fed (paused,
// unticked, a report without its value), so the placement is a short list of runs, each a first
// x and the position it stands at.
//
// Positions grow with x. Without any run (a line nobody placed) x stands at position x.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quor {

class SamplePlacement {
  public:
    // x = 0 stands at `position`; what was placed before is forgotten.
    void reset(std::int64_t position);
    void clear() { runs_.clear(); }
    bool empty() const { return runs_.empty(); }
    std::size_t runCount() const { return runs_.size(); }

    // Point x, appended after point x - 1, stands at `position` (later than that of x - 1).
    void place(std::size_t x, std::int64_t position);

    std::int64_t positionOf(std::size_t x) const;

    // Of a line of `size` points: the first x standing at `position` or later, and the first
    // standing later than it; `size` when there is none.
    std::size_t firstAtOrAfter(double position, std::size_t size) const;
    std::size_t firstAfter(double position, std::size_t size) const;

    // The x that `position` falls on, fractional between two points one report apart; a
    // position where the line was not fed falls on the next point. Continues in a straight line
    // before the first point and after the last.
    double xAt(double position) const;

  private:
    struct Run {
        std::size_t x;
        std::int64_t position;
    };
    // The last run starting at or before `position`; runs_.end() when none does.
    std::vector<Run>::const_iterator runAtOrBefore(double position) const;

    std::vector<Run> runs_;
};

}  // namespace quor
