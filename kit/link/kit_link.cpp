#include "kit/link/kit_link.h"

#include <QMetaObject>

#include "kit/core/frames.h"
#include "kit/link/reader.h"

namespace quor {
namespace {
// Enough for a few seconds of the kit's full rate; beyond that the reader waits for the GUI.
constexpr std::size_t reportQueueCapacity = 4096;
}  // namespace

QString titleWith(const char* linkState) {
    return QStringLiteral("Quor Touch Tool V2.0") + QString(23, QLatin1Char(' ')) +
           QString::fromLatin1(linkState);
}

KitLink::KitLink(SessionState& state, Platform& platform) : state_(state), platform_(platform) {}

KitLink::~KitLink() {
    stopReader();
    closeHandles();
}

void KitLink::setDecodingEnabled(bool enabled) {
    decodingEnabled_ = enabled;
    if (enabled) drainReports();
}

hid::DevicePtr KitLink::openInterface(int index, bool forReading) {
    if (index < 0 || static_cast<std::size_t>(index) >= interfacePaths_.size()) return noHandle;
    return platform_.hid->open(interfacePaths_[static_cast<std::size_t>(index)], forReading);
}

SearchResult KitLink::findKit() {
    interfacePaths_.clear();
    if (platform_.hid == nullptr || !platform_.hid->enumerate(interfacePaths_)) return SearchResult::noDeviceList;
    SearchResult result = SearchResult::notFound;
    for (int index = 0; index < interfacesTried; ++index) {
        state_.writeHandle = openInterface(index, false);
        if (state_.writeHandle == noHandle) continue;
        hid::Attributes ids;
        if (!state_.writeHandle->attributes(ids)) {
            state_.writeHandle->close();
            state_.writeHandle = noHandle;
            continue;
        }
        if (ids.vendorId == kitVendorId && ids.productId == kitProductId) {
            state_.readHandle = openInterface(index, true);
            std::uint16_t length = 0;
            if (state_.writeHandle->inputReportLength(length)) state_.inputReportLength = length;
            result = SearchResult::found;
            break;
        }
        state_.writeHandle->close();
        state_.writeHandle = noHandle;
    }
    interfacePaths_.clear();
    return result;
}

void KitLink::stopReader() {
    if (reader_) {
        reader_->stop();
        takenByStoppedReaders_ += reader_->reportsTaken();
    }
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
    // The previous reader must be gone before its handle is closed.
    stopReader();
    closeHandles();
    switch (findKit()) {
        case SearchResult::notFound:
            platform_.boxes->show(BoxIcon::warning, QString::fromLatin1(kittext::noKitRead));
            if (setTitle_) setTitle_(unconnectedTitle());
            break;
        case SearchResult::noDeviceList:
            platform_.boxes->show(BoxIcon::warning, QString::fromLatin1(kittext::noDeviceList));
            if (setTitle_) setTitle_(unconnectedTitle());
            break;
        case SearchResult::found: {
            auto queue = std::make_shared<ReportQueue>(reportQueueCapacity);
            std::weak_ptr<ReportQueue> weakQueue = queue;
            THidthread::Callbacks callbacks;
            // A late post of a replaced reader drains the current queue, which does no harm.
            callbacks.reportsWaiting = [this] {
                QMetaObject::invokeMethod(&posts_, &ReaderPosts::reportsWaiting, Qt::QueuedConnection);
            };
            callbacks.kitGone = [this, weakQueue] {
                {
                    std::lock_guard lock(goneMutex_);
                    goneQueues_.push_back(weakQueue);
                }
                QMetaObject::invokeMethod(&posts_, &ReaderPosts::kitGone, Qt::QueuedConnection);
            };
            queue_ = queue;
            reader_ = std::make_unique<THidthread>(state_.readHandle, state_.inputReportLength, queue,
                                                   std::move(callbacks));
            state_.readerThread = reader_.get();
            state_.readerEvent = &reader_->event();
            platform_.boxes->show(BoxIcon::information, QString::fromLatin1(kittext::opened));
            if (setTitle_) setTitle_(connectedTitle());
            sendCommand(state_, command::readback);
            break;
        }
    }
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

void KitLink::drainReports() {
    if (!decodingEnabled_ || draining_) return;
    draining_ = true;
    KitReportCopy report;
    // The queue may be replaced while a report is decoded (a reconnect from a modal box);
    // reports of the old connection are then dropped.
    while (queue_) {
        auto queue = queue_;
        if (!queue->pop(report)) break;
        std::copy(report.bytes.begin(), report.bytes.begin() + report.length, state_.reportBuffer.begin());
        if (reportHandler_) reportHandler_();
    }
    draining_ = false;
}

std::uint64_t KitLink::reportsTakenByReaders() const {
    return takenByStoppedReaders_ + (reader_ ? reader_->reportsTaken() : 0);
}

bool KitLink::readerHoldsReport() const { return reader_ && reader_->holdsReport(); }

std::size_t KitLink::pendingReports() const { return queue_ ? queue_->size() : 0; }

void KitLink::registerDeviceNotifications() {
    if (platform_.deviceChanges == nullptr) return;
    state_.deviceNotifyHandle = platform_.deviceChanges->start([this](int event) { onDeviceChange(event); });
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
    if (state_.deviceRemoved == 1 && state_.deviceNodesChanged == 1) {
        platform_.pause->milliseconds(10);
        connect();
        state_.deviceRemoved = 0;
        state_.deviceNodesChanged = 0;
    }
    if (state_.deviceNodesChanged == 1 && state_.deviceArrived == 1) {
        connect();
        state_.deviceArrived = 0;
        state_.deviceNodesChanged = 0;
    }
}

}  // namespace quor
