#pragma once
// The set-up a waveform recording was made with, kept in a sidecar beside the data file (same
// name, .json): program version, chip model and code, register image, thresholds, key mode,
// sensitivity, bus address, the measured report rate and the start time. The data file itself
// stays exactly as the waveform log writes it.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "base/session_state.h"

namespace quor {

struct WaveformSetUp {
    QString programVersion;
    std::uint8_t chipCode = 0;
    QString chipModel;  // "QuorK3A" .. "QuorK4B"
    std::array<std::uint8_t, 30> registerImage{};
    bool multiKeyMode = false;
    std::uint8_t sensitivity = 0;
    std::uint8_t busAddress = 0;
    std::optional<double> reportRate;    // waveform reports per second, as measured
    std::optional<QDateTime> startTime;  // UTC
    friend bool operator==(const WaveformSetUp&, const WaveformSetUp&) = default;
};

// The session's set-up now, with the measured rate and start time of the recording.
WaveformSetUp currentSetUp(const SessionState& state, std::optional<double> reportRate,
                           std::optional<QDateTime> startTime);

// "VuveZaruzChanel.txt" -> "VuveZaruzChanel.json"; a name without a suffix gets ".json".
QString sidecarPath(const QString& dataPath);

QByteArray sidecarJson(const WaveformSetUp& setUp);

// Why a sidecar was not used.
enum class SidecarProblem { missing, unreadable, notJson, tooLarge, badField };
struct SidecarError {
    SidecarProblem problem;
    QString detail;  // the file error or the field at fault
};

std::variant<WaveformSetUp, SidecarError> parseSidecar(const QByteArray& bytes);
std::variant<WaveformSetUp, SidecarError> readSidecar(const QString& path);

// Writes the whole file or nothing (an existing sidecar is replaced only when complete).
// Returns "" or the file error.
QString writeSidecar(const QString& path, const WaveformSetUp& setUp);

QString chipModelName(std::uint8_t chipCode);

}  // namespace quor
