#include "live/livefrontend.h"

#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace brevant {

// Shared by the front end and the box call it has posted, so that a call still queued when the
// front end is released (or gone) finds out safely.
struct CLiveFrontEnd::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
};

CLiveFrontEnd::CLiveFrontEnd(QObject* context, LiveReadingHandlers handlers)
    : context_(context),
      handlers_(std::make_shared<const LiveReadingHandlers>(std::move(handlers))),
      gate_(std::make_shared<Gate>()) {}

CLiveFrontEnd::~CLiveFrontEnd() {
    Release();
}

void CLiveFrontEnd::Release() {
    {
        std::lock_guard<std::mutex> hold(gate_->mutex);
        gate_->released = true;
    }
    gate_->changed.notify_all();
}

void CLiveFrontEnd::ReadingStarted(const std::vector<std::string>& columns) {
    QMetaObject::invokeMethod(
        context_, [handlers = handlers_, columns] { handlers->started(columns); },
        Qt::QueuedConnection);
}

void CLiveFrontEnd::LineReceived(const std::string& line) {
    const auto receivedAt = std::chrono::system_clock::now();
    const auto steadyAt = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(
        context_,
        [handlers = handlers_, line, receivedAt, steadyAt] {
            handlers->line(line, receivedAt, steadyAt);
        },
        Qt::QueuedConnection);
}

void CLiveFrontEnd::RowReceived(const LiveRow& row) {
    QMetaObject::invokeMethod(
        context_, [handlers = handlers_, row] { handlers->row(row); }, Qt::QueuedConnection);
}

void CLiveFrontEnd::ShowMessageBox(const std::string& caption, const std::string& text) {
    std::shared_ptr<Gate> gate = gate_;
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> hold(gate->mutex);
        if (gate->released) return;
    }
    QMetaObject::invokeMethod(
        context_,
        [handlers = handlers_, gate, done, caption = QString::fromStdString(caption),
         text = QString::fromStdString(text)] {
            bool released;
            {
                std::lock_guard<std::mutex> hold(gate->mutex);
                released = gate->released;
            }
            // A reading stopped meanwhile shows no box, as a failure after a stop shows none.
            if (!released) handlers->messageBox(caption, text);
            {
                std::lock_guard<std::mutex> hold(gate->mutex);
                *done = true;
            }
            gate->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(gate->mutex);
    gate->changed.wait(hold, [&] { return *done || gate->released; });
}

void CLiveFrontEnd::ReadingFinished(int linkError, const std::string& cause) {
    QMetaObject::invokeMethod(
        context_,
        [handlers = handlers_, linkError, cause] { handlers->finished(linkError, cause); },
        Qt::QueuedConnection);
    // Last: once this is seen, the reading touches neither the front end nor the context.
    finished_.store(true);
}

}  // namespace brevant
