#pragma once
// The pads' difference values as a touch chip would measure them: a small idle offset with noise
// on every pad, and one synthetic finger that visits the enabled keys in turn, pressing each for
// about half a second. Values depend only on the synthetic time and the seed, so a run in manual
// steps is repeatable.
#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace quor::virtualkit {

inline constexpr int keySlots = 16;
using KeyValues = std::array<std::uint16_t, keySlots>;

class KeySignals {
  public:
    explicit KeySignals(std::uint32_t seed);

    // Difference values at synthetic time t (seconds). Keys outside enabledMask are not scanned
    // and read 0. gain scales the finger with the chip's sensitivity (1.0 at the start value).
    KeyValues differences(double t, std::uint16_t enabledMask, double gain);

    // The peak a full press of the key reaches at gain 1.0 (120..180).
    static int fingerPeak(int key);

    void setFingerEnabled(bool on) { fingerEnabled_ = on; }
    void setNoise(int amplitude) { noise_ = amplitude < 0 ? 0 : amplitude; }
    // Pins a key to a fixed difference value (noise and finger ignored); nullopt releases it.
    void setOverride(int key, std::optional<int> value);

  private:
    double fingerLevel(double t, int key, std::uint16_t enabledMask) const;

    std::mt19937 random_;
    bool fingerEnabled_ = true;
    int noise_ = 2;
    std::array<std::optional<int>, keySlots> override_{};
};

}  // namespace quor::virtualkit
