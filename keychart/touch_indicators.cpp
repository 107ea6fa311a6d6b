#include "keychart/touch_indicators.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

#include "ui/box_colour.h"

namespace quor {
namespace {

// Tells when a watched widget's palette changed, whoever changed it.
class PaletteWatch : public QObject {
  public:
    explicit PaletteWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) changed_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> changed_;
};

}  // namespace

TouchIndicators::TouchIndicators(const std::array<QWidget*, 16>& nameBoxes) : boxes_(nameBoxes) {
    paletteWatch_ = std::make_unique<PaletteWatch>([this] { shownMask_ = noTouchMask; });
    for (QWidget* box : boxes_) box->installEventFilter(paletteWatch_.get());
}

// The watch leaves the boxes' filter lists by itself when it goes.
TouchIndicators::~TouchIndicators() = default;

void TouchIndicators::showMask(std::uint16_t touchMask) {
    // An application palette change reaches no box as a palette change of its own.
    const QColor face = buttonFace();
    if (touchMask == shownMask_ && face == shownFace_) return;
    for (int k = 0; k < 16; ++k) showKey(k, (touchMask >> k) & 1U);
    shownMask_ = touchMask;
    shownFace_ = face;
}

void TouchIndicators::showKey(int key, bool touched) {
    QWidget* box = boxes_.at(static_cast<std::size_t>(key));
    const QColor colour = touched ? touchGreen() : buttonFace();
    // A palette change costs a style pass.
    if (boxColour(box) != colour) setBoxColour(box, colour);
}

}  // namespace quor
