#pragma once
// The waveform window's sign that the chart shows an imported file rather than live data: the
// file's name and the button back to live. Visible only while imported data are shown, at the
// top left of the chart below the set-up line, as wide as its contents so that the chart keeps
// the rest of its top edge for the mouse.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quor {

class WaveformImportBar : public QWidget {
    Q_OBJECT
  public:
    // A child of `window`, kept clear of `rightPanel` on the window's right edge.
    // `backToLive` runs when the button is clicked.
    WaveformImportBar(QWidget& window, const QWidget& rightPanel, std::function<void()> backToLive);

    // Shows the bar naming the file at `path` (its name; the whole path as the tip).
    void showFile(const QString& path);

    QLabel* fileLabel() const { return file_; }
    QPushButton* backToLiveButton() const { return back_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QWidget& window_;
    const QWidget& rightPanel_;
    QLabel* file_;
    QPushButton* back_;
};

}  // namespace quor
