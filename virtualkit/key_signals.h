#pragma once
// The pads' difference values as a touch chip would measure them, from the board description: an
// idle offset with integer jitter on every pad, and a finger that presses keys as the board says
// (the default board's finger visits the enabled keys in turn, a second a visit). A pressed key
// leaks part of its rise into the keys it couples with. Values depend only on the synthetic time
// and the seed, so a run in manual steps is repeatable.
#include <array>
#include <cstdint>
#include <optional>
#include <random>

#include "virtualkit/board_file.h"

namespace quor::virtualkit {

using KeyValues = std::array<std::uint16_t, keySlots>;

class KeySignals {
  public:
    explicit KeySignals(std::uint32_t seed, BoardDescription board = defaultBoard());

    // Difference values at synthetic time t (seconds). Keys outside enabledMask are not scanned
    // and read 0. gain scales the finger with the chip's sensitivity (1.0 at the start value).
    KeyValues differences(double t, std::uint16_t enabledMask, double gain);

    const BoardDescription& board() const { return board_; }
    // Keys whose touch bit is stuck on.
    std::uint16_t stuckKeys() const { return stuck_; }

    void setFingerEnabled(bool on) { fingerEnabled_ = on; }
    // Jitter of +-amplitude on every key, whatever the board says.
    void setNoise(int amplitude);
    // Pins a key to a fixed difference value (noise and finger ignored); nullopt releases it.
    void setOverride(int key, std::optional<int> value);

  private:
    // How far each key is pressed at t (0..1), by the board's finger.
    std::array<double, keySlots> pressLevels(double t, std::uint16_t enabledMask) const;

    std::mt19937 random_;
    BoardDescription board_;
    std::uint16_t stuck_ = 0;
    bool fingerEnabled_ = true;
    std::array<std::optional<int>, keySlots> override_{};
};

}  // namespace quor::virtualkit
