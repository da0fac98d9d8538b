#include "live/livefrontend.h"

#include <QMetaObject>

#include <utility>

namespace brevant {

CLiveFrontEnd::CLiveFrontEnd(QObject* context, LiveReadingHandlers handlers)
    : context_(context), queue_(std::make_shared<Queue>(std::move(handlers))), gate_(context) {}

CLiveFrontEnd::~CLiveFrontEnd() = default;  // the gate closes

void CLiveFrontEnd::Release() {
    gate_.Close();
}

void CLiveFrontEnd::Enqueue(Call call) {
    {
        const std::lock_guard<std::mutex> hold(queue_->lock);
        const bool posted = !queue_->calls.empty();
        queue_->calls.push_back(std::move(call));
        if (posted) return;
    }
    QMetaObject::invokeMethod(
        context_,
        [queue = queue_] {
            std::vector<Call> calls;
            {
                const std::lock_guard<std::mutex> hold(queue->lock);
                calls.swap(queue->calls);
            }
            for (const Call& call : calls) call(queue->handlers);
        },
        Qt::QueuedConnection);
}

void CLiveFrontEnd::ReadingStarted(const std::vector<std::string>& columns) {
    Enqueue([columns](const LiveReadingHandlers& handlers) { handlers.started(columns); });
}

void CLiveFrontEnd::LineReceived(const std::string& line) {
    const auto receivedAt = std::chrono::system_clock::now();
    const auto steadyAt = std::chrono::steady_clock::now();
    Enqueue([line, receivedAt, steadyAt](const LiveReadingHandlers& handlers) {
        handlers.line(line, receivedAt, steadyAt);
    });
}

void CLiveFrontEnd::RowReceived(const LiveRow& row) {
    Enqueue([row](const LiveReadingHandlers& handlers) { handlers.row(row); });
}

void CLiveFrontEnd::TextDropped(std::size_t bytes) {
    Enqueue([bytes](const LiveReadingHandlers& handlers) { handlers.dropped(bytes); });
}

void CLiveFrontEnd::ShowMessageBox(const std::string& caption, const std::string& text) {
    // A reading stopped meanwhile shows no box, as a failure after a stop shows none. The calls
    // queued before it run first: the gate's call is posted behind their event.
    gate_.RunAndWait([queue = queue_, caption = QString::fromStdString(caption),
                      text = QString::fromStdString(text)] {
        queue->handlers.messageBox(caption, text);
    });
}

void CLiveFrontEnd::ReadingFinished(int linkError, const std::string& cause) {
    Enqueue([linkError, cause](const LiveReadingHandlers& handlers) {
        handlers.finished(linkError, cause);
    });
    // Last: once this is seen, the reading touches neither the front end nor the context.
    finished_.store(true);
}

}  // namespace brevant
