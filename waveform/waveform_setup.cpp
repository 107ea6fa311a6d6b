/*
 * Turns a session's set-up into a JSON sidecar and back, and saves that sidecar in step with a
 * data file. currentSetUp gathers the values, sidecarJson writes them, and parseSidecar checks
 * every field on the way back in, returning the first field that fails; readSidecar adds the file
 * read and its failures. SidecarSave works in two calls around the data file's write: prepare
 * opens a writer or, failing that, moves an old sidecar aside, and finish commits, removes or
 * gives up. When finish never runs, the destructor puts a moved sidecar back under its own name.
 */
#include "waveform/waveform_setup.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/regular_file_reader.h"
#include "ui/local_path.h"

namespace quor {
namespace {

// Both readSidecar and parseSidecar refuse anything past this size, so a huge file is never
// parsed.
constexpr std::size_t maxSidecarBytes = 1024 * 1024;
constexpr const char* formatName = "quor-waveform-setup";
constexpr int formatVersion = 1;
// The thresholds field repeats this many leading bytes of the register image, and parseSidecar
// insists that the two agree.
constexpr int thresholdCount = 16;

// The mconReg bit that marks multi-key mode depends on the chip family, so currentSetUp masks with
// this rather than a single constant.
std::uint8_t keyModeBit(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? 0x02 : 0x04;
}

QJsonArray byteArray(const std::uint8_t* bytes, int count) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) array.append(bytes[i]);
    return array;
}

// A whole number in [low, high], or nothing.
std::optional<int> wholeNumber(const QJsonValue& value, int low, int high) {
    // JSON numbers arrive as doubles: 3.5, a value out of range, a string or an infinity (which
    // fails the range check) all give nothing.
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < low || d > high) return std::nullopt;
    return static_cast<int>(d);
}

bool readBytes(const QJsonValue& value, std::uint8_t* out, int count) {
    // The length must match exactly, so a short or long array is refused rather than padded or
    // cut; on a bad element, out has been written only up to that element.
    if (!value.isArray() || value.toArray().size() != count) return false;
    const QJsonArray array = value.toArray();
    for (int i = 0; i < count; ++i) {
        const std::optional<int> b = wholeNumber(array.at(i), 0, 255);
        if (!b) return false;
        out[i] = static_cast<std::uint8_t>(*b);
    }
    return true;
}

}  // namespace

QString chipModelName(std::uint8_t chipCode) {
    static const char* const names[] = {"QuorK3A", "QuorK3B", "QuorR5A",
                                        "QuorR5B", "QuorK4A", "QuorK4B"};
    // Codes outside 1..6 give an empty name; code 3, for instance, reads names[2].
    if (chipCode < 1 || chipCode > 6) return {};
    return QString::fromLatin1(names[chipCode - 1]);
}

WaveformSetUp currentSetUp(const SessionState& state, std::optional<double> reportRate,
                           std::optional<QDateTime> startTime) {
    WaveformSetUp s;
    s.programVersion = QStringLiteral(QUOR_PROGRAM_VERSION);
    s.chipCode = state.chipCode;
    s.chipModel = chipModelName(state.chipCode);
    s.registerImage = state.registerImage;
    s.multiKeyMode = (state.mconReg & keyModeBit(state.chipCode)) != 0;
    s.sensitivity = state.sensitivity;
    s.busAddress = state.busAddress;
    s.reportRate = reportRate;
    // Kept in UTC, so that writing and then reading the sidecar give back the same value.
    if (startTime) s.startTime = startTime->toUTC();
    return s;
}

QString sidecarPath(const QString& dataPath) {
    const QFileInfo info(dataPath);
    const QString suffix = info.suffix();
    // Three cases keep the whole name and add .json: a name without a suffix, a hidden name whose
    // only dot starts it, and a name already ending in .json in any letter case, which would
    // otherwise map to itself.
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix ||
        suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return dataPath + QStringLiteral(".json");
    // left keeps the dot: "log.txt" loses "txt" and becomes "log.json".
    return dataPath.left(dataPath.size() - suffix.size()) + QStringLiteral("json");
}

