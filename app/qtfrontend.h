// How the logger operations reach the desktop: the worker's progress and message boxes are
// carried out on the GUI thread while the worker waits, and the end of an operation is posted
// to the main window without waiting.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/operations.h"

namespace brevant {

class CMainFrame;

class CQtFrontEnd : public OperationFrontEnd {
public:
    explicit CQtFrontEnd(CMainFrame& frame);
    ~CQtFrontEnd() override;

    // Sets the active form's progress bar; the live view has none.
    void ShowProgress(int position) override;
    // An application-modal box with the error icon and the operation's caption.
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    // Posts CMainFrame::OnOperationFinished to the GUI thread.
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
    std::shared_ptr<Gate> gate_;
};

}  // namespace brevant
