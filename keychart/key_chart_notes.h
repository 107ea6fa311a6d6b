#pragma once
// What the key chart says besides its bars:
// - a key name box whose text is wider than the box (a pad capacitance such as "12.415pF", a long
//   custom name) is repeated in full under the key's label on the chart's key axis, so the whole
//   text reads without hovering; the box keeps its text and size, shows the text's start and
//   holds the whole text in its tooltip;
// - while the waveform window is open the kit streams waveform reports instead of key values, so
//   the bars stand still: a note on the chart says so for as long as it lasts.
#include <QObject>
#include <QString>
#include <array>

#include "base/session_state.h"

class QCPItemText;
class QLineEdit;
class QWidget;

namespace quor {

class KeyChart;

class KeyChartNotes : public QObject {
    Q_OBJECT
  public:
    // form holds the name boxes Edit2..Edit17.
    KeyChartNotes(QWidget& form, KeyChart& keyChart, SessionState& state);

    // The waveform window whose showing and hiding the stream note follows.
    void followWaveformWindow(QWidget& waveformWindow);

    // The key axis label of key k as shown now ("K00", or "K00" and the name box's text).
    QString keyAxisLabel(int key) const;
    bool streamNoteShown() const;
    QCPItemText* streamNote() const { return streamNote_; }

    static QString streamNoteText();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void nameBoxChanged(int key);
    void showStreamNote(bool shown);

    KeyChart& keyChart_;
    SessionState& state_;
    std::array<QLineEdit*, 16> nameBoxes_{};
    std::array<bool, 16> captioned_{};
    QWidget* waveformWindow_ = nullptr;
    QCPItemText* streamNote_ = nullptr;
};

}  // namespace quor
