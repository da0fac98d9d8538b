// How the logger operations reach the desktop: the worker's progress and message boxes are
// carried out on the GUI thread while the worker waits, and the end of an operation is posted
// to the main window without waiting.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMessageBox>
#include <QString>

#include "link/operations.h"
#include "ui/windowgate.h"

namespace brevant {

class DocumentFrame;

// The one box that tells the user how a send with checks ended.
struct SendVerdictBox {
    QMessageBox::Icon icon;  // Information only when every setting arrived
    QString text;
};

// The verdict of a send with checks as the desktop shows it, after the upload's own boxes.
// Those have already listed the unacknowledged commands, so here they are only counted.
SendVerdictBox MakeSendVerdictBox(const OperationOutcome& outcome);

class CQtFrontEnd : public OperationFrontEnd {
public:
    // Where the end of an operation goes, on the GUI thread.
    using FinishHandler = std::function<void(const OperationOutcome&)>;

    // The calls run on context's thread (the main window's); the progress goes to frame's shown
    // form, and the end of each operation to onFinished.
    CQtFrontEnd(QObject* context, DocumentFrame& frame, FinishHandler onFinished);
    ~CQtFrontEnd() override;

    // Sets the active form's progress bar; the live view has none.
    void ShowProgress(int position) override;
    // Shows the phase beside the active form's progress bar; the live view has none.
    void ShowPhase(const std::string& phase, int done, int total) override;
    // An application-modal box with the error icon and the operation's caption.
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    // The box's text, then the cause on a line of its own.
    void ShowLinkFailure(const std::string& caption, const std::string& text,
                         const std::string& cause) override;
    // Posts the end of the operation to the GUI thread.
    void OperationFinished(const OperationOutcome& outcome) override;

    // From now on a worker's calls return at once and touch no window, and a worker waiting
    // for the GUI thread is released: the window is going, and the GUI thread may be about to
    // join the worker. Called on the GUI thread.
    void Detach();
    // The phase last shown ("Sending 45 of 167"), "" before any: where a stopped operation got.
    const QString& LastPhase() const { return lastPhase_; }

private:
    QObject* context_;
    DocumentFrame& frame_;
    FinishHandler onFinished_;
    CWindowGate gate_;
    QString lastPhase_;  // GUI thread only
};

}  // namespace brevant
