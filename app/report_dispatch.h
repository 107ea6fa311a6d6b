#pragma once
// Applies each kit report, on the GUI thread, to the session state and the three windows.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/session_state.h"

namespace quor {

class TForm1;
class TForm2;
class TForm3;

class ReportDispatch {
  public:
    ReportDispatch(SessionState& state, TForm1& form1, TForm2& form2, TForm3& form3);
    ~ReportDispatch();
    using ArrivalTime = std::chrono::steady_clock::time_point;
    // Decodes SessionState::reportBuffer, a report that arrived at the given time.
    void decodeCurrentReport(ArrivalTime arrival = std::chrono::steady_clock::now());
    // When the report being decoded arrived from the kit.
    ArrivalTime currentArrival() const { return arrival_; }

    // Run after a key-values report was shown on the key chart (with its touch mask and arrival
    // time), and after a waveform report was logged: the tuning tools follow the live values
    // through these.
    std::function<void(std::uint16_t touchMask, ArrivalTime arrival)> keyValuesShown;
    std::function<void()> waveformLogged;
    // Run after every report with a good checksum was decoded, with its type (report byte 4):
    // a headless caller waits on the answers to what it asked the kit through this.
    std::function<void(std::uint8_t type)> reportDecoded;

  private:
    class WindowSink;
    SessionState& state_;
    std::unique_ptr<WindowSink> sink_;
    ArrivalTime arrival_{};
};

}  // namespace quor
