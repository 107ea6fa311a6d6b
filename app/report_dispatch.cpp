/*
 * Turns each decoded kit report into window updates. decodeCurrentReport runs the decoder on the
 * session's report buffer with a WindowSink, whose callbacks forward to the key chart, the
 * waveform log, the edit boxes, the waveform window and the message boxes. The sink holds the
 * dispatch by reference, so after the chart or log changes it can fire the dispatch's optional
 * hooks. arrival_ is set before decoding, so the key-values hook gets the time of the report being
 * decoded.
 */
#include "app/report_dispatch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <span>

#include "keychart/key_chart.h"
#include "kit/core/decoder.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "waveform/tform3.h"

namespace quor {

// The windows' side of the decoder: each call lands on the widget or display part it names.
class ReportDispatch::WindowSink : public DecoderSink {
  public:
    WindowSink(ReportDispatch& dispatch, TForm1& form1, TForm2& form2, TForm3& form3)
        : dispatch_(dispatch), form1_(form1), form2_(form2), form3_(form3) {}

    void showKeyValue(int key, std::uint16_t rawValue) override {
        form1_.keyChart().showKeyValue(key, rawValue);
    }
    void showTouchAndPins(std::uint16_t touchMask, std::uint16_t pinLevels) override {
        form1_.keyChart().showTouchAndPins(touchMask, pinLevels);
        // Fired after the chart is updated, with arrival_ as decodeCurrentReport set it for this
        // report.
        if (dispatch_.keyValuesShown) dispatch_.keyValuesShown(touchMask, dispatch_.arrival_);
    }
    void drawThresholdMarkers(std::uint8_t key, std::int32_t threshold) override {
        form1_.keyChart().drawThresholdMarkers(key, threshold);
    }
    void plotWaveformFrame() override { form3_.plotWaveformFrame(); }
    void plotWaveformSingle() override { form3_.plotWaveformSingle(); }
    void appendWaveformLog(const std::uint8_t* bytes, std::size_t count) override {
        form1_.waveformLog().appendReport(std::span<const std::uint8_t>(bytes, count));
        if (dispatch_.waveformLogged) dispatch_.waveformLogged();
    }
    void setMainEditText(int n, const std::string& text) override {
        form1_.Edit(n)->setText(QString::fromStdString(text));
    }
    void setRegisterEditText(int n, const std::string& text) override {
        form2_.Edit(n)->setText(QString::fromStdString(text));
    }
    // The touch-enable boxes start at CheckBox12: key 0 unticks CheckBox12, and key 3 unticks
    // CheckBox15.
    void untickTouchEnable(int key) override { form1_.CheckBox(12 + key)->setChecked(false); }
    // Edit2..Edit17 are the key name boxes of keys 0..15.
    void setTouchColour(int n, bool touched) override {
        form1_.keyChart().showKeyTouched(n - 2, touched);
    }
    void showMessage(const std::string& text) override {
        // The decoder's text is the translation source, looked up in the TForm1 context at run
        // time.
        form1_.platform().boxes->show(BoxIcon::none,
                                      QCoreApplication::translate("TForm1", text.c_str()));
    }

  private:
    ReportDispatch& dispatch_;
    TForm1& form1_;
    TForm2& form2_;
    TForm3& form3_;
};

ReportDispatch::ReportDispatch(SessionState& state, TForm1& form1, TForm2& form2, TForm3& form3)
    : state_(state), sink_(std::make_unique<WindowSink>(*this, form1, form2, form3)) {}

ReportDispatch::~ReportDispatch() = default;

void ReportDispatch::decodeCurrentReport(ArrivalTime arrival) {
    arrival_ = arrival;
    // With no reportDecoded listener, the checksum is not even checked.
    if (!reportDecoded) {
        decodeReport(state_, *sink_);
        return;
    }
    // Decoding clears the buffer: the type is taken first.
    const std::uint8_t type = reportChecksumOk(state_) ? state_.reportBuffer[4] : 0;
    decodeReport(state_, *sink_);
    if (type != 0) reportDecoded(type);
}

}  // namespace quor
