#include "app/qtfrontend.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QString>

#include <algorithm>
#include <utility>

#include "document/talmarsetupdoc.h"
#include "forms/formview.h"
#include "ui/messagebox.h"

namespace brevant {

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
        // Sent whole but not read back: what it did, no warning and no claim.
        const bool sentUnchecked =
            outcome.checks && outcome.checks->notReadBack && outcome.linkError == LinkOk &&
            outcome.checks->backupFailure.empty() && text == NotReadBackVerdict(*outcome.checks);
        return {text == success || sentUnchecked ? QMessageBox::Information : QMessageBox::Warning,
                MessageText(text)};
    }
    // Each unacknowledged command ends with its own CR.
    const auto commands = std::max<std::ptrdiff_t>(
        1, std::count(outcome.noResponseList.begin(), outcome.noResponseList.end(), '\r'));
    const QString caption = QString::fromLatin1(NoResponseCaption);
    QString shown = commands == 1
                        ? QStringLiteral(
                              "The logger did not acknowledge 1 command (listed in \"%1\"): it "
                              "may not hold that setting.")
                              .arg(caption)
                        : QStringLiteral(
                              "The logger did not acknowledge %1 commands (listed in \"%2\"): "
                              "it may not hold those settings.")
                              .arg(commands)
                              .arg(caption);
    // Where the commands were all that went wrong, the rest reads as success: the count alone.
    if (text != success) shown += QStringLiteral("\n\n") + MessageText(text);
    return {QMessageBox::Warning, shown};
}

CQtFrontEnd::CQtFrontEnd(QObject* context, DocumentFrame& frame, FinishHandler onFinished)
    : context_(context), frame_(frame), onFinished_(std::move(onFinished)), gate_(context) {}

CQtFrontEnd::~CQtFrontEnd() = default;  // the gate closes

void CQtFrontEnd::Detach() {
    gate_.Close();
}

void CQtFrontEnd::ShowProgress(int position) {
    gate_.RunAndWait([this, position] {
        if (auto* form = dynamic_cast<CFormView*>(frame_.ActiveView())) {
            form->ProgressBar()->setValue(position);
        }
    });
}

void CQtFrontEnd::ShowPhase(const std::string& phase, int done, int total) {
    gate_.RunAndWait([this, text = QString::fromStdString(PhaseText(phase, done, total))] {
        lastPhase_ = text;
        if (auto* form = dynamic_cast<CFormView*>(frame_.ActiveView())) form->ShowPhase(text);
    });
}

void CQtFrontEnd::ShowLinkFailure(const std::string& caption, const std::string& text,
                                  const std::string& cause) {
    ShowMessageBox(caption, cause.empty() ? text : text + "\n" + cause);
}

void CQtFrontEnd::ShowMessageBox(const std::string& caption, const std::string& text) {
    gate_.RunAndWait([caption = QString::fromStdString(caption), text = MessageText(text)] {
        // No owner window: the box belongs to the application, not to one form.
        ::ShowMessageBox(nullptr, QMessageBox::Critical, caption, text);
    });
}

void CQtFrontEnd::OperationFinished(const OperationOutcome& outcome) {
    if (gate_.Closed()) return;
    // The context is the call's: were it destroyed first, Qt would drop the call.
    QMetaObject::invokeMethod(
        context_, [handler = onFinished_, outcome] { handler(outcome); }, Qt::QueuedConnection);
}

}  // namespace brevant
