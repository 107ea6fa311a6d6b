#pragma once
// The waveform window's "暂停显示" keeps its text while the display is paused; the state shows
// instead as the button held down and a "paused" mark on the waveform chart.
#include <QObject>

class QCPItemText;

namespace quor {

class TForm3;

class PauseMark : public QObject {
    Q_OBJECT
  public:
    // Lives as a child of the window.
    explicit PauseMark(TForm3& waveformWindow);

    // Brings button and mark in line with the window's displayPaused.
    void follow();
    bool markShown() const;
    QCPItemText* mark() const { return mark_; }

    static QString markText();

  private:
    TForm3& window_;
    QCPItemText* mark_ = nullptr;
};

}  // namespace quor
