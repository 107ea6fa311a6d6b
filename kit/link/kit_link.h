#pragma once
// The link to the kit: finding and opening it, the connection outcome shown to the user, the
// reader of the current connection and the device-change rules that trigger new attempts.
// Everything here runs on the GUI thread; the reader's reports come back to it in order.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/platform.h"
#include "base/run_pacer.h"
#include "base/session_state.h"

namespace quor {

class GuiWakeup;
class ReportQueue;
class THidthread;

enum class SearchResult { found, notFound, noDeviceList };

inline constexpr std::uint16_t kitVendorId = 0x1FC9;
inline constexpr std::uint16_t kitProductId = 0x0003;
inline constexpr int interfacesTried = 20;

namespace kittext {
inline const char* const noKitRead =
    "NO QUOR-KIT on your PC!!!! (read)\n\nReset hardware and try again";
inline const char* const noDeviceList = "NO QUOR-KIT on your PC!!";
inline const char* const opened = "Open QUOR-KIT Device successful!!";
}  // namespace kittext

class KitLink {
  public:
    KitLink(SessionState& state, Platform& platform);
    ~KitLink();  // stops the reader
    KitLink(const KitLink&) = delete;
    KitLink& operator=(const KitLink&) = delete;

    // The main window's title follows the link state.
    void setTitleSink(std::function<void(const QString&)> setTitle) {
        setTitle_ = std::move(setTitle);
    }
    // Runs on the GUI thread for every data report, after it was copied into reportBuffer.
    void setReportHandler(std::function<void()> handler) { reportHandler_ = std::move(handler); }
    // When the reader handed over the report in reportBuffer (read it in the report handler):
    // reports decoded in one run were still read at their own times.
    std::chrono::steady_clock::time_point reportArrival() const { return reportArrival_; }
    // The clock readers stamp reports with, read on the reader thread; it takes effect with the
    // next connection. Tests replace it.
    void setArrivalClock(std::function<std::chrono::steady_clock::time_point()> clock) {
        arrivalClock_ = std::move(clock);
    }
    // Run on the GUI thread before and after each run of reports handed over together, so that
    // what only the last report of a run decides (a label's text) is done once per run.
    void setRunHandlers(std::function<void()> begin, std::function<void()> end) {
        runBegins_ = std::move(begin);
        runEnds_ = std::move(end);
    }
    // Until enabled, reports stay queued (the reader waits once the queue is full): no report
    // is applied before all windows exist.
    void setDecodingEnabled(bool enabled);
    // Told on the GUI thread whenever the count of reports dropped by the hand-over grows (the
    // GUI thread fell more than a queue's worth behind); the count runs over all connections.
    void setDroppedReportsSink(std::function<void(std::uint64_t dropped)> sink) {
        droppedSink_ = std::move(sink);
    }
    std::uint64_t droppedReports() const;

    SearchResult findKit();
    hid::DevicePtr openInterface(int index, bool forReading);
    void connect();
    void registerDeviceNotifications();
    void onDeviceChange(int event);

    // Decodes every report waiting now (tests and start-up call it; the reader triggers it too).
    void drainReports();
    // Stops the reader and closes the handles, without telling anyone (exit).
    void shutdown();
    // Runs at once what the reader's wake-ups would run from the event loop (tests settle on it).
    void takeReaderWakeups();
    // Reports handed over by the reader and not yet decoded.
    std::size_t pendingReports() const;
    bool readerRunning() const { return reader_ != nullptr; }
    // Capacity of the hand-over queue of each new connection (tests make it small).
    void setReportQueueCapacity(std::size_t capacity) { queueCapacity_ = capacity; }
    // Reports read from the kit by every reader of this link so far, and whether the running
    // reader holds one it has not handed over yet (tests settle on these).
    std::uint64_t reportsTakenByReaders() const;
    bool readerHoldsReport() const;

  private:
    void stopReader();
    void closeHandles();
    void noteOpenFailure(int index);
    void onKitGone(const std::shared_ptr<ReportQueue>& queue);
    void startListening();
    void actOnDeviceFlags();
    void reportDrops();
    void reportsArrived();

    SessionState& state_;
    Platform& platform_;
    std::function<void(const QString&)> setTitle_;
    std::function<void()> reportHandler_;
    std::chrono::steady_clock::time_point reportArrival_{};
    std::function<std::chrono::steady_clock::time_point()> arrivalClock_;
    std::function<void()> runBegins_;
    std::function<void()> runEnds_;
    std::unique_ptr<THidthread> reader_;
    std::shared_ptr<ReportQueue> queue_;
    std::vector<std::string> interfacePaths_;
    // The node of a kit this user may not open, found by the latest search; empty if none.
    std::string deniedKitNode_;
    // The only serial number the latest search might open ("" for any), and the serial numbers
    // of the kits it left closed for having another one.
    std::string requiredSerial_;
    std::vector<std::string> otherKitSerials_;
    std::function<void(std::uint64_t)> droppedSink_;
    std::size_t queueCapacity_;
    std::uint64_t droppedEarlier_ = 0;  // by the queues of earlier connections
    std::uint64_t droppedShown_ = 0;
    bool decodingEnabled_ = false;
    bool draining_ = false;
    // A connection attempt is under way (its box may be open): device changes seen meanwhile
    // set their flags and are acted on once it has finished.
    bool connecting_ = false;
    bool listening_ = false;
    // The reader wakes the GUI thread through an eventfd, never through Qt's event queue from its
    // own thread; what a wake-up means (reports queued, a kit gone) is in the queue and in
    // goneQueues_, each under its own mutex. Made lazily by the first connection, on the GUI
    // thread.
    void readerWokeUs();
    void takeGoneNotices();
    GuiWakeup& wakeup();
    std::unique_ptr<GuiWakeup> wakeup_;
    std::mutex goneMutex_;
    std::vector<std::weak_ptr<ReportQueue>> goneQueues_;  // readers that found the kit gone
    std::uint64_t takenByStoppedReaders_ = 0;
    // At the kit's full rate a wake-up of the GUI thread per report costs more than decoding
    // it: reports that come within drainIntervalMs of the last drain wait for one timed drain.
    RunPacer drainPacer_;
};

// What to do when the kit is there but its node may not be opened: the node, the udev rule or
// the package, replugging.
QString accessDeniedExplanation(const std::string& node);

// The kit asked for by serial number is not there: that serial number, the kits left closed,
// and that plugging it in connects.
QString requiredKitMissing(const std::string& serial, const std::vector<std::string>& others);

QString titleWith(const char* linkState);  // "Quor Touch Tool V2.0" + 23 spaces + state
inline QString connectedTitle() {
    return titleWith("QuorKit connected");
}
inline QString unconnectedTitle() {
    return titleWith("QuorKit unconnected");
}

}  // namespace quor
