#include "app/qtfrontend.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QString>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "app/mainfrm.h"
#include "forms/formview.h"
#include "forms/messagebox.h"

namespace brevant {

// Shared by the front end and the calls it has posted, so that a call still queued when the
// front end is detached (or gone) finds out safely.
struct CQtFrontEnd::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool detached = false;
};

namespace {

// The upload's list of unacknowledged commands ends each command with CR: one a line here.
QString MessageText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char(' '))) shown.chop(1);
    return shown;
}

}  // namespace

SendVerdictBox MakeSendVerdictBox(const OperationOutcome& outcome) {
    // What the verdict says when everything went well, in its own words.
    OperationOutcome clean;
    clean.kind = OperationKind::Upload;
    clean.checks = std::make_shared<const SendCheckResult>();
    const std::string success = SendVerdict(clean);

    OperationOutcome rest = outcome;
    rest.noResponseList.clear();
    const std::string text = SendVerdict(rest);
    if (outcome.noResponseList.empty()) {
        return {text == success ? QMessageBox::Information : QMessageBox::Warning,
                MessageText(text)};
    }
    // Each unacknowledged command ends with its own CR.
    const auto commands = std::max<std::ptrdiff_t>(
        1, std::count(outcome.noResponseList.begin(), outcome.noResponseList.end(), '\r'));
    const QString caption = QString::fromLatin1(NoResponseCaption);
    QString shown =
        commands == 1
            ? QStringLiteral("The logger did not acknowledge 1 command (listed in \"%1\"): it "
                             "may not hold that setting.")
                  .arg(caption)
            : QStringLiteral("The logger did not acknowledge %1 commands (listed in \"%2\"): "
                             "it may not hold those settings.")
                  .arg(commands)
                  .arg(caption);
    // Where the commands were all that went wrong, the rest reads as success: the count alone.
    if (text != success) shown += QStringLiteral("\n\n") + MessageText(text);
    return {QMessageBox::Warning, shown};
}

CQtFrontEnd::CQtFrontEnd(CMainFrame& frame, FinishHandler onFinished)
    : frame_(frame), onFinished_(std::move(onFinished)), gate_(std::make_shared<Gate>()) {}

CQtFrontEnd::~CQtFrontEnd() {
    Detach();
}

void CQtFrontEnd::Detach() {
    {
        std::lock_guard<std::mutex> hold(gate_->mutex);
        gate_->detached = true;
    }
    gate_->changed.notify_all();
}

void CQtFrontEnd::RunOnGuiThread(std::function<void()> task) {
    if (QThread::currentThread() == frame_.thread()) {
        task();
        return;
    }
    std::shared_ptr<Gate> gate = gate_;
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> hold(gate->mutex);
        if (gate->detached) return;
    }
    // The frame is the call's context: were it destroyed first, Qt would drop the call; the
    // frame detaches this front end before that, which releases the wait below.
    QMetaObject::invokeMethod(
        &frame_,
        [gate, done, task = std::move(task)] {
            bool detached;
            {
                std::lock_guard<std::mutex> hold(gate->mutex);
                detached = gate->detached;
            }
            if (!detached) task();
            {
                std::lock_guard<std::mutex> hold(gate->mutex);
                *done = true;
            }
            gate->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(gate->mutex);
    gate->changed.wait(hold, [&] { return *done || gate->detached; });
}

void CQtFrontEnd::ShowProgress(int position) {
    RunOnGuiThread([this, position] {
        if (auto* form = dynamic_cast<CFormView*>(frame_.ActiveView())) {
            form->ProgressBar()->setValue(position);
        }
    });
}

void CQtFrontEnd::ShowMessageBox(const std::string& caption, const std::string& text) {
    RunOnGuiThread([&caption, &text] {
        // No owner window: the box belongs to the application, not to one form.
        ::ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromStdString(caption),
                         MessageText(text));
    });
}

void CQtFrontEnd::OperationFinished(const OperationOutcome& outcome) {
    {
        std::lock_guard<std::mutex> hold(gate_->mutex);
        if (gate_->detached) return;
    }
    CMainFrame* frame = &frame_;
    QMetaObject::invokeMethod(
        frame,
        [frame, handler = onFinished_, outcome] {
            if (handler) {
                handler(outcome);
            } else {
                frame->OnOperationFinished(outcome);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace brevant
