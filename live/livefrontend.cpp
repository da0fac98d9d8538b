#include "live/livefrontend.h"

#include <QMetaObject>

#include <utility>

namespace brevant {

CLiveFrontEnd::CLiveFrontEnd(QObject* context, LiveReadingHandlers handlers)
    : context_(context),
      handlers_(std::make_shared<const LiveReadingHandlers>(std::move(handlers))),
      gate_(context) {}

CLiveFrontEnd::~CLiveFrontEnd() = default;  // the gate closes

void CLiveFrontEnd::Release() {
    gate_.Close();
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

void CLiveFrontEnd::TextDropped(std::size_t bytes) {
    QMetaObject::invokeMethod(
        context_, [handlers = handlers_, bytes] { handlers->dropped(bytes); },
        Qt::QueuedConnection);
}

void CLiveFrontEnd::ShowMessageBox(const std::string& caption, const std::string& text) {
    // A reading stopped meanwhile shows no box, as a failure after a stop shows none.
    gate_.RunAndWait(
        [handlers = handlers_, caption = QString::fromStdString(caption),
         text = QString::fromStdString(text)] { handlers->messageBox(caption, text); });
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
