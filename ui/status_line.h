#pragma once
// A line of text along a window's bottom edge, above anything else there. Windows use it to say
// in one line what an action wrote or read (with its path), where the user's eye already is;
// WarningStatusLine is its red variant for what the program had to leave out. Hidden while
// empty; it keeps to the bottom edge as the window is resized.
#include <QColor>
#include <QObject>

class QLabel;
class QString;
class QWidget;

namespace quor {

class StatusLine : public QObject {
    Q_OBJECT
  public:
    // The line is a child of `window`, found by `objectName`. `rowFromBottom` 0 is the bottom
    // row, 1 the row above it, so that a warning and a note can be shown together.
    StatusLine(QWidget& window, const QString& objectName, int rowFromBottom = 1,
               QColor colour = QColor());

    // Shows the text, or hides the line when it is empty.
    void show(const QString& text);
    QString text() const;
    QLabel* label() const { return label_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QWidget& window_;
    QLabel* label_;
    int rowFromBottom_;
};

}  // namespace quor
