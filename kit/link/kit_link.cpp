#include "kit/link/kit_link.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cerrno>

#include "kit/core/frames.h"
#include "kit/link/gui_wakeup.h"
#include "kit/link/reader.h"

namespace quor {
namespace {
// Enough for a few seconds of the kit's full rate; beyond that the reader waits for the GUI.
constexpr std::size_t reportQueueCapacity = 4096;
// Well under a displayed frame, and a few reports at the kit's full rate.
constexpr int drainIntervalMs = 16;
}  // namespace

QString titleWith(const char* linkState) {
    return QStringLiteral("Quor Touch Tool V2.0") + QString(23, QLatin1Char(' ')) +
           QString::fromLatin1(linkState);
}

QString accessDeniedExplanation(const std::string& node) {
    return QCoreApplication::translate(
               "KitLink",
               "找到了 QUOR-KIT，但当前用户没有权限打开它的设备节点 %1。\n\n"
               "请安装 quor-touch-tool 软件包（或它带的 udev 规则，让登录的用户可以访问该套件），"
               "然后拔下 QUOR-KIT 再重新插上。")
        .arg(QString::fromStdString(node));
}

QString requiredKitMissing(const std::string& serial, const std::vector<std::string>& others) {
    QString text =
        QCoreApplication::translate("KitLink",
                                    "命令行要求只连接序列号为 %1 的 QUOR-KIT，但没有找到它。\n\n"
                                    "插上这个套件后会自动连接。")
            .arg(QString::fromStdString(serial));
    if (!others.empty()) {
        QStringList listed;
        for (const std::string& other : others)
            listed << (other.empty() ? QCoreApplication::translate("KitLink", "(无序列号)")
                                     : QString::fromStdString(other));
        text += QCoreApplication::translate("KitLink", "\n\n其他序列号的套件没有连接：%1")
                    .arg(listed.join(QStringLiteral(", ")));
    }
    return text;
}

KitLink::KitLink(SessionState& state, Platform& platform)
    : state_(state),
      platform_(platform),
      arrivalClock_(platform.reportClock),
      queueCapacity_(reportQueueCapacity),
      drainPacer_([this] { drainReports(); }, RunPacer::DueRun::atOnce) {}

KitLink::~KitLink() {
    stopReader();
    closeHandles();
}

void KitLink::setDecodingEnabled(bool enabled) {
    decodingEnabled_ = enabled;
    // What waited goes first; only then may a full queue drop.
    if (enabled) drainReports();
    if (queue_) queue_->setHolding(!enabled);
}

hid::DevicePtr KitLink::openInterface(int index, bool forReading) {
    if (index < 0 || static_cast<std::size_t>(index) >= interfacePaths_.size()) return noHandle;
    return platform_.hid->open(interfacePaths_[static_cast<std::size_t>(index)], forReading);
}

SearchResult KitLink::findKit() {
    interfacePaths_.clear();
    deniedKitNode_.clear();
    requiredSerial_ =
        platform_.kitChooser != nullptr ? platform_.kitChooser->requiredSerial() : std::string();
    otherKitSerials_.clear();
    if (platform_.hid == nullptr || !platform_.hid->enumerate(interfacePaths_))
        return SearchResult::noDeviceList;
    // Every kit among the interfaces tried, opened for writing; with several the user chooses.
    struct Candidate {
        int index;
        KitHandle handle;
        std::string serial;
    };
    std::vector<Candidate> kits;
    for (int index = 0; index < interfacesTried; ++index) {
        KitHandle handle = openInterface(index, false);
        if (handle == noHandle) {
            noteOpenFailure(index);
            continue;
        }
        hid::Attributes ids;
        if (handle->attributes(ids) && ids.vendorId == kitVendorId &&
            ids.productId == kitProductId) {
            if (requiredSerial_.empty() || ids.serialNumber == requiredSerial_) {
                kits.push_back({index, std::move(handle), ids.serialNumber});
                continue;
            }
            otherKitSerials_.push_back(ids.serialNumber);
        }
        handle->close();
    }
    SearchResult result = SearchResult::notFound;
    if (!kits.empty()) {
        std::size_t chosen = 0;
        if (kits.size() > 1 && platform_.kitChooser != nullptr) {
            std::vector<std::string> serials;
            for (const Candidate& kit : kits) serials.push_back(kit.serial);
            chosen = platform_.kitChooser->choose(serials);
            if (chosen >= kits.size()) chosen = 0;
        }
        for (std::size_t i = 0; i < kits.size(); ++i)
            if (i != chosen) kits[i].handle->close();
        state_.writeHandle = kits[chosen].handle;
        state_.readHandle = openInterface(kits[chosen].index, true);
        std::uint16_t length = 0;
        if (state_.writeHandle->inputReportLength(length)) state_.inputReportLength = length;
        result = SearchResult::found;
    }
    interfacePaths_.clear();
    return result;
}

void KitLink::noteOpenFailure(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= interfacePaths_.size()) return;
    const hid::HidBackend::OpenFailure failure = platform_.hid->lastOpenFailure();
    if ((failure.error == EACCES || failure.error == EPERM) && failure.idsKnown &&
        failure.ids.vendorId == kitVendorId && failure.ids.productId == kitProductId) {
        deniedKitNode_ = interfacePaths_[static_cast<std::size_t>(index)];
    }
}

