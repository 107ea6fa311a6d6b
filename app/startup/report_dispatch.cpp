/*
 * Constructs a ReportDispatch that keeps the session state and the three windows by reference.
 */
#include "app/startup/report_dispatch.h"

namespace quor {

ReportDispatch::ReportDispatch(SessionState& state, TForm1& form1, TForm2& form2, TForm3& form3)
    : state_(state), form1_(form1), form2_(form2), form3_(form3) {}

void ReportDispatch::decodeCurrentReport() {}

}  // namespace quor
