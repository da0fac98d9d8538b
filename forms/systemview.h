// The system form: station name, intervals, the logger's port speeds and data format, what the
// logger reports about itself, the clock set by hand, and "Set Default Config".
#pragma once

#include "forms/formview.h"

class CSystemView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 7;

    CSystemView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);

    // Load, then the document's control states, so the form follows the model while hidden.
    void OnUpdate() override;
    void ApplyControlStateRules() override;

signals:
    // The user pressed Set Default Config: the logger commands answer it.
    void SetDefaultConfigRequested();
};