void KitLink::stopReader() {
    if (reader_) {
        reader_->stop();
        takenByStoppedReaders_ += reader_->reportsTaken();
    }
    if (queue_) droppedEarlier_ += queue_->dropped();
    reader_.reset();
    queue_.reset();
    state_.readerThread = nullptr;
    state_.readerEvent = nullptr;
}

void KitLink::shutdown() {
    stopReader();
    closeHandles();
}

void KitLink::closeHandles() {
    if (state_.readHandle) state_.readHandle->close();
    if (state_.writeHandle) state_.writeHandle->close();
    state_.readHandle = noHandle;
    state_.writeHandle = noHandle;
}

void KitLink::connect() {
    // Changes that come while a box of this attempt is open must not be lost.
    startListening();
    connecting_ = true;
    // The previous reader must be gone before its handle is closed.
    stopReader();
    closeHandles();
    switch (findKit()) {
        case SearchResult::notFound:
            platform_.boxes->show(BoxIcon::warning, QString::fromLatin1(kittext::noKitRead));
            if (!deniedKitNode_.empty())
                platform_.boxes->show(BoxIcon::warning, accessDeniedExplanation(deniedKitNode_));
            if (!requiredSerial_.empty())
                platform_.boxes->show(BoxIcon::warning,
                                      requiredKitMissing(requiredSerial_, otherKitSerials_));
            if (setTitle_) setTitle_(unconnectedTitle());
            break;
        case SearchResult::noDeviceList:
            platform_.boxes->show(BoxIcon::warning, QString::fromLatin1(kittext::noDeviceList));
            if (setTitle_) setTitle_(unconnectedTitle());
            break;
        case SearchResult::found: {
            state_.reportBuffer.resize(state_.inputReportLength);
            auto queue = std::make_shared<ReportQueue>(queueCapacity_);
            queue->setHolding(!decodingEnabled_);
            std::weak_ptr<ReportQueue> weakQueue = queue;
            THidthread::Callbacks callbacks;
            // A late wake-up of a replaced reader drains the current queue, which does no harm.
            GuiWakeup* wakeup = &this->wakeup();
            callbacks.reportsWaiting = [wakeup] { wakeup->wake(); };
            callbacks.now = arrivalClock_;
            callbacks.kitGone = [this, weakQueue, wakeup] {
                {
                    std::lock_guard lock(goneMutex_);
                    goneQueues_.push_back(weakQueue);
                }
                wakeup->wake();
            };
            queue_ = queue;
            reader_ = std::make_unique<THidthread>(state_.readHandle, state_.inputReportLength,
                                                   queue, std::move(callbacks));
            state_.readerThread = reader_.get();
            state_.readerEvent = &reader_->event();
            platform_.boxes->show(BoxIcon::information, QString::fromLatin1(kittext::opened));
            // The kit may have gone while the box was open (its reader then ended and closed the
            // handles): the title says what is true now, and the readback goes only to a kit.
            const bool stillOpen = state_.writeHandle != noHandle && reader_ != nullptr;
            if (setTitle_) setTitle_(stillOpen ? connectedTitle() : unconnectedTitle());
            if (stillOpen) sendCommand(state_, command::readback);
            break;
        }
    }
    connecting_ = false;
    actOnDeviceFlags();
}

