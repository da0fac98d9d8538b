// The live view, form 9: the logger's measurement lines as they arrive. It takes part in form
// switching and document-wide updates like the configuration forms; it carries no value of the
// model, so its load and save have nothing to copy.
#pragma once

#include <QWidget>

#include "doc/talmarsetupdoc.h"

namespace brevant {

class CLiveView : public QWidget, public DocumentView {
    Q_OBJECT

public:
    static constexpr int Number = 9;

    explicit CLiveView(CTalmarSetupDoc& document, QWidget* parent = nullptr);

    int FormNumber() const override { return Number; }
    bool Save() override { return true; }
    void Load() override {}
    void OnUpdate() override {}
    void OnInitialUpdate() override {}

private:
    CTalmarSetupDoc& document_;
};

}  // namespace brevant
