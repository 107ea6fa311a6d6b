#pragma once
// Applies each kit report, on the GUI thread, to the session state and the three windows.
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
    // Decodes SessionState::reportBuffer.
    void decodeCurrentReport();

private:
    class WindowSink;
    SessionState& state_;
    std::unique_ptr<WindowSink> sink_;
};

}  // namespace quor
