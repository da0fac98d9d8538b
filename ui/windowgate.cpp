/*
 * Lets a worker thread run a task on a QObject's thread and block until that task has run or the
 * gate is closed. A shared State holds a mutex, a condition variable and a closed flag. Both the
 * gate and every posted lambda hold that State, so a call still queued after the gate is gone
 * checks a live flag. Close sets the flag and wakes every waiter.
 */
#include "ui/windowgate.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace brevant {

// Shared by the gate and the calls it has posted, so that a call still queued when the gate
// is closed (or gone) finds out safely.
struct CWindowGate::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
};

CWindowGate::CWindowGate(QObject* context) : context_(context), state_(std::make_shared<State>()) {}

CWindowGate::~CWindowGate() {
    Close();
}

void CWindowGate::Close() {
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        state_->closed = true;
    }
    // Waiters recheck done and closed under the mutex, so notifying after unlocking loses no
    // wake-up.
    state_->changed.notify_all();
}

bool CWindowGate::Closed() const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->closed;
}

void CWindowGate::RunAndWait(std::function<void()> task) {
    // On the context's own thread, posting and waiting would wait on itself forever, so the task
    // runs directly.
    if (QThread::currentThread() == context_->thread()) {
        if (!Closed()) task();
        return;
    }
    // A local copy keeps State alive for the wait below even if the gate is destroyed meanwhile.
    std::shared_ptr<State> state = state_;
    // Shared so the lambda can still set it after this call has returned on close.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> hold(state->mutex);
        // A gate already closed posts nothing.
        if (state->closed) return;
    }
    QMetaObject::invokeMethod(
        context_,
        [state, done, task = std::move(task)] {
            bool closed;
            {
                std::lock_guard<std::mutex> hold(state->mutex);
                closed = state->closed;
            }
            // A task queued before Close skips its run, but it still sets done.
            if (!closed) task();
            {
                std::lock_guard<std::mutex> hold(state->mutex);
                *done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(state->mutex);
    // The predicate covers spurious wake-ups and returns on either completion or close.
    state->changed.wait(hold, [&] { return *done || state->closed; });
}

}  // namespace brevant
