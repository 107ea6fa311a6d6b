// The frames written to the kit: each is recorded as it came, then handed to the chip, whose
// answers join the stream of every reading handle.
#include <cstring>

#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {

void VirtualKit::Core::hearFrame(const std::uint8_t* bytes) {
    Frame frame{};
    std::memcpy(frame.data(), bytes, frameLength);
    frames.push_back(frame);
    // Reports due before the frame came stay ahead of its answers.
    catchUp();
    // A numbered kit hears only its own report id; the chip sees the frame as unnumbered.
    Frame heard = frame;
    if (options.reportId != 0) heard[0] = frame[0] == options.reportId ? 0 : 0xFF;
    std::vector<Report> answers;
    chip.handleFrame(heard.data(), frameLength, answers);
    deliver(answers);
    changed.notify_all();
}

std::vector<Frame> VirtualKit::frames() const {
    std::lock_guard lock(core_->mutex);
    return core_->frames;
}

std::size_t VirtualKit::frameCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->frames.size();
}

void VirtualKit::clearFrames() {
    std::lock_guard lock(core_->mutex);
    core_->frames.clear();
}

bool VirtualKit::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(core_->mutex);
    return core_->changed.wait_for(lock, timeout, [&] { return core_->frames.size() >= count; });
}

}  // namespace quor::virtualkit
