#pragma once
// What the main window's behaviours send, as short readable entries in the order they happened:
// "W23=01" is a register write (register 0x23, value 0x01), "C.A5" any other command frame,
// "P100" a pause of 100 ms on the GUI thread.
#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "mainwindow/tform1.h"
#include "tests/support/app_fixture.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quor::test {

inline std::string frameEntry(const std::vector<std::uint8_t>& f) {
    char text[16];
    if (f.at(4) == 0xAA)
        std::snprintf(text, sizeof text, "W%02X=%02X", f.at(7), f.at(8));
    else
        std::snprintf(text, sizeof text, "C.%02X", f.at(4));
    return text;
}

// Records from construction on: clears the kit's frame list and stands in for the pause.
class Recorder : public Pause {
  public:
    explicit Recorder(AppFixture& fx) : fx_(fx), previous_(fx.platform.pause) {
        fx_.clearFrames();
        fx_.platform.pause = this;
    }
    ~Recorder() override { fx_.platform.pause = previous_; }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void milliseconds(int ms) override { pauses_.push_back({fx_.kit.frameCount(), ms}); }

    std::vector<std::vector<std::uint8_t>> frames() const { return fx_.frames(); }

    std::vector<std::string> trace() const {
        const auto all = frames();
        std::vector<std::string> out;
        std::size_t pause = 0;
        for (std::size_t i = 0; i <= all.size(); ++i) {
            for (; pause < pauses_.size() && pauses_[pause].afterFrames == i; ++pause)
                out.push_back("P" + std::to_string(pauses_[pause].ms));
            if (i < all.size()) out.push_back(frameEntry(all[i]));
        }
        return out;
    }

  private:
    struct PauseAt {
        std::size_t afterFrames;
        int ms;
    };
    AppFixture& fx_;
    Pause* previous_;
    std::vector<PauseAt> pauses_;
};

inline void tick(TForm1& form, int checkBox, bool ticked = true) {
    form.CheckBox(checkBox)->setChecked(ticked);
}
inline void untick(TForm1& form, int checkBox) {
    tick(form, checkBox, false);
}

// The model switch as a choice of ComboBox1's row.
inline void chooseModel(TForm1& form, int row) {
    form.ComboBox1->setCurrentIndex(row);
    Q_EMIT form.ComboBox1->activated(row);
}

}  // namespace quor::test
