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

namespace brevant {

class CMainFrame;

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

    // The end of each operation goes to the frame's OnOperationFinished, or to onFinished when
    // given (an operation whose result is not the document's, such as a comparison's read).
    explicit CQtFrontEnd(CMainFrame& frame, FinishHandler onFinished = {});
    ~CQtFrontEnd() override;

    // Sets the active form's progress bar; the live view has none.
    void ShowProgress(int position) override;
    // An application-modal box with the error icon and the operation's caption.
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    // Posts the end of the operation to the GUI thread.
    void OperationFinished(const OperationOutcome& outcome) override;

    // From now on a worker's calls return at once and touch no window, and a worker waiting
    // for the GUI thread is released: the window is going, and the GUI thread may be about to
    // join the worker. Called on the GUI thread.
    void Detach();

private:
    struct Gate;

    // Runs task on the GUI thread and returns when it has run (or the front end was detached).
    void RunOnGuiThread(std::function<void()> task);

    CMainFrame& frame_;
    FinishHandler onFinished_;
    std::shared_ptr<Gate> gate_;
};

}  // namespace brevant