void KitLink::startListening() {
    if (listening_ || platform_.deviceChanges == nullptr) return;
    listening_ = true;
    state_.deviceNotifyHandle =
        platform_.deviceChanges->start([this](int event) { onDeviceChange(event); });
}

GuiWakeup& KitLink::wakeup() {
    if (!wakeup_) wakeup_ = std::make_unique<GuiWakeup>([this] { readerWokeUs(); });
    return *wakeup_;
}

void KitLink::takeReaderWakeups() {
    if (wakeup_) wakeup_->takePending();
}

// One wake-up may stand for several reports and a kit gone: reports first, as they came first.
void KitLink::readerWokeUs() {
    reportsArrived();
    takeGoneNotices();
}

void KitLink::takeGoneNotices() {
    std::vector<std::weak_ptr<ReportQueue>> gone;
    {
        std::lock_guard lock(goneMutex_);
        gone.swap(goneQueues_);
    }
    for (const auto& weakQueue : gone) {
        if (auto queue = weakQueue.lock()) onKitGone(queue);
    }
}

void KitLink::onKitGone(const std::shared_ptr<ReportQueue>& queue) {
    if (queue != queue_) return;  // a reader replaced meanwhile
    // Reports that arrived before the kit went away are still applied, in order.
    drainReports();
    stopReader();
    closeHandles();
    if (setTitle_) setTitle_(unconnectedTitle());
}

void KitLink::reportsArrived() {
    drainPacer_.request(drainIntervalMs);
}

void KitLink::drainReports() {
    if (!decodingEnabled_ || draining_) return;
    draining_ = true;
    drainPacer_.ranNow();
    KitReportCopy report;
    bool inRun = false;
    // The queue may be replaced while a report is decoded (a reconnect from a modal box);
    // reports of the old connection are then dropped.
    while (queue_) {
        auto queue = queue_;
        if (!queue->pop(report)) break;
        if (!inRun && runBegins_) runBegins_();
        inRun = true;
        const std::size_t length = std::min<std::size_t>(report.length, state_.reportBuffer.size());
        std::copy_n(report.bytes.begin(), length, state_.reportBuffer.begin());
        reportArrival_ = report.arrival;
        if (reportHandler_) reportHandler_();
    }
    if (inRun && runEnds_) runEnds_();
    draining_ = false;
    reportDrops();
}

std::uint64_t KitLink::reportsTakenByReaders() const {
    return takenByStoppedReaders_ + (reader_ ? reader_->reportsTaken() : 0);
}

bool KitLink::readerHoldsReport() const {
    return reader_ && reader_->holdsReport();
}

std::size_t KitLink::pendingReports() const {
    return queue_ ? queue_->size() : 0;
}

std::uint64_t KitLink::droppedReports() const {
    return droppedEarlier_ + (queue_ ? queue_->dropped() : 0);
}

void KitLink::reportDrops() {
    const std::uint64_t dropped = droppedReports();
    if (dropped == droppedShown_) return;
    droppedShown_ = dropped;
    if (droppedSink_) droppedSink_(dropped);
}

// Listening starts with the first connection attempt already (a kit unplugged while its
// success box is open must be noticed); this keeps the registration for a link that never
// tried to connect.
void KitLink::registerDeviceNotifications() {
    startListening();
}

void KitLink::onDeviceChange(int event) {
    if (event == deviceArrival) {
        state_.deviceArrived = 1;
        state_.deviceNodesChanged = 0;
    }
    if (event == deviceNodesChanged) {
        state_.deviceNodesChanged = 1;
        state_.deviceRemoved = 0;
    }
    if (event == deviceRemoveComplete) state_.deviceRemoved = 1;
    actOnDeviceFlags();
}

// The flags that trigger an attempt are cleared before it starts, so that changes seen while
// its box is open set them afresh and are acted on when it has finished.
void KitLink::actOnDeviceFlags() {
    if (connecting_) return;
    if (state_.deviceRemoved == 1 && state_.deviceNodesChanged == 1) {
        platform_.pause->milliseconds(10);
        state_.deviceRemoved = 0;
        state_.deviceNodesChanged = 0;
        connect();
    }
    if (state_.deviceNodesChanged == 1 && state_.deviceArrived == 1) {
        state_.deviceArrived = 0;
        state_.deviceNodesChanged = 0;
        connect();
    }
}

}  // namespace quor
