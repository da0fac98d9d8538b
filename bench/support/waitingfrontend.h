// The front end of a benchmark's operation: no progress, boxes to standard error (a box means
// the figure is void), and the operation's end waited for.
#pragma once

#include <cstdio>
#include <string>

#include "link/operationend.h"

namespace brevant::bench {

class WaitingFrontEnd : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    void OperationFinished(const OperationOutcome& outcome) override { end_.Finish(outcome); }
    OperationOutcome Wait() { return end_.Wait(); }

private:
    OperationEnd end_;
};

}  // namespace brevant::bench
