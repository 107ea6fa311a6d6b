#pragma once
// Helpers shared by the live-display window tests: reports as the kit sends them, frames as the
// kit receives them, and the points of a waveform line in drawing order.
#include <QCoreApplication>
#include <QMouseEvent>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "recording/channel_series.h"
#include "tests/support/app_fixture.h"

namespace quor::test {

using Frame = std::vector<std::uint8_t>;

// A waveform report (type 0x57) carrying one value per channel, big-endian from byte 7 on.
inline std::vector<std::uint8_t> waveformReport(const std::array<std::uint16_t, 16>& values) {
    std::vector<std::uint8_t> r = AppFixture::makeReport(0x57, {});
    for (std::size_t k = 0; k < 16; ++k) {
        r[7 + 2 * k] = static_cast<std::uint8_t>(values[k] >> 8);
        r[8 + 2 * k] = static_cast<std::uint8_t>(values[k] & 0xFF);
    }
    unsigned sum = 0;
    for (std::size_t i = 1; i < 64; ++i) sum += r[i];
    r[64] = static_cast<std::uint8_t>(~sum);
    return r;
}

inline std::vector<std::uint8_t> waveformReportAll(std::uint16_t value) {
    std::array<std::uint16_t, 16> values{};
    values.fill(value);
    return waveformReport(values);
}

// The single-value waveform report of R5 chips: bytes 7 and 8 hold the streamed key's value.
inline std::vector<std::uint8_t> singleReport(std::uint8_t high, std::uint8_t low) {
    return AppFixture::makeReport(0x57, {{7, high}, {8, low}});
}

inline bool isCommand(const Frame& f, std::uint8_t code) {
    return f.size() == 65 && f[1] == 0x3A && f[4] == code && f[7] == code;
}

inline bool isRegisterWrite(const Frame& f, std::uint8_t reg, std::uint8_t value) {
    return f.size() == 65 && f[1] == 0x3A && f[4] == 0xAA && f[7] == reg && f[8] == value;
}

// (x, value) of every point in the order a line series keeps them: x = 0 first (the sample,
// then the points added at x = 0), then x = 1, 2, ...
inline std::vector<std::pair<std::size_t, std::uint16_t>> pointsOf(const ChannelSeries& s) {
    std::vector<std::pair<std::size_t, std::uint16_t>> points;
    for (std::size_t x = 0; x < s.size(); ++x) {
        points.emplace_back(x, s.at(x));
        if (x == 0) {
            for (std::uint16_t v : s.extraAtZero()) points.emplace_back(0, v);
        }
    }
    return points;
}

using Points = std::vector<std::pair<std::size_t, std::uint16_t>>;

inline void sendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPointF at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace quor::test
