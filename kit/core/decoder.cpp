/*
 * Decodes the kit report held in SessionState's reportBuffer. decodeReport rejects a report with a
 * bad checksum, then picks a handler by byte 4. Each handler reads high-byte-first words and
 * single bytes at fixed offsets, stores what it parsed in the session state (thresholds,
 * sensitivity, the register image, GPIO bytes) and pushes texts, markers and colours to the UI
 * through DecoderSink. Readback, echo, touch-mask and pad-capacitance handlers clear the buffer
 * themselves; key-value and waveform reports are cleared by decodeReport after their handler. The
 * chip family, taken from chipCode, decides where readback fields lie and which box shows an echo.
 */
#include "kit/core/decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/core/text_forms.h"

namespace quor {
namespace {

using Buffer = ReportBuffer;

// High byte first: bytes 0x01, 0x2C give 300.
std::uint16_t word(const Buffer& b, int n) {
    return static_cast<std::uint16_t>(256 * b[static_cast<std::size_t>(n)] + b[static_cast<std::size_t>(n + 1)]);
}

std::uint8_t byteAt(const Buffer& b, int n) { return b[static_cast<std::size_t>(n)]; }

// Which register-window box shows the echo of a register, per family (0: none; negative: the
// main window's sensitivity box).
constexpr int mainSensitivityBox = -1;

// For example, register 0x26 goes to box 6 on R5 chips and box 4 on the others; 0x29 goes to box 7
// and 0x35 to box 17 on both.
int echoBox(std::uint8_t reg, bool r5) {
    if (reg == 0x20) return r5 ? 1 : mainSensitivityBox;
    if (reg == 0x21) return r5 ? mainSensitivityBox : 1;
    if (reg == 0x22) return 2;
    if (reg == 0x23) return r5 ? 3 : 0;
    if (reg == 0x24) return r5 ? 4 : 0;
    if (reg >= 0x25 && reg <= 0x27) return r5 ? 5 + (reg - 0x25) : 3 + (reg - 0x25);
    if (reg >= 0x28 && reg <= 0x2D) return 6 + (reg - 0x28);
    if (reg >= 0x30 && reg <= 0x37) return 12 + (reg - 0x30);
    if (reg == 0x3A) return 20;
    return 0;
}

void decodeKeyValues(SessionState& s, DecoderSink& sink) {
    const Buffer& b = s.reportBuffer;
    // Key values lie in bytes 7..38 at most: 16 keys, whatever keyCount claims.
    const int keys = std::min<int>(s.keyCount, 16);
    // Key k reads bytes 7+2k and 8+2k, so key 15 ends at byte 38.
    for (int k = 0; k < keys; ++k) sink.showKeyValue(k, word(b, 7 + 2 * k));
    sink.showTouchAndPins(word(b, 57), word(b, 59));
}

void decodeWaveform(SessionState& s, DecoderSink& sink) {
    if (isKChip(s.chipCode)) sink.plotWaveformFrame();
    else if (isR5Chip(s.chipCode)) sink.plotWaveformSingle();
    // The log line holds the whole report as the kit declared it, bounded by what was read.
    const std::size_t length = std::min<std::size_t>(s.inputReportLength, s.reportBuffer.size());
    sink.appendWaveformLog(s.reportBuffer.data(), length);
}

void showThreshold(SessionState& s, DecoderSink& sink, int k, std::uint8_t v) {
    sink.setMainEditText(18 + k, hexByteText(v));
    sink.drawThresholdMarkers(static_cast<std::uint8_t>(k), v);
    s.keyThreshold(k) = v;
}

void decodeReadback(SessionState& s, DecoderSink& sink) {
    Buffer& b = s.reportBuffer;
    // These two readback forms, marked by byte 8 with byte 10 zero, carry no registers: only a
    // message is shown.
    if (byteAt(b, 8) == 0x3A && byteAt(b, 10) == 0) {
        clearReportBuffer(s);
        sink.showMessage(decodertext::selectMatchingChip);
        return;
    }
    if (byteAt(b, 8) == 0x3B && byteAt(b, 10) == 0) {
        clearReportBuffer(s);
        sink.showMessage(decodertext::looseConnection);
        return;
    }
    // Values are taken before any box behaviour runs: those may send frames, never read here.
    for (int k = 0; k < 8; ++k) showThreshold(s, sink, k, byteAt(b, 7 + k));
    // chipCode 2 adds keys 8..15 (bytes 15..22), chipCode 4 adds keys 8..11 (bytes 15..18); any
    // other code stops after bytes 7..14.
    if (s.chipCode == 2)
        for (int k = 8; k < 16; ++k) showThreshold(s, sink, k, byteAt(b, 7 + k));
    else if (s.chipCode == 4)
        for (int k = 8; k < 12; ++k) showThreshold(s, sink, k, byteAt(b, 7 + k));

    if (isKChip(s.chipCode)) {
        s.sensitivity = byteAt(b, 23);
        sink.setMainEditText(1, shortHexText(s.sensitivity));
        s.registerImage[slot::reg20] = s.sensitivity;
        // With 16 keys, bit 4 of byte 24 is cleared in the buffer itself, so the stored MCON value
        // and its box both have it off.
        if (s.keyCount == 16) b[24] &= static_cast<std::uint8_t>(~0x10);
        s.mconReg = byteAt(b, 24);
        s.registerImage[slot::reg21] = s.mconReg;
        sink.setRegisterEditText(1, hexByteText(s.mconReg));
        sink.setRegisterEditText(2, hexByteText(byteAt(b, 25)));
        s.registerImage[slot::bur] = byteAt(b, 25);
        s.keyDisableLow = byteAt(b, 26);
        s.registerImage[slot::keyDisableLow] = s.keyDisableLow;
        s.keyDisableHigh = byteAt(b, 27);
        s.registerImage[slot::keyDisableHigh] = s.keyDisableHigh;
        const std::uint8_t low = s.keyDisableLow;
        const std::uint8_t high = s.keyDisableHigh;
        // Set bits only untick: low bit k stands for key k, high bit k for key 8+k; a clear bit
        // leaves its box as it is.
        for (int k = 0; k < 8; ++k)
            if (low & (1u << k)) sink.untickTouchEnable(k);
        for (int k = 0; k < 8; ++k)
            if (high & (1u << k)) sink.untickTouchEnable(8 + k);
        // Nine bytes, 28..36, go to register boxes 3..11 and image slots 21..29.
        for (int j = 0; j <= 8; ++j) {
            sink.setRegisterEditText(3 + j, hexByteText(byteAt(b, 28 + j)));
            s.registerImage[static_cast<std::size_t>(21 + j)] = byteAt(b, 28 + j);
        }
        s.gpioDirLow = byteAt(b, 37);
        s.gpioDirHigh = byteAt(b, 38);
        s.gpioOutLow = byteAt(b, 41);
        s.gpioOutHigh = byteAt(b, 42);
        // Bytes 43..51 fill boxes 12..20 and are not kept in the register image.
        for (int j = 0; j <= 8; ++j) sink.setRegisterEditText(12 + j, hexByteText(byteAt(b, 43 + j)));
    } else if (isR5Chip(s.chipCode)) {
        s.sensitivity = byteAt(b, 20);
        sink.setMainEditText(1, shortHexText(s.sensitivity));
        s.mconReg = byteAt(b, 19);
        sink.setRegisterEditText(1, hexByteText(s.mconReg));
        // On these chips register 0x20 (slot 16) is MCON and 0x21 (slot 17) the sensitivity.
        s.registerImage[slot::reg20] = byteAt(b, 19);
        s.registerImage[slot::reg21] = byteAt(b, 20);
        sink.setRegisterEditText(2, hexByteText(byteAt(b, 21)));
        s.registerImage[slot::bur] = byteAt(b, 21);
        // Six bytes, 22..27, go to boxes 3..8 and image slots 21..26.
        for (int j = 0; j <= 5; ++j) {
            sink.setRegisterEditText(3 + j, hexByteText(byteAt(b, 22 + j)));
            s.registerImage[static_cast<std::size_t>(21 + j)] = byteAt(b, 22 + j);
        }
    }
    clearReportBuffer(s);
}

void decodeEcho(SessionState& s, DecoderSink& sink) {
    const std::uint8_t reg = byteAt(s.reportBuffer, 7);
    const std::uint8_t value = byteAt(s.reportBuffer, 8);
    // Registers 0..0x0F echo into the key's threshold box, the same box that showThreshold writes;
    // 0x10..0x1F get no box from echoBox and show nothing.
    if (reg <= 0x0F) {
        sink.setMainEditText(18 + reg, hexByteText(value));
    } else if (const int box = echoBox(reg, isR5Chip(s.chipCode)); box == mainSensitivityBox) {
        sink.setMainEditText(1, shortHexText(value));
    } else if (box > 0) {
        sink.setRegisterEditText(box, hexByteText(value));
    }
    clearReportBuffer(s);
}

void decodeTouchMask(SessionState& s, DecoderSink& sink) {
    // A first byte of 0xFF shows nothing; otherwise mask bits 0..11 colour the sink's indicators
    // 2..13.
    if (isR5Chip(s.chipCode) && byteAt(s.reportBuffer, 7) != 0xFF) {
        const std::uint16_t mask = word(s.reportBuffer, 7);
        for (int k = 0; k < 12; ++k) sink.setTouchColour(2 + k, (mask >> k) & 1u);
    }
    clearReportBuffer(s);
}

void decodePadCapacitance(SessionState& s, DecoderSink& sink) {
    if (isKChip(s.chipCode)) {
        // chipCode 2 fills main boxes 2..17; the other K chips fill boxes 2..9.
        const int pads = s.chipCode == 2 ? 16 : 8;
        for (int k = 0; k < pads; ++k)
            sink.setMainEditText(2 + k, padCapacitanceText(word(s.reportBuffer, 7 + 2 * k), s.sensitivity));
    }
    clearReportBuffer(s);
}

}  // namespace

// Byte 0 is left out of the sum. For example, bytes 1..n summing to 0x2FF give 0x300, whose low
// byte is 0, so the report passes.
bool reportChecksumOk(const SessionState& s) {
    const std::size_t length = std::min<std::size_t>(s.inputReportLength, s.reportBuffer.size());
    if (length < 2) return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i < length; ++i) sum += s.reportBuffer[i];
    return ((sum + 1) & 0xFFu) == 0;
}

