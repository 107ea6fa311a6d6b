#pragma once
// A red line of text along a window's bottom edge that counts what the program had to leave out
// (reports it dropped). Hidden while there is nothing to count; it keeps to the bottom edge as
// the window is resized.
#include <QObject>

class QLabel;
class QString;
class QWidget;

namespace quor {

class WarningStatusLine : public QObject {
    Q_OBJECT
  public:
    // The line is a child of `window`, found by `objectName`.
    WarningStatusLine(QWidget& window, const QString& objectName);

    // Shows the text, or hides the line when it is empty.
    void show(const QString& text);
    QLabel* label() const { return label_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QWidget& window_;
    QLabel* label_;
};

}  // namespace quor
