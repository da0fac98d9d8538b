/*
 * Provides the stop signal and the link's waits and busy word. StopSignal pairs an atomic flag
 * with a nonblocking eventfd: Request sets both, so a poll on the descriptor wakes at once, and
 * Reset drains the counter and clears the flag. Wait scales a protocol wait by the link's timing,
 * then sleeps plainly without a stop signal, or throws OperationStopped when the sleep ends early.
 */
#include "link/linkcontext.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "link/operations.h"
#include "link/serialport.h"
#include "link/transact.h"

namespace brevant {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopSignal::~StopSignal() {
    ::close(fd_);
}

void StopSignal::Request() {
    requested_.store(true);
    const uint64_t one = 1;
    // Only write(2) here: this runs in signal handlers too. A full counter is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

// The read drains the counter so later polls block again; being nonblocking, it returns at once
// when nothing was requested.
void StopSignal::Reset() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd_, &count, sizeof count);
    requested_.store(false);
}

bool StopSignal::SleepFor(std::chrono::milliseconds duration) const {
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        if (Requested()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // A poll that times out or fails (an interrupt) loops back here; with 100 ms asked and 40
        // ms passed, it polls for 60 more.
        if (left.count() <= 0) return false;
        pollfd entry{fd_, POLLIN, 0};
        // ppoll's nanoseconds would be finer; milliseconds are what the protocol counts in.
        if (::poll(&entry, 1, static_cast<int>(left.count())) > 0) return true;
    }
}

void LinkContext::ThrowIfStopped() const {
    if (stop != nullptr && stop->Requested()) throw OperationStopped();
}

void LinkContext::Wait(int milliseconds) const {
    // With Compressed timing (waitPercent 5), Wait(100) sleeps 5 ms.
    const std::chrono::milliseconds duration = timing.Scaled(milliseconds);
    if (stop == nullptr) {
        std::this_thread::sleep_for(duration);
        return;
    }
    if (stop->SleepFor(duration)) throw OperationStopped();
}

std::atomic<uint32_t>& LinkContext::BusyWord() const {
    return busy != nullptr ? *busy : BusyFlags;
}

LinkContext ProgramLink() {
    return LinkContext{LoggerPort, ReceiveBuffer, LinkTiming::Real()};
}

}  // namespace brevant