QByteArray sidecarJson(const WaveformSetUp& s) {
    QJsonObject o;
    o[QStringLiteral("format")] = QString::fromLatin1(formatName);
    o[QStringLiteral("formatVersion")] = formatVersion;
    o[QStringLiteral("programVersion")] = s.programVersion;
    o[QStringLiteral("chipModel")] = s.chipModel;
    o[QStringLiteral("chipCode")] = s.chipCode;
    o[QStringLiteral("registerImage")] =
        byteArray(s.registerImage.data(), static_cast<int>(s.registerImage.size()));
    // Written from the same bytes as registerImage, so the two fields agree in every file written
    // here.
    o[QStringLiteral("thresholds")] = byteArray(s.registerImage.data(), thresholdCount);
    o[QStringLiteral("keyMode")] =
        s.multiKeyMode ? QStringLiteral("multi") : QStringLiteral("single");
    o[QStringLiteral("sensitivity")] = s.sensitivity;
    o[QStringLiteral("busAddress")] = s.busAddress;
    // A missing rate or start time is written as JSON null, which parseSidecar reads back as
    // absent.
    o[QStringLiteral("reportRate")] = s.reportRate ? QJsonValue(*s.reportRate) : QJsonValue();
    o[QStringLiteral("startTime")] =
        s.startTime ? QJsonValue(s.startTime->toString(Qt::ISODateWithMs)) : QJsonValue();
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::variant<WaveformSetUp, SidecarError> parseSidecar(const QByteArray& bytes) {
    // Checked before parsing, so bytes that never went through readSidecar are bounded as well.
    if (static_cast<std::size_t>(bytes.size()) > maxSidecarBytes)
        return SidecarError{SidecarProblem::tooLarge, {}};
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return SidecarError{SidecarProblem::notJson, parseError.errorString()};
    const QJsonObject o = doc.object();
    // Only the first field found wrong is reported, so the order of the checks below decides the
    // detail a user sees.
    auto bad = [](const char* field) {
        return SidecarError{SidecarProblem::badField, QString::fromLatin1(field)};
    };

    if (o.value(QStringLiteral("format")).toString() != QLatin1String(formatName))
        return bad("format");
    // Low and high are both formatVersion, so only that exact version passes.
    if (wholeNumber(o.value(QStringLiteral("formatVersion")), formatVersion, formatVersion) ==
        std::nullopt)
        return bad("formatVersion");

    WaveformSetUp s;
    if (!o.value(QStringLiteral("programVersion")).isString()) return bad("programVersion");
    s.programVersion = o.value(QStringLiteral("programVersion")).toString();
    const std::optional<int> code = wholeNumber(o.value(QStringLiteral("chipCode")), 1, 6);
    if (!code) return bad("chipCode");
    s.chipCode = static_cast<std::uint8_t>(*code);
    s.chipModel = o.value(QStringLiteral("chipModel")).toString();
    // The model name duplicates the code and must match it, so a file with only one of the two
    // edited is refused.
    if (s.chipModel != chipModelName(s.chipCode)) return bad("chipModel");
    if (!readBytes(o.value(QStringLiteral("registerImage")), s.registerImage.data(),
                   static_cast<int>(s.registerImage.size())))
        return bad("registerImage");
    std::array<std::uint8_t, thresholdCount> thresholds{};
    // Both must parse as bytes, and the thresholds must equal the first bytes of the register
    // image just read.
    if (!readBytes(o.value(QStringLiteral("thresholds")), thresholds.data(), thresholdCount) ||
        !std::equal(thresholds.begin(), thresholds.end(), s.registerImage.begin()))
        return bad("thresholds");
    const QString mode = o.value(QStringLiteral("keyMode")).toString();
    if (mode != QLatin1String("multi") && mode != QLatin1String("single")) return bad("keyMode");
    s.multiKeyMode = mode == QLatin1String("multi");
    const std::optional<int> sensitivity =
        wholeNumber(o.value(QStringLiteral("sensitivity")), 0, 255);
    if (!sensitivity) return bad("sensitivity");
    s.sensitivity = static_cast<std::uint8_t>(*sensitivity);
    const std::optional<int> address = wholeNumber(o.value(QStringLiteral("busAddress")), 0, 255);
    if (!address) return bad("busAddress");
    s.busAddress = static_cast<std::uint8_t>(*address);

    const QJsonValue rate = o.value(QStringLiteral("reportRate"));
    // Accepts a finite number above zero or JSON null. An absent key reads as undefined, not null,
    // so a file without reportRate is refused.
    if (rate.isDouble() && std::isfinite(rate.toDouble()) && rate.toDouble() > 0) {
        s.reportRate = rate.toDouble();
    } else if (!rate.isNull()) {
        return bad("reportRate");
    }
    const QJsonValue start = o.value(QStringLiteral("startTime"));
    if (start.isString()) {
        // Whatever offset the string carries, the value is kept in UTC, as sidecarJson writes it.
        const QDateTime t = QDateTime::fromString(start.toString(), Qt::ISODateWithMs);
        if (!t.isValid()) return bad("startTime");
        s.startTime = t.toUTC();
    } else if (!start.isNull()) {
        return bad("startTime");
    }
    return s;
}

std::variant<WaveformSetUp, SidecarError> readSidecar(const QString& path) {
    std::string bytes;
    // Only a file absent at open counts as missing; any other open error, such as a denied
    // permission, becomes unreadable with the system's reason.
    const ReadError error = readSmallFile(localPath(path), maxSidecarBytes, bytes);
    if (error.failure == ReadFailure::openFailed && error.errorNumber == ENOENT)
        return SidecarError{SidecarProblem::missing, {}};
    if (error.failure == ReadFailure::tooLarge) return SidecarError{SidecarProblem::tooLarge, {}};
    if (!error.ok())
        return SidecarError{SidecarProblem::unreadable, QString::fromLocal8Bit(error.reason())};
    return parseSidecar(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Both paths are worked out once: path_ for messages, localPath_ for the file calls.
SidecarSave::SidecarSave(const QString& dataPath, SidecarFileCalls calls)
    : path_(sidecarPath(dataPath)), localPath_(localPath(path_)), calls_(std::move(calls)) {}

SidecarSave::~SidecarSave() {
    writer_.reset();  // an unfinished new sidecar goes
    // The mode is still removeOld only when prepare moved the old sidecar aside and finish never
    // ran, so the data file was not written and the old sidecar goes back under its own name.
    if (mode_ == Mode::removeOld) rename(aside_, localPath_);
}

int SidecarSave::rename(const std::filesystem::path& from, const std::filesystem::path& to) const {
    // The injected call is used when it is set, so tests can make a rename fail; otherwise
    // os::rename is used. unlink below follows the same rule.
    return calls_.rename ? calls_.rename(from.c_str(), to.c_str())
                         : os::rename(from.c_str(), to.c_str());
}

int SidecarSave::unlink(const std::filesystem::path& path) const {
    return calls_.unlink ? calls_.unlink(path.c_str()) : os::unlink(path.c_str());
}

bool SidecarSave::prepare(QString& reason) {
    os::FileStatus existing;
    // Only a regular file counts as an old sidecar, so anything else at that name is never renamed
    // aside.
    hadOld_ = os::status(localPath_, existing) && existing.regular;
    writer_ = std::make_unique<AtomicFileWriter>(localPath_, *calls_.writer);
    std::string error;
    // Opening changes nothing on disk yet; the new sidecar's bytes are written only in finish.
    if (writer_->open(error)) {
        mode_ = Mode::replace;
        return true;
    }
    writer_.reset();
    // Kept so that finish can say why no new sidecar was written in the none and removeOld cases.
    writeError_ = QString::fromLocal8Bit(error.c_str());
    // Only a file can describe a recording; nothing else at that name is touched.
    if (!hadOld_) {
        mode_ = Mode::none;
        return true;
    }
    // The old sidecar waits beside it under another name: once the data file is written it is
    // removed, if the data file is not written it comes back. A folder that refuses this would
    // refuse the removal too.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path asideName = ".";
    asideName += localPath_.filename();
    // The process id and counter keep two saves, in this process or another, from picking the same
    // aside name. For "log.json" the first one is ".log.json.old<pid>_0", in the same folder.
    asideName += ".old" + std::to_string(os::processId()) + "_" + std::to_string(counter++);
    aside_ = localPath_.parent_path() / asideName;
    if (rename(localPath_, aside_) == 0) {
        mode_ = Mode::removeOld;
        return true;
    }
    // errno is read straight after the rename, so an injected rename must set it for this reason
    // to mean anything.
    reason = QString::fromLocal8Bit(std::strerror(errno));
    // With the mode left unprepared, finish writes nothing and the destructor restores nothing.
    aside_.clear();
    mode_ = Mode::unprepared;
    return false;
}

SidecarSave::Result SidecarSave::finish(const WaveformSetUp& setUp) {
    // The mode becomes finished before any work, so the destructor no longer moves an aside file
    // back, and a second finish only reports notWritten.
    const Mode mode = mode_;
    mode_ = Mode::finished;
    switch (mode) {
        case Mode::replace: {
            const QByteArray bytes = sidecarJson(setUp);
            std::string error;
            // When the write fails, commit is skipped, and error holds the reason from whichever
            // step failed.
            if (writer_->write(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    error) &&
                writer_->commit(error)) {
                writer_.reset();
                return {Outcome::written, {}};
            }
            writer_.reset();
            const QString why = QString::fromLocal8Bit(error.c_str());
            // A failed write may leave the old sidecar, or a part of the new one written in place.
            if (unlink(localPath_) == 0)
                return {hadOld_ ? Outcome::oldRemoved : Outcome::notWritten, why};
            // ENOENT means nothing is at the name, so no stale sidecar remains.
            if (errno == ENOENT) return {Outcome::notWritten, why};
            return {Outcome::leftBehind, why};
        }
        case Mode::removeOld:
            // Now that the data file is written, the aside copy goes. A failed unlink here is not
            // reported.
            unlink(aside_);
            return {Outcome::oldRemoved, writeError_};
        case Mode::none:
            return {Outcome::notWritten, writeError_};
        case Mode::unprepared:
        // Reached without prepare, or on a second call: nothing is written.
        case Mode::finished:
            break;
    }
    return {Outcome::notWritten, writeError_};
}

}  // namespace quor
