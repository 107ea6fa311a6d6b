#pragma once
// The main window's language choice: a small list at the top right of the window. The windows
// build their texts once, so a choice takes effect at the next start; the list's tip says so,
// and so does the status line when a choice is made.
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;

namespace quor {

class StatusLine;
class TForm1;

class LanguageSwitch : public QObject {
    Q_OBJECT
  public:
    // current is the language the windows show ("zh" or "en"); keep stores a choice for the
    // next start. The list is named "languageSelector", its label "languageLabel".
    LanguageSwitch(TForm1& mainWindow, const QString& current,
                   std::function<void(const QString&)> keep, StatusLine& note);

    QComboBox* selector() const { return selector_; }

  private:
    void choose(int index);

    std::function<void(const QString&)> keep_;
    StatusLine& note_;
    QLabel* label_;
    QComboBox* selector_;
};

}  // namespace quor
