// An operation's end for a caller that waits for it on another thread: the front end's
// OperationFinished hands the outcome over here, and the caller waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "link/operations.h"

namespace brevant {

class OperationEnd {
public:
    void Finish(const OperationOutcome& outcome) {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome_ = outcome;
        done_.notify_all();
    }

    OperationOutcome Wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [&] { return outcome_.has_value(); });
        return *outcome_;
    }

    // The outcome, or nothing when the operation has not ended within limit.
    std::optional<OperationOutcome> WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait_for(hold, limit, [&] { return outcome_.has_value(); });
        return outcome_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<OperationOutcome> outcome_;
};

}  // namespace brevant
