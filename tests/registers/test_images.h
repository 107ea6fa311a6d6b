#pragma once
// Register images shared by the file tests.
#include <cstdint>

#include "registers/core/chip_models.h"

namespace quor::registers::testdata {

// Thresholds 4 and the configuration registers at the values the tool starts with.
inline RegisterImage startImage() {
    RegisterImage image{};
    for (int key = 0; key < 16; ++key) image[static_cast<std::size_t>(key)] = 4;
    const std::uint8_t registers[14] = {0x02, 0x11, 0x20, 0x00, 0xFF, 0x00, 0x08,
                                        0x02, 0x02, 0x10, 0x10, 0x04, 0x00, 0x00};
    for (int r = 0; r < 14; ++r) image[static_cast<std::size_t>(16 + r)] = registers[r];
    return image;
}

// Slot s holds the low byte of 0x11 * s + 3: every slot different, so a value taken from the
// wrong slot cannot pass.
inline RegisterImage distinctImage() {
    RegisterImage image{};
    for (std::size_t slot = 0; slot < image.size(); ++slot) {
        image[slot] = static_cast<std::uint8_t>(0x11 * slot + 3);
    }
    return image;
}

}  // namespace quor::registers::testdata
