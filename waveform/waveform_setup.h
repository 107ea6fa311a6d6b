#pragma once
// The set-up a waveform recording was made with, kept in a sidecar beside the data file (same
// name, .json): program version, chip model and code, register image, thresholds, key mode,
// sensitivity, bus address, the measured report rate and the start time. The data file itself
// stays exactly as the waveform log writes it.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "base/atomic_file.h"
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

// "VuveZaruzChanel.txt" -> "VuveZaruzChanel.json"; a name without a suffix, or one that ends in
// ".json" already, gets ".json" added, so the sidecar is never the data file itself.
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

// The file operations of a save with its sidecar. Tests replace them to make a folder or a file
// refuse what root is otherwise allowed.
struct SidecarFileCalls {
    const FileSystemCalls* writer = &FileSystemCalls::system();
    std::function<int(const os::PathChar* from, const os::PathChar* to)> rename;  // os::rename
    std::function<int(const os::PathChar* path)> unlink;                          // os::unlink
};

// Saves a recording's sidecar together with its data file so that the two never disagree. An
// old sidecar beside the data file is replaced by the new set-up or, when it cannot be replaced
// (read-only), removed; when it could be neither (a read-only folder), the data file must not be
// written at all, and the user's old data keeps its sidecar.
//
//   SidecarSave sidecar(dataPath);
//   if (!sidecar.prepare(reason)) ...;  // refuse the save: nothing was touched
//   ... write the data file; if that fails, drop `sidecar`: the old sidecar stays as it was
//   sidecar.finish(setUp);             // the new sidecar, or none
class SidecarSave {
  public:
    enum class Outcome {
        written,     // the new sidecar is in place
        notWritten,  // there was none and none could be written: the data file has none
        oldRemoved,  // the old one could not be replaced and was removed
        leftBehind,  // the old one could neither be replaced nor removed (a late failure)
    };
    struct Result {
        Outcome outcome;
        QString error;  // why the new sidecar was not written; "" when it was
    };

    explicit SidecarSave(const QString& dataPath, SidecarFileCalls calls = {});
    ~SidecarSave();  // without finish(): the old sidecar is as it was before prepare()
    SidecarSave(const SidecarSave&) = delete;
    SidecarSave& operator=(const SidecarSave&) = delete;

    const QString& path() const { return path_; }
    // Before the data file is written. False, with the system's reason, when an old sidecar
    // is there that could neither be replaced nor removed.
    bool prepare(QString& reason);
    // After the data file was written.
    Result finish(const WaveformSetUp& setUp);

  private:
    enum class Mode { unprepared, replace, none, removeOld, finished };
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
    int unlink(const std::filesystem::path& path) const;

    QString path_;
    std::filesystem::path localPath_;
    SidecarFileCalls calls_;
    Mode mode_ = Mode::unprepared;
    std::unique_ptr<AtomicFileWriter> writer_;
    bool hadOld_ = false;
    std::filesystem::path aside_;  // where the old sidecar waits while the data file is written
    QString writeError_;
};

QString chipModelName(std::uint8_t chipCode);

}  // namespace quor
