#pragma once
// The two rows of value labels over the key chart, as three digits: key k's highest value in slot
// k, its current value in slot 16 + k.
//
// An unchanged figure costs no text. While held (a run of reports is being applied) a label keeps
// its figure and takes the latest one with the next frame; a label whose text changed is painted
// once with the next frame, however often its text changed in between.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class QLabel;

namespace quor {

class ValueLabels {
  public:
    // requestFrame asks for the next frame, which calls writeOwed and releasePainting.
    ValueLabels(const std::array<QLabel*, 32>& labels, std::function<void()> requestFrame);

    void set(std::size_t slot, std::uint32_t value, bool held);
    // The first version's way: every figure is written and painted at once, none remembered.
    void setEveryReport(bool everyReport);
    // The frame's part: texts owed while held, then the labels whose texts changed repaint.
    void writeOwed();
    void releasePainting();

  private:
    void write(std::size_t slot);

    static constexpr std::uint32_t noFigure = 0xFFFFFFFF;
    std::array<QLabel*, 32> labels_;
    std::function<void()> requestFrame_;
    bool everyReport_ = false;
    // The figures the labels show, so that an unchanged value costs no text.
    std::array<std::uint32_t, 32> shown_{};
    std::uint32_t owed_ = 0;  // slots whose figure waits for the next frame
    // Labels whose new text is painted with the next frame.
    std::array<QLabel*, 32> unpainted_{};
    std::size_t unpaintedCount_ = 0;
};

}  // namespace quor