// Only bytes 0..59 are zeroed; byte 60, which the pin-level word reads, keeps its value.
void clearReportBuffer(SessionState& s) { std::fill(s.reportBuffer.begin(), s.reportBuffer.begin() + 60, 0); }

void decodeReport(SessionState& s, DecoderSink& sink) {
    // A rejected report leaves the buffer untouched.
    if (!reportChecksumOk(s)) return;
    switch (s.reportBuffer[4]) {
        case report::keyValues:
            decodeKeyValues(s, sink);
            clearReportBuffer(s);
            break;
        case report::waveform:
            decodeWaveform(s, sink);
            clearReportBuffer(s);
            break;
        case report::readback: decodeReadback(s, sink); break;
        case report::echo: decodeEcho(s, sink); break;
        case report::touchMask: decodeTouchMask(s, sink); break;
        case report::padCapacitance: decodePadCapacitance(s, sink); break;
        // A report of an unknown kind is not cleared either.
        default: break;
    }
}

// For raw 1000 and sensitivity 16: 2^0.001 − 1 = 0.000693, times 10000 is 6.934, times 16 is about
// 110.942. A sensitivity of 0 always gives 0.
double padCapacitance(std::uint16_t raw, std::uint8_t sensitivity) {
    return (std::pow(2.0, 1.0 / raw) - 1.0) * 10000.0 * sensitivity;
}

std::string padCapacitanceText(std::uint16_t raw, std::uint8_t sensitivity) {
    // With raw 0, 1/raw would be infinite, so no figure is printed.
    if (raw == 0) return "--pF";
    char text[64];
    // The result has three decimals, as in "110.942pF".
    std::snprintf(text, sizeof text, "%.3fpF", padCapacitance(raw, sensitivity));
    return text;
}

}  // namespace quor
