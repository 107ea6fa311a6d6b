#pragma once
// Small helpers the window tests share: a file's bytes, paths for Qt, steady-clock instants for
// scripted arrival clocks, and typing into a box the way a person does.
#include <QString>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/signalling_line_edit.h"

namespace quor::test {

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A time on the steady clock, in seconds since its epoch.
inline std::chrono::steady_clock::time_point steadyAt(double seconds) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds)));
}

// Clears the box, types text key by key and presses Enter.
inline void typeAndEnter(SignallingLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace quor::test
