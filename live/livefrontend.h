// How a live reading reaches the live view. The reading calls on its own thread; the calls
// queue up in the order they were made and the view's thread runs them in batches, one posted
// event for all that queued meanwhile, so a logger at full speed does not cost an event per
// line. The reading goes on without waiting, because the view's thread may be joining it (a
// start or a new document right after a stop). Only the error box waits until it is
// dismissed, and a stop releases that wait.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/livereading.h"
#include "ui/windowgate.h"

namespace brevant {

// What the view does with each call, run on the context's thread.
struct LiveReadingHandlers {
    std::function<void(const std::vector<std::string>& columns)> started;
    // receivedAt: the PC's clock when the reading took the line out; steadyAt: the same
    // moment on the steady clock, for the time since the last line.
    std::function<void(const std::string& line, std::chrono::system_clock::time_point receivedAt,
                       std::chrono::steady_clock::time_point steadyAt)>
        line;
    std::function<void(const LiveRow& row)> row;
    std::function<void(std::size_t bytes)> dropped;
    std::function<void(const QString& caption, const QString& text)> messageBox;
    std::function<void(int linkError, const std::string& cause)> finished;
};

// One per reading: made for a start, and kept until the next reading has started (which waits
// for this one's end) or the view goes. Calls still queued may outlive it: they hold what they
// need themselves.
class CLiveFrontEnd : public LiveFrontEnd {
public:
    // The handlers run on context's thread; a call still queued when context goes is dropped.
    // context must outlive the reading.
    CLiveFrontEnd(QObject* context, LiveReadingHandlers handlers);
    ~CLiveFrontEnd() override;  // Release()

    void ReadingStarted(const std::vector<std::string>& columns) override;
    void LineReceived(const std::string& line) override;
    void RowReceived(const LiveRow& row) override;
    void TextDropped(std::size_t bytes) override;
    // Waits until the box has been dismissed, or until Release.
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ReadingFinished(int linkError, const std::string& cause) override;

    // From now on the error box is not shown and the reading does not wait for it. Call on the
    // context's thread when the reading is stopped, before anything joins it.
    void Release();
    // True once the reading has made its last call (set on the reading's thread).
    bool Finished() const { return finished_.load(); }

private:
    using Call = std::function<void(const LiveReadingHandlers&)>;
    // The calls not yet run, shared with the posted event that runs them.
    struct Queue {
        explicit Queue(LiveReadingHandlers h) : handlers(std::move(h)) {}
        const LiveReadingHandlers handlers;
        std::mutex lock;
        std::vector<Call> calls;  // guarded by lock; an event is posted while it is not empty
    };
    void Enqueue(Call call);

    QObject* context_;
    std::shared_ptr<Queue> queue_;
    CWindowGate gate_;
    std::atomic<bool> finished_{false};
};

}  // namespace brevant
