// How a worker thread has a window's thread carry out a call and waits for it. A worker that
// waits must be released when the window goes, or the window's thread, about to join the
// worker, would wait on it in turn: closing the gate releases every waiting worker, and later
// calls return at once without running.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace brevant {

class CWindowGate {
public:
    // The calls run on context's thread; a call still queued when context goes is dropped
    // (close the gate before that, so that its worker is released).
    explicit CWindowGate(QObject* context);
    ~CWindowGate();  // Close()
    CWindowGate(const CWindowGate&) = delete;
    CWindowGate& operator=(const CWindowGate&) = delete;

    // Runs task on the context's thread and returns once it has run, or once the gate closed
    // (then it does not start, but one that was running, say in a message box's own event
    // loop, goes on after this returned: it takes copies, not the caller's locals). On that
    // thread itself, runs it at once.
    void RunAndWait(std::function<void()> task);
    // Any thread. Idempotent.
    void Close();
    bool Closed() const;

private:
    struct State;

    QObject* context_;
    std::shared_ptr<State> state_;
};

}  // namespace brevant
