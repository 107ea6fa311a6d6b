#pragma once
// The report decoder: every data report of the kit becomes session-state changes and calls into
// the windows. The windows are reached through DecoderSink, so the decoding rules stay plain
// code that tests drive byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/session_state.h"

namespace quor {

namespace report {
inline constexpr std::uint8_t dataMarker = 0x3B;
inline constexpr std::uint8_t keyValues = 0x5A;
inline constexpr std::uint8_t waveform = 0x57;
inline constexpr std::uint8_t readback = 0xA5;
inline constexpr std::uint8_t echo = 0xAA;
inline constexpr std::uint8_t touchMask = 0x58;
inline constexpr std::uint8_t padCapacitance = 0xB6;
}  // namespace report

// The box that shows these translates them in the main window's context; the macro only marks
// them for the translation tools (the same definition as Qt's, so either may come first).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
namespace decodertext {
inline const char* const selectMatchingChip = QT_TRANSLATE_NOOP("TForm1", "请选择合适的触摸芯片!");
inline const char* const looseConnection = QT_TRANSLATE_NOOP("TForm1", "触摸芯片连接线松动!");
}  // namespace decodertext

class DecoderSink {
public:
    virtual ~DecoderSink() = default;
    // Key chart.
    virtual void showKeyValue(int key, std::uint16_t rawValue) = 0;
    virtual void showTouchAndPins(std::uint16_t touchMask, std::uint16_t pinLevels) = 0;
    virtual void drawThresholdMarkers(std::uint8_t key, std::int32_t threshold) = 0;
    // Waveform window and the waveform log (the report is in SessionState::reportBuffer).
    virtual void plotWaveformFrame() = 0;
    virtual void plotWaveformSingle() = 0;
    virtual void appendWaveformLog(const std::uint8_t* bytes, std::size_t count) = 0;
    // Box texts: main window Edit<n>, register window Edit<n>.
    virtual void setMainEditText(int n, const std::string& text) = 0;
    virtual void setRegisterEditText(int n, const std::string& text) = 0;
    // Unticks the touch-enable box of a key (its behaviour runs if the state changes).
    virtual void untickTouchEnable(int key) = 0;
    // Background of main window Edit<n>: green when touched, button face otherwise.
    virtual void setTouchColour(int n, bool touched) = 0;
    // A plain modal message box.
    virtual void showMessage(const std::string& text) = 0;
};

// Checksum test over bytes 1..L-1 of reportBuffer, L = inputReportLength (bounded by the buffer).
bool reportChecksumOk(const SessionState& s);
// Clears bytes 0..59 of reportBuffer; 60..64 keep their values.
void clearReportBuffer(SessionState& s);

// Decodes reportBuffer. Reports with a bad checksum or an unknown type are left as they are.
void decodeReport(SessionState& s, DecoderSink& sink);

// Picofarads of a pad from its raw value; raw 0 has no finite value.
double padCapacitance(std::uint16_t raw, std::uint8_t sensitivity);
// "13.868pF" style text; "--pF" for a raw value of 0.
std::string padCapacitanceText(std::uint16_t raw, std::uint8_t sensitivity);

}  // namespace quor
