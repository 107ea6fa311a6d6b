#pragma once
// The key name boxes as touch indicators: green while the key is touched, button face otherwise.
//
// At the kit's full rate the touch mask mostly stays as it was, and reading a box's palette
// costs: the boxes are painted only when the mask or the button face changed, or when a box was
// painted by another hand meanwhile (its palette change makes the mask be forgotten, so the next
// report paints every box again).
#include <QColor>
#include <array>
#include <cstdint>
#include <memory>

class QObject;
class QWidget;

namespace quor {

class TouchIndicators {
  public:
    explicit TouchIndicators(const std::array<QWidget*, 16>& nameBoxes);
    ~TouchIndicators();
    TouchIndicators(const TouchIndicators&) = delete;
    TouchIndicators& operator=(const TouchIndicators&) = delete;

    void showMask(std::uint16_t touchMask);
    // One key alone (chips whose touch masks come in reports of their own).
    void showKey(int key, bool touched);

  private:
    std::array<QWidget*, 16> boxes_;
    static constexpr std::uint32_t noTouchMask = 0xFFFFFFFF;
    std::uint32_t shownMask_ = noTouchMask;
    QColor shownFace_;
    // Owned here, not by a widget: it calls back into this object, which may go first.
    std::unique_ptr<QObject> paletteWatch_;
};

}  // namespace quor
